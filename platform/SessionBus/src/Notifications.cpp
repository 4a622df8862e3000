/*
 * Turns the owner's blocking calls into work for the bus thread, and the server's signals into
 * handler calls. A public method wraps its D-Bus call in a lambda; OnBus posts it, waits on a
 * future, and gets the lambda's value or exception back through it. Signals arrive on that same
 * thread in State's static functions, which check the id against the set Notify fills before
 * calling a handler. That set and the capability cache need no lock because one thread touches
 * them. The constructor installs the signal matches before posted work can run, so the first
 * notification's signals are not missed.
 */
#include "PlatformSessionBus/Notifications.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

namespace Platform {

namespace {

constexpr const char* ObjectPath = "/org/freedesktop/Notifications";
constexpr const char* Interface = "org.freedesktop.Notifications";

// Holds the reference sd-bus stores through the pointer and gives it back even when a check throws
// halfway. Unref accepts null, so a call that failed before storing a message needs no special
// path.
struct NotifyMessage {
    sd_bus_message* message = nullptr;
    ~NotifyMessage() { sd_bus_message_unref(message); }
};

struct NotifyError {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    ~NotifyError() { sd_bus_error_free(&error); }
};

// sd-bus returns a negative errno on failure: -ETIMEDOUT with "Notify" becomes "Notify: Connection
// timed out". Zero and positive results pass.
void CheckNotify(int result, const std::string& what) {
    if (result < 0) throw SessionBusError(what + ": " + std::strerror(-result));
}

// Prefers the text of the error reply, which can say why the call was refused, and falls back to
// the errno's text when there is none.
void CheckNotifyCall(int result, const NotifyError& error, const std::string& what) {
    if (result < 0)
        throw SessionBusError(what + ": " + (error.error.message ? error.error.message : std::strerror(-result)));
}

}  // namespace

struct Notifications::State {
    std::chrono::milliseconds timeout;
    std::string appName;
    std::string appIcon;

    // Guards the two handlers, which the owner sets while the bus thread reads them. The fields
    // above are written before that thread starts and are not changed afterwards.
    std::mutex mutex;
    ClosedHandler closed;
    ActionHandler action;
    // Bus thread only.
    std::set<std::uint32_t> ours;
    // Unset means not asked yet; a server that lists nothing leaves an empty vector, which counts
    // as an answer and is not asked for again.
    std::optional<std::vector<std::string>> capabilities;

    // sd_bus_call takes microseconds: the default 10 s is 10000 ms and becomes 10000000.
    std::uint64_t TimeoutUs() const { return static_cast<std::uint64_t>(timeout.count()) * 1000u; }

    static int Closed(sd_bus_message* message, void* userdata, sd_bus_error*) {
        State& state = *static_cast<State*>(userdata);
        std::uint32_t id = 0;
        std::uint32_t reason = 0;
        if (sd_bus_message_read(message, "uu", &id, &reason) < 0) return 0;
        // The erase is both filter and bookkeeping: an id that is not in the set ends here, and
        // one that is gets reported once, after which a late action for it is dropped too.
        if (!state.ours.erase(id)) return 0;
        // Copied under the lock and called outside it, so a handler that calls SetHandlers does
        // not deadlock.
        ClosedHandler handler;
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            handler = state.closed;
        }
        if (handler) handler(id, reason);
        return 0;
    }

    static int Invoked(sd_bus_message* message, void* userdata, sd_bus_error*) {
        State& state = *static_cast<State*>(userdata);
        std::uint32_t id = 0;
        const char* key = nullptr;
        if (sd_bus_message_read(message, "us", &id, &key) < 0) return 0;
        if (!state.ours.count(id)) return 0;
        ActionHandler handler;
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            handler = state.action;
        }
        if (handler) handler(id, key ? key : "");
        return 0;
    }

    // A server that restarts may list other capabilities, and forgets every notification it showed.
    static int OwnerChanged(sd_bus_message* message, void* userdata, sd_bus_error*) {
        State& state = *static_cast<State*>(userdata);
        const char* name = nullptr;
        // The match delivers owner changes of every name on the bus, so the first argument decides
        // whether this one concerns the notification server.
        if (sd_bus_message_read(message, "s", &name) < 0 || !name || std::strcmp(name, ServiceName)) return 0;
        state.capabilities.reset();
        return 0;
    }

    // The reference points into the cache, which OwnerChanged may reset on a later signal; use it
    // within the current piece of bus work and copy it for other threads. A failed call throws
    // before the cache is set, so the next caller asks again.
    const std::vector<std::string>& Capabilities(sd_bus* bus) {
        if (capabilities) return *capabilities;
        NotifyError error;
        NotifyMessage reply;
        NotifyMessage call;
        CheckNotify(
            sd_bus_message_new_method_call(bus, &call.message, ServiceName, ObjectPath, Interface, "GetCapabilities"),
            "GetCapabilities");
        CheckNotifyCall(sd_bus_call(bus, call.message, TimeoutUs(), &error.error, &reply.message), error,
                        "GetCapabilities");
        char** list = nullptr;
        CheckNotify(sd_bus_message_read_strv(reply.message, &list), "GetCapabilities");
        std::vector<std::string> found;
        // The array and each of its strings are separate allocations that pass to the caller. A
        // null list skips the loop, and freeing it does nothing.
        for (char** entry = list; entry && *entry; ++entry) {
            found.emplace_back(*entry);
            std::free(*entry);
        }
        std::free(list);
        capabilities = std::move(found);
        return *capabilities;
    }

    bool Lists(sd_bus* bus, const char* capability) {
        const std::vector<std::string>& list = Capabilities(bus);
        return std::find(list.begin(), list.end(), capability) != list.end();
    }
};

namespace {

// Runs the call on the bus thread and waits for it; what it threw is thrown here.
template <typename T>
T OnBus(SessionBus& bus, std::chrono::milliseconds timeout, std::function<T(sd_bus*)> call) {
    // A packaged_task can only be moved while Work must be copyable, hence the shared pointer. It
    // also keeps the task alive when the caller has stopped waiting: the work may still run later,
    // so calls must capture by value. Calling this from the bus thread would block the very thread
    // that has to run the task.
    auto task = std::make_shared<std::packaged_task<T(sd_bus*)>>(std::move(call));
    std::future<T> result = task->get_future();
    if (!bus.Post([task](sd_bus* connection) { (*task)(connection); }))
        throw SessionBusError("The notification server's connection ended");
    // The bus thread's own call is bounded by the same time-out; a little more covers the queue ahead of it.
    if (result.wait_for(timeout + std::chrono::seconds(1)) != std::future_status::ready)
        throw SessionBusError("The notification server did not answer in time");
    return result.get();
}

}  // namespace

Notifications::Notifications(const std::string& address, std::string appName, std::string appIcon,
                             std::chrono::milliseconds answerTimeout)
    : state_(std::make_shared<State>()), bus_(std::make_unique<SessionBus>(address, answerTimeout)) {
    state_->timeout = answerTimeout;
    state_->appName = SessionBus::ValidUtf8(appName);
    state_->appIcon = SessionBus::ValidUtf8(appIcon);
    const std::shared_ptr<State> state = state_;
    auto started = std::make_shared<std::promise<std::string>>();
    std::future<std::string> ready = started->get_future();
    bus_->Start([state, started](sd_bus* bus) {
        std::string failure;
        const auto match = [&](const char* sender, const char* path, const char* interface, const char* member,
                               sd_bus_message_handler_t handler) {
            // With no slot requested, the match lives as long as the connection. The raw pointer
            // stays valid because the bus thread holds this start function, and with it the shared
            // state, until it ends.
            const int r = sd_bus_match_signal(bus, nullptr, sender, path, interface, member, handler, state.get());
            if (r < 0 && failure.empty()) failure = std::string("A signal match: ") + std::strerror(-r);
        };
        match(ServiceName, ObjectPath, Interface, "NotificationClosed", &State::Closed);
        match(ServiceName, ObjectPath, Interface, "ActionInvoked", &State::Invoked);
        match("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameOwnerChanged",
              &State::OwnerChanged);
        // The constructor waits for this text and throws it when it is not empty. The promise is
        // shared so that setting it is still valid after that wait timed out.
        started->set_value(failure);
    });
    if (ready.wait_for(answerTimeout + std::chrono::seconds(1)) != std::future_status::ready)
        throw SessionBusError("The notification client's connection did not start");
    const std::string failure = ready.get();
    if (!failure.empty()) throw SessionBusError(failure);
}

// Stop joins the bus thread, so after a destructor run on another thread no handler is called any
// more.
Notifications::~Notifications() { bus_->Stop(); }

void Notifications::SetHandlers(ClosedHandler closed, ActionHandler action) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->closed = std::move(closed);
    state_->action = std::move(action);
}

bool Notifications::Ended() const { return bus_->Ended(); }

bool Notifications::ServerPresent() {
    // A connection that ends after this check makes OnBus throw, which the catch below turns into
    // the same answer.
    if (bus_->Ended()) return false;
    const std::shared_ptr<State> state = state_;
    try {
        return OnBus<bool>(*bus_, state->timeout, [state](sd_bus* bus) {
            NotifyError error;
            NotifyMessage reply;
            const int r =
                sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                   "NameHasOwner", &error.error, &reply.message, "s", ServiceName);
            CheckNotifyCall(r, error, "NameHasOwner");
            // sd-bus writes a D-Bus boolean as an int, so a bool here would be overrun.
            int owned = 0;
            CheckNotify(sd_bus_message_read(reply.message, "b", &owned), "NameHasOwner");
            return owned != 0;
        });
    } catch (const SessionBusError&) {
        return false;
    }
}

std::vector<std::string> Notifications::GetCapabilities() {
    const std::shared_ptr<State> state = state_;
    return OnBus<std::vector<std::string>>(*bus_, state->timeout,
                                           [state](sd_bus* bus) { return state->Capabilities(bus); });
}

// One pass over the input, so an ampersand it inserts is not escaped again: "a<b>&" becomes
// "a&lt;b&gt;&amp;". Going byte by byte cannot split a character, since the bytes of multi-byte
// UTF-8 sequences are all above the ASCII range.
std::string Notifications::PrepareBody(const std::string& body, bool markup) {
    const std::string valid = SessionBus::ValidUtf8(body);
    if (!markup) return valid;
    std::string escaped;
    escaped.reserve(valid.size());
    for (const char c : valid) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::uint32_t Notifications::Notify(const NotificationRequest& request) {
    const std::shared_ptr<State> state = state_;
    return OnBus<std::uint32_t>(*bus_, state->timeout, [state, request](sd_bus* bus) {
        const bool markup = state->Lists(bus, "body-markup");
        const bool actions = state->Lists(bus, "actions");
        NotifyMessage call;
        CheckNotify(sd_bus_message_new_method_call(bus, &call.message, ServiceName, ObjectPath, Interface, "Notify"),
                    "Notify");
        // The arguments must follow the order of the Notify signature, susssasa{sv}i. The append
        // copies the strings, so the temporaries need to live only through this statement.
        CheckNotify(sd_bus_message_append(call.message, "susss", state->appName.c_str(), request.replacesId,
                                          state->appIcon.c_str(), SessionBus::ValidUtf8(request.summary).c_str(),
                                          PrepareBody(request.body, markup).c_str()),
                    "Notify");
        // Opened and closed even when no action is sent, as the hints below are, because the
        // signature requires both arrays.
        CheckNotify(sd_bus_message_open_container(call.message, 'a', "s"), "Notify actions");
        if (actions) {
            // Keys and labels alternate in one flat array: two actions make four strings.
            for (const NotificationAction& action : request.actions)
                CheckNotify(sd_bus_message_append(call.message, "ss", SessionBus::ValidUtf8(action.key).c_str(),
                                                  SessionBus::ValidUtf8(action.label).c_str()),
                            "Notify actions");
        }
        CheckNotify(sd_bus_message_close_container(call.message), "Notify actions");
        CheckNotify(sd_bus_message_open_container(call.message, 'a', "{sv}"), "Notify hints");
        CheckNotify(sd_bus_message_close_container(call.message), "Notify hints");
        CheckNotify(sd_bus_message_append(call.message, "i", request.expireTimeout), "Notify");
        NotifyError error;
        NotifyMessage reply;
        CheckNotifyCall(sd_bus_call(bus, call.message, state->TimeoutUs(), &error.error, &reply.message), error,
                        "Notify");
        std::uint32_t id = 0;
        CheckNotify(sd_bus_message_read(reply.message, "u", &id), "Notify");
        // The server may answer a replacement with a new id. With replacesId 7 and answer 9, 7
        // leaves the set and 9 enters it; with answer 7 the set keeps its one entry.
        if (request.replacesId != 0 && request.replacesId != id) state->ours.erase(request.replacesId);
        // Signals that arrive during the call above are queued by sd-bus and dispatched after this
        // work returns, so even an immediate close finds its id here.
        state->ours.insert(id);
        return id;
    });
}

void Notifications::CloseNotification(std::uint32_t id) {
    const std::shared_ptr<State> state = state_;
    OnBus<int>(*bus_, state->timeout, [state, id](sd_bus* bus) {
        // Its owner closed it and knows: the server's answering NotificationClosed is not reported.
        state->ours.erase(id);
        NotifyError error;
        const int r = sd_bus_call_method(bus, ServiceName, ObjectPath, Interface, "CloseNotification", &error.error,
                                         nullptr, "u", id);
        CheckNotifyCall(r, error, "CloseNotification");
        return 0;
    });
}

}  // namespace Platform
