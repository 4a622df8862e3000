/*
 * Accepts the browsers' connections, turns their messages into calls of the handlers, and sends
 * out snapshots and dialogs. One thread runs the io_context; Publish, Broadcast, Ask and Forget
 * post their work to it, so State's lists, snapshot and dialog need no lock. BrowserViewDialog has
 * its own mutex, because its asker waits on another thread. A connection is listed by Unproved,
 * its socket moves to the other list through Proved, and it leaves through Removed or Close.
 */
#include "BrowserViewServerState.h"

#include "ExceptionText.h"
#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>

#include <nlohmann/json.hpp>

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace MarkupFrame {
namespace Detail {

namespace {

// Sockets that showed the token at once: a browser needs one per tab.
constexpr std::size_t maximumSockets = 16;
// Connections that showed no token at once: HTTP connections, which only ever get the view's and the skin's files,
// and sockets before their first message. A new one beyond drops the oldest, so another local user who holds
// connections open cannot keep the user's own page from loading.
constexpr std::size_t maximumUnproven = 8;

// Gives 64 hex digits from 32 random bytes. getrandom may return fewer bytes than asked or be
// interrupted by a signal, so the loop fills the rest; another failure throws, and no server is
// constructed.
std::string NewToken() {
    unsigned char bytes[32];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t read = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (read < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("The browser view found no random bytes for its token");
        }
        got += static_cast<std::size_t>(read);
    }
    static const char digits[] = "0123456789abcdef";
    std::string token;
    for (unsigned char byte : bytes) {
        token += digits[byte >> 4];
        token += digits[byte & 15];
    }
    return token;
}

std::optional<ViewAction::Kind> ActionKind(const std::string& kind) {
    static const std::pair<const char*, ViewAction::Kind> kinds[] = {
        {"click", ViewAction::Kind::Click},       {"select", ViewAction::Kind::Select},
        {"input", ViewAction::Kind::Input},       {"menu", ViewAction::Kind::MenuItem},
        {"datetime", ViewAction::Kind::DateTime}, {"scroll", ViewAction::Kind::Scroll},
    };
    for (const auto& [name, value] : kinds)
        if (kind == name) return value;
    return std::nullopt;
}

std::shared_ptr<const std::string> DialogClosedMessage(std::uint64_t id) {
    return std::make_shared<const std::string>(nlohmann::json{{"type", "dialog-closed"}, {"id", id}}.dump());
}

}  // namespace

void ServerLog(std::uint32_t level, const std::string& text) {
    CORVANE_LOG(L"MarkupFrame", level, StringHelper::ToWide(text));
}

// Binds on the constructing thread. Each step throws on failure, so a port that is taken is
// reported there and not in the server's thread.
BrowserViewServer::State::State(const boost::asio::ip::address& address, std::uint16_t port, Handlers handlers)
    : handlers(std::move(handlers)), token(NewToken()) {
    const tcp::endpoint endpoint(address, port);
    acceptor.open(endpoint.protocol());
    acceptor.set_option(tcp::acceptor::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen();
    // With port 0 the system picks the port, so it is read back. HttpSession compares request
    // headers with these strings, hence the brackets around an IPv6 address, as in "[::1]:8080".
    const tcp::endpoint bound = acceptor.local_endpoint();
    host =
        (address.is_v6() ? "[" + address.to_string() + "]" : address.to_string()) + ":" + std::to_string(bound.port());
    origin = "http://" + host;
}

// Keeps one accept pending: its handler starts the next, at once after a connection or 100
// milliseconds after a failure, until closed is set.
void BrowserViewServer::State::Accept() {
    acceptor.async_accept([this](beast::error_code error, tcp::socket socket) {
        if (closed) return;
        if (!error) {
            ServeHttp(*this, std::move(socket));
        } else {
            // Out of descriptors, say: try again a little later rather than spin.
            ServerLog(Logger::LevelWarning, "The browser view could not take a connection: " + error.message());
            retry.expires_after(std::chrono::milliseconds(100));
            retry.async_wait([this](beast::error_code) {
                if (!closed) Accept();
            });
            return;
        }
        Accept();
    });
}

// Expired entries go first, so that only live connections count. The list runs from oldest to
// newest: with eight alive, the front one is dropped and the ninth joins the end.
void BrowserViewServer::State::Unproved(const std::shared_ptr<Unproven>& connection) {
    const auto gone = [](const std::weak_ptr<Unproven>& weak) { return weak.expired(); };
    unproven.erase(std::remove_if(unproven.begin(), unproven.end(), gone), unproven.end());
    if (unproven.size() >= maximumUnproven) {
        ServerLog(Logger::LevelWarning, "The browser view dropped its oldest connection without a token: too many");
        while (unproven.size() >= maximumUnproven) {
            if (const std::shared_ptr<Unproven> oldest = unproven.front().lock()) oldest->Drop();
            unproven.pop_front();
        }
    }
    unproven.push_back(connection);
}

// The socket leaves the unproven list even when maximumSockets then refuses it, so after false it
// is in neither list and Close would not reach it.
bool BrowserViewServer::State::Proved(const std::shared_ptr<SocketSession>& socket) {
    const Unproven* const proved = &AsUnproven(*socket);
    unproven.erase(std::remove_if(unproven.begin(), unproven.end(),
                                  [proved](const std::weak_ptr<Unproven>& weak) {
                                      const std::shared_ptr<Unproven> held = weak.lock();
                                      return !held || held.get() == proved;
                                  }),
                   unproven.end());
    sockets.erase(std::remove_if(sockets.begin(), sockets.end(), [](const auto& weak) { return weak.expired(); }),
                  sockets.end());
    if (sockets.size() >= maximumSockets) {
        ServerLog(Logger::LevelWarning, "The browser view refused a socket: too many at once");
        return false;
    }
    Added(socket);
    return true;
}

void BrowserViewServer::State::Close() {
    // Set first, since handlers that are already queued test it before they start new work.
    closed = true;
    beast::error_code ignored;
    acceptor.close(ignored);
    retry.cancel();
    for (const std::weak_ptr<Unproven>& weak : unproven)
        if (std::shared_ptr<Unproven> connection = weak.lock()) connection->Drop();
    for (const std::weak_ptr<SocketSession>& weak : sockets)
        if (std::shared_ptr<SocketSession> socket = weak.lock()) CloseSocket(*socket);
    unproven.clear();
    sockets.clear();
    if (dialog) {
        dialog->Answer({});
        dialog.reset();
    }
}

// Brings a new browser up to date. Without this a tab opened between two changes would get nothing
// until the next Publish.
void BrowserViewServer::State::Added(const std::shared_ptr<SocketSession>& socket) {
    if (closed) {
        CloseSocket(*socket);
        return;
    }
    sockets.push_back(socket);
    if (snapshot) SendSnapshot(*socket, snapshot);
    if (dialog) Send(*socket, std::make_shared<const std::string>(dialog->message));
}

void BrowserViewServer::State::Removed(SocketSession* socket) {
    sockets.erase(std::remove_if(sockets.begin(), sockets.end(),
                                 [socket](const std::weak_ptr<SocketSession>& weak) {
                                     const std::shared_ptr<SocketSession> held = weak.lock();
                                     return !held || held.get() == socket;
                                 }),
                  sockets.end());
    // The last browser is gone: no one will answer the dialog.
    if (sockets.empty() && dialog) {
        dialog->Answer({});
        dialog.reset();
    }
}

void BrowserViewServer::State::Broadcast(const std::shared_ptr<const std::string>& message) {
    for (const std::weak_ptr<SocketSession>& weak : sockets)
        if (std::shared_ptr<SocketSession> socket = weak.lock()) Send(*socket, message);
}

void BrowserViewServer::State::OnMessage(const std::string& text) {
    // With exceptions off, text that is not JSON gives a discarded value, which is no object and
    // so fails the check below.
    const nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
    const auto field = [&message](const char* name) -> const nlohmann::json* {
        const auto found = message.find(name);
        return found == message.end() ? nullptr : &*found;
    };
    const nlohmann::json* type = message.is_object() ? field("type") : nullptr;
    if (!type || !type->is_string()) {
        ServerLog(Logger::LevelWarning, "The browser view ignored a message that is no JSON object with a type");
        return;
    }
    if (*type == "action") {
        const nlohmann::json* kind = field("kind");
        const nlohmann::json* handle = field("handle");
        const nlohmann::json* value = field("value");
        const std::optional<ViewAction::Kind> known =
            kind && kind->is_string() ? ActionKind(kind->get<std::string>()) : std::nullopt;
        // The handle must be a whole number of zero or more: 7 passes, while -1, 7.5 and "7" are
        // refused. The value may be absent, null or a string.
        if (!known || !handle || !handle->is_number_unsigned() || (value && !value->is_string() && !value->is_null())) {
            ServerLog(Logger::LevelWarning, "The browser view ignored a malformed action");
            return;
        }
        ViewAction action;
        action.kind = *known;
        action.handle = handle->get<std::uint64_t>();
        if (value && value->is_string()) action.value = value->get<std::string>();
        // This is still the server's thread, so the handler has to pass the action on to the
        // loop's thread.
        handlers.action(action);
    } else if (*type == "dialog") {
        const nlohmann::json* id = field("id");
        const nlohmann::json* path = field("path");
        if (!id || !id->is_number_unsigned() || !path || !(path->is_string() || path->is_null())) {
            ServerLog(Logger::LevelWarning, "The browser view ignored a malformed dialog answer");
            return;
        }
        // If two tabs answer the same dialog, the first one wins and the other finds it gone.
        if (!dialog || dialog->id != id->get<std::uint64_t>()) return;  // answered or timed out meanwhile
        const std::string answer = path->is_string() ? path->get<std::string>() : std::string();
        if (answer.find('\0') != std::string::npos) {
            ServerLog(Logger::LevelWarning, "The browser view ignored a dialog answer that holds NUL");
            return;
        }
        dialog->Answer(answer);
        Broadcast(DialogClosedMessage(dialog->id));
        dialog.reset();
    } else if (*type == "window") {
        const nlohmann::json* command = field("command");
        if (command && *command == "close") handlers.close();
        if (command && *command == "restore") handlers.restore();
    } else {
        ServerLog(Logger::LevelWarning, "The browser view ignored a message of an unknown type");
    }
}

// Takes the first answer only; a later one, or one after Wait timed out, returns false and changes
// nothing.
bool BrowserViewDialog::Answer(const std::string& answer) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (answered) return false;
        answered = true;
        path = answer;
    }
    condition.notify_all();
    return true;
}

// True when an answer came, even an empty one. The predicate covers an answer given before the
// wait began. A timeout sets answered under the same lock, so a late Answer cannot change path
// while the caller reads it.
bool BrowserViewDialog::Wait(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex);
    if (condition.wait_for(lock, timeout, [this] { return answered; })) return true;
    answered = true;
    path.clear();
    return false;
}

BrowserViewServer::BrowserViewServer(const boost::asio::ip::address& address, std::uint16_t port, Handlers handlers)
    : state_(std::make_unique<State>(address, port, std::move(handlers))) {}

BrowserViewServer::~BrowserViewServer() { Stop(); }

void BrowserViewServer::Start() {
    if (thread_.joinable()) return;
    // Accept comes before the thread, since run returns at once when the context has no work.
    state_->Accept();
    State* const state = state_.get();
    thread_ = std::thread([state] {
        // An exception from a handler leaves run, which may simply be called again: that handler's
        // work is lost, the rest goes on.
        for (;;) {
            try {
                state->context.run();
                return;
            } catch (...) {
                ServerLog(Logger::LevelError, "The browser view's server failed: " + CurrentExceptionText());
            }
        }
    });
}

// State belongs to the server's thread, so Close is posted there, and after the join nothing else
// uses State. A handler must not call this, as the thread would join itself. A second call returns
// at once.
void BrowserViewServer::Stop() {
    if (!thread_.joinable()) return;
    State* const state = state_.get();
    boost::asio::post(state->context, [state] {
        state->Close();
        state->context.stop();
    });
    thread_.join();
}

std::uint16_t BrowserViewServer::Port() const { return state_->acceptor.local_endpoint().port(); }

std::string BrowserViewServer::Origin() const { return state_->origin; }

// Browsers leave the part after # out of their requests, so the token reaches the page without
// travelling in the HTTP request for it.
std::string BrowserViewServer::AddressWithToken() const { return state_->origin + "/#token=" + state_->token; }

// The snapshot is kept as well as sent, so that Added can give it to browsers that connect later.
void BrowserViewServer::Publish(std::shared_ptr<const std::string> snapshotMessage) {
    State* const state = state_.get();
    boost::asio::post(state->context, [state, message = std::move(snapshotMessage)] {
        state->snapshot = message;
        for (const std::weak_ptr<SocketSession>& weak : state->sockets)
            if (std::shared_ptr<SocketSession> socket = weak.lock()) SendSnapshot(*socket, message);
    });
}

void BrowserViewServer::Broadcast(std::shared_ptr<const std::string> message) {
    State* const state = state_.get();
    boost::asio::post(state->context, [state, message = std::move(message)] { state->Broadcast(message); });
}

void BrowserViewServer::Ask(std::shared_ptr<BrowserViewDialog> dialog) {
    State* const state = state_.get();
    // Without a running thread the posted work would never run, and the asker would wait out its
    // timeout.
    if (!thread_.joinable()) {
        dialog->Answer({});
        return;
    }
    boost::asio::post(state->context, [state, dialog] {
        // With no browser connected nobody could answer, so the asker gets the empty answer at
        // once.
        if (state->closed || state->sockets.empty()) {
            dialog->Answer({});
            return;
        }
        if (state->dialog) state->dialog->Answer({});
        state->dialog = dialog;
        state->Broadcast(std::make_shared<const std::string>(dialog->message));
    });
}

// Withdraws a dialog from the browsers without answering it, so its asker must have stopped
// waiting. Nothing happens when it was already answered or replaced.
void BrowserViewServer::Forget(std::shared_ptr<BrowserViewDialog> dialog) {
    State* const state = state_.get();
    boost::asio::post(state->context, [state, dialog] {
        if (state->dialog != dialog) return;
        state->Broadcast(DialogClosedMessage(dialog->id));
        state->dialog.reset();
    });
}

}  // namespace Detail
}  // namespace MarkupFrame
