/*
 * Serves the main window to a browser over a loopback address, when an environment variable asks
 * for it. Once the loop starts, a server is made and its address written to a file; each change of
 * the model is then composed into a JSON snapshot and published. Input from the browser travels
 * the other way, as actions posted to the loop, so the page model is touched on the loop alone.
 * File dialogs block their caller until the browser answers or a time-out passes. The mutex guards
 * which server is current; slow work takes its own reference and runs without the lock, except
 * composing a snapshot.
 */
#include "BrowserView.h"

#include "BrowserViewServer.h"
#include "ExceptionText.h"
#include "FactoryState.h"
#include "FileSystemHelper/Descriptor.h"
#include "FunctionAction.h"
#include "Logger/Log.h"
#include "PlatformHelpers/SystemHelper/SessionLock.h"
#include "StringHelper/StringHelper.h"
#include "SystemHelper/Environment.h"

#include <boost/filesystem/operations.hpp>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace MarkupFrame {
namespace Detail {

namespace {

void ViewLog(std::uint32_t level, const std::string& text) {
    CORVANE_LOG(L"MarkupFrame", level, StringHelper::ToWide(text));
}

std::string Setting(const wchar_t* name) {
    return StringHelper::ToNarrow(SystemHelper::Environment::Variable(name), StringHelper::CodePageUtf8);
}

// Accepts plain digits only: no sign, space or fraction. The limit of 19 digits keeps std::stoull
// from overflowing, since 9999999999999999999 still fits 64 bits, so the comparison with the
// maximum sees the true value.
std::optional<std::uint64_t> Decimal(const std::string& text, std::uint64_t maximum) {
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const std::uint64_t value = std::stoull(text);
    if (value > maximum) return std::nullopt;
    return value;
}

// "127.0.0.1:8080" or "[::1]:8080".
std::optional<std::pair<boost::asio::ip::address, std::uint16_t>> LoopbackEndpoint(const std::string& text) {
    // The last colon separates the port, because an IPv6 host has colons of its own: "[::1]:8080"
    // splits into "[::1]" and "8080", and the brackets are then stripped to give "::1".
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    std::string host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    const std::optional<std::uint64_t> port = Decimal(text.substr(colon + 1), 65535);
    boost::system::error_code error;
    // Parses numeric addresses only and looks up no names, so "localhost" is refused. Port 0
    // passes.
    const boost::asio::ip::address address = boost::asio::ip::make_address(host, error);
    if (error || !port || !address.is_loopback()) return std::nullopt;
    return std::make_pair(address, static_cast<std::uint16_t>(*port));
}

// Written under a temporary name and renamed, so that a reader finds the whole line or no file.
void WriteAddressFile(const boost::filesystem::path& file, const std::string& line) {
    const boost::filesystem::path temporary = file.string() + ".new";
    ::unlink(temporary.c_str());
    // O_EXCL insists on a new file, which is why a leftover of an earlier run is unlinked first;
    // with O_NOFOLLOW, a link put at that name is not written through.
    FileSystemHelper::Descriptor descriptor(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (descriptor.Get() < 0)
        throw std::runtime_error("cannot make " + temporary.string() + ": " + std::strerror(errno));
    std::size_t written = 0;
    // A write may take only part of the line or be interrupted by a signal, so the loop goes on
    // from what was written.
    while (written < line.size()) {
        const ssize_t count = ::write(descriptor.Get(), line.data() + written, line.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            // Saved first, because unlink may overwrite errno before the message is built.
            const int error = errno;
            ::unlink(temporary.c_str());
            throw std::runtime_error("cannot write " + temporary.string() + ": " + std::strerror(error));
        }
        written += static_cast<std::size_t>(count);
    }
    // The process's umask can take bits away from the mode given to open; fchmod sets exactly
    // owner read and write before the file appears under its final name.
    if (::fchmod(descriptor.Get(), 0600) != 0 || ::rename(temporary.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw std::runtime_error("cannot place " + file.string() + ": " + std::strerror(error));
    }
}

std::string Hex(std::uintptr_t value) {
    // Room for "0x", two digits per byte and the terminating zero: 19 characters for an 8-byte
    // value.
    char text[2 + 2 * sizeof value + 1];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

std::string SnapshotMessage(const WindowSnapshot& snapshot) {
    const nlohmann::json message = {
        {"type", "snapshot"},
        {"version", snapshot.version},
        {"shown", snapshot.shown},
        {"html", snapshot.html},
        {"window",
         {{"title", snapshot.title},
          {"minimized", snapshot.minimized},
          {"topMost", snapshot.topMost},
          {"frontOrder", snapshot.frontOrder},
          {"iconModule", Hex(snapshot.iconModule)},
          {"iconId", snapshot.iconId}}},
    };
    // Page text that is no valid UTF-8 is shown with replacement characters rather than lost with the snapshot.
    return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Posts work for the page model to the loop; it runs only while the factory lives.
void PostToModel(const boost::intrusive_ptr<GuiLoopImpl>& loop, const std::weak_ptr<FactoryState>& weak,
                 std::function<void(FactoryState&)> work) {
    loop->Post(DllHelper::Create<FunctionAction>([weak, work = std::move(work)] {
        if (const std::shared_ptr<FactoryState> state = weak.lock()) work(*state);
    }));
}

}  // namespace

// Nothing means the view stays off: silently when no address is set, with a logged error when it
// is unusable. A bad time-out is milder: it is logged and the default kept, and "0" counts as bad.
std::optional<BrowserView::Settings> BrowserView::ReadSettings() {
    const std::string address = Setting(L"CORVANE_BROWSER_VIEW");
    if (address.empty()) return std::nullopt;
    const auto endpoint = LoopbackEndpoint(address);
    if (!endpoint) {
        ViewLog(Logger::LevelError,
                "CORVANE_BROWSER_VIEW must name a loopback address and port (127.0.0.1:0 picks a "
                "free port); the browser view stays off: " +
                    address);
        return std::nullopt;
    }
    Settings settings;
    settings.address = endpoint->first;
    settings.port = endpoint->second;
    const std::string timeout = Setting(L"CORVANE_BROWSER_VIEW_DIALOG_TIMEOUT");
    if (!timeout.empty()) {
        const std::optional<std::uint64_t> seconds = Decimal(timeout, 24 * 60 * 60);
        if (seconds && *seconds > 0)
            settings.dialogTimeout = std::chrono::seconds(*seconds);
        else
            ViewLog(Logger::LevelWarning,
                    "CORVANE_BROWSER_VIEW_DIALOG_TIMEOUT must be seconds from 1 to 86400; "
                    "dialogs wait 600 seconds: " +
                        timeout);
    }
    return settings;
}

// The process id keeps programs of one session apart. StopServer works the path out again to
// remove the file, so the result must stay the same while the server runs.
boost::filesystem::path BrowserView::AddressFile() {
    return SystemHelper::SessionLock::Folder() / ("browser-view-" + std::to_string(::getpid()));
}

BrowserView::BrowserView(const std::shared_ptr<FactoryState>& state, Settings settings)
    : state_(state), settings_(std::move(settings)) {}

BrowserView::~BrowserView() { StopServer(); }

// Does nothing when a server is already there or the factory is gone. A failure to start is logged
// and leaves the program running without the view.
void BrowserView::LoopStarted() {
    const std::shared_ptr<FactoryState> state = state_.lock();
    if (!state) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (server_) return;
    }
    // The server's thread reaches the model only through the loop and the skin, both fixed for the factory's
    // life: it never holds the factory, whose last release would then join that thread from itself.
    const boost::intrusive_ptr<GuiLoopImpl> loop = state->Loop();
    const boost::intrusive_ptr<ResourcesImpl> resources = state->Resources();
    const std::weak_ptr<FactoryState> weak = state_;
    BrowserViewServer::Handlers handlers;
    // The action is captured by value because it runs later on the loop. By then its element may
    // have gone or been disabled, so a refusal is only a debug message.
    handlers.action = [loop, weak](const ViewAction& action) {
        PostToModel(loop, weak, [action](FactoryState& model) {
            if (!RunViewAction(model, action))
                ViewLog(Logger::LevelDebug, "The browser view dropped an action on element " +
                                                std::to_string(action.handle) + ": gone, hidden or disabled");
        });
    };
    handlers.close = [loop, weak] {
        PostToModel(loop, weak, [](FactoryState& model) { RequestMainWindowClose(model); });
    };
    handlers.restore = [loop, weak] { PostToModel(loop, weak, [](FactoryState& model) { RestoreMainWindow(model); }); };
    // Answers without going through the loop. The storage is asked for on each call, since the
    // program may have let go of it, and the local reference holds it during the read.
    handlers.skinFile = [resources](const std::wstring& name) -> std::optional<std::string> {
        const boost::intrusive_ptr<StorageCommon::IStorage> storage = resources->GetStorage();
        if (!storage || !storage->Exists(name)) return std::nullopt;
        return storage->Read(name);
    };

    std::shared_ptr<BrowserViewServer> server;
    boost::filesystem::path file;
    try {
        server = std::make_shared<BrowserViewServer>(settings_.address, settings_.port, std::move(handlers));
        file = AddressFile();
        WriteAddressFile(file, server->AddressWithToken() + "\n");
    } catch (...) {
        ViewLog(Logger::LevelError, "The browser view could not start: " + CurrentExceptionText());
        return;
    }
    server->Start();
    // Names the origin and the file only; the address with its token is not logged.
    ViewLog(Logger::LevelInfo,
            "The browser view serves " + server->Origin() + "/ (the address to open is in " + file.string() + ")");
    {
        std::lock_guard<std::mutex> lock(mutex_);
        server_ = std::move(server);
        // A new server has no snapshot yet, so the version sent to an earlier one must not
        // suppress the first. The call below comes after this block because it locks the same
        // mutex, which is not recursive.
        composedVersion_.reset();
    }
    ModelMayHaveChanged();
}

// Cheap to call often: with version 7 composed, further calls return until the model reaches 8.
// The version is read before composing and recorded only after it succeeds, so a window that could
// not be composed is tried again on the next call.
void BrowserView::ModelMayHaveChanged() {
    const std::shared_ptr<FactoryState> state = state_.lock();
    if (!state) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!server_) return;
    const std::uint64_t version = state->ModelVersion();
    if (composedVersion_ == version) return;
    try {
        WindowSnapshot snapshot = ComposeMainWindow(*state);
        composedVersion_ = version;
        server_->Publish(std::make_shared<const std::string>(SnapshotMessage(snapshot)));
    } catch (...) {
        ViewLog(Logger::LevelError, "The browser view could not draw the window: " + CurrentExceptionText());
    }
}

void BrowserView::LoopEnded() { StopServer(); }

// May be called repeatedly: the swap lets one caller take the server, and later ones, such as the
// destructor after LoopEnded, find none. Stopping happens outside the lock, so nobody waits on the
// mutex for it.
void BrowserView::StopServer() {
    std::shared_ptr<BrowserViewServer> server;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        server.swap(server_);
    }
    if (!server) return;
    server->Stop();
    boost::system::error_code ignored;
    boost::filesystem::remove(AddressFile(), ignored);
    ViewLog(Logger::LevelInfo, "The browser view stopped");
}

boost::filesystem::path BrowserView::ChooseFolder(bool) { return Ask("folder", std::string()); }

boost::filesystem::path BrowserView::ChooseFileToOpen(const std::vector<FileFilter>&, std::uint32_t) {
    return Ask("open", std::string());
}

boost::filesystem::path BrowserView::ChooseFileToSave(const std::vector<FileFilter>&, const std::wstring& proposedName,
                                                      const std::wstring& defaultExtension, std::uint32_t) {
    std::wstring proposed = proposedName;
    // Only the proposal gets the extension: "report" with "txt" becomes "report.txt", while
    // "report.csv" and an empty name stay as they are.
    if (!proposed.empty() && !defaultExtension.empty() && proposed.find(L'.') == std::wstring::npos)
        proposed += L"." + defaultExtension;
    return Ask("save", StringHelper::ToNarrow(proposed, StringHelper::CodePageUtf8));
}

// True means the address was handed to the server for broadcast, not that a browser opened it.
// Other schemes, and a scheme with nothing after it, give false.
bool BrowserView::OpenAddress(const std::wstring& address) {
    const std::string text = StringHelper::ToNarrow(address, StringHelper::CodePageUtf8);
    const auto startsWith = [&text](const char* scheme) {
        const std::size_t length = std::strlen(scheme);
        if (text.size() <= length) return false;
        for (std::size_t i = 0; i < length; ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) != scheme[i]) return false;
        return true;
    };
    if (!startsWith("http://") && !startsWith("https://")) return false;
    std::shared_ptr<BrowserViewServer> server;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        server = server_;
    }
    if (!server) return false;
    server->Broadcast(std::make_shared<const std::string>(nlohmann::json{{"type", "open"}, {"address", text}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace)));
    return true;
}

// Blocks the calling thread for up to the dialog time-out. An empty path stands for every way of
// getting no answer: no server, a cancelled dialog or a time-out.
boost::filesystem::path BrowserView::Ask(const std::string& kind, const std::string& proposed) {
    std::shared_ptr<BrowserViewServer> server;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        server = server_;
    }
    if (!server) {
        ViewLog(Logger::LevelInfo, "No browser view answers the " + kind + " dialog: cancelled");
        return {};
    }
    auto dialog = std::make_shared<BrowserViewDialog>();
    dialog->id = ++lastDialog_;
    dialog->message =
        nlohmann::json{{"type", "dialog"}, {"id", dialog->id}, {"kind", kind}, {"proposed", proposed}}.dump(
            -1, ' ', false, nlohmann::json::error_handler_t::replace);
    server->Ask(dialog);
    if (!dialog->Wait(settings_.dialogTimeout))
        ViewLog(Logger::LevelInfo, "The browser did not answer the " + kind + " dialog in time: cancelled");
    // Forgotten after an answer and after a time-out alike. The path is then read under the
    // dialog's own mutex, so an answer that slipped in just after the time-out is still used.
    server->Forget(dialog);
    std::lock_guard<std::mutex> lock(dialog->mutex);
    if (dialog->path.empty()) return {};
    return boost::filesystem::path(dialog->path);
}

}  // namespace Detail
}  // namespace MarkupFrame
