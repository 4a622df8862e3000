/*
 * Turns marked-up pages into desktop notifications and brings the server's answers back to the
 * page or presenter that asked. A mirror composes the content from its window's document, the
 * notifier sends it and records the owner under the returned id, and later reports are looked up
 * by that id on the user-interface loop. The owner map is the shared state: an id that is not in
 * it is ignored. Without a session bus or after a failed call, showing gives id 0 and the page's
 * own window carries on alone.
 */
#include "CorvaneTray/Notifier.h"

#include "CorvaneClient/CorvaneCommon/RemoteCall.h"
#include "CorvaneClient/CorvaneCommon/Translation.h"
#include "CorvaneClient/MarkupFrame/GuiLoopAction.h"
#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneTray/IProgram.h"
#include "DllHelper/Dll.h"
#include "Logger/Log.h"
#include "MarkupFrame/Exports.h"
#include "MarkupFrame/IElementList.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "StringHelper/StringHelper.h"

#include <algorithm>
#include <exception>

namespace CorvaneTray {

const char* const Notifier::AppName = "Corvane Antivirus";

namespace {

const char* const Function = "CorvaneTray::Notifier::Show";

// The page model's user: what the library's user actions and reads are, for the loop's thread.
boost::intrusive_ptr<MarkupFrame::ITestDriver> PageUser() {
    const auto registry = MarkupFrame::MarkupFrameFactory::Instance();
    // The export is looked up by this exact name on each call, and the registry's own factory is
    // handed to it.
    const DllHelper::Detail::DllFunction<MarkupFrame::GetTestDriverFunction> user(registry->Library(), "GetTestDriver");
    return user(registry->Factory());
}

// The path is built from the executable's folder: a program at /opt/app/tray gives
// /opt/app/share/icons/hicolor/scalable/apps/corvane-tray-active.svg.
std::string Icon() {
    return (ProcessHelper::Process::ExecutablePath().parent_path() / "share" / "icons" / "hicolor" / "scalable" /
            "apps" / "corvane-tray-active.svg")
        .string();
}

}  // namespace

bool ClickAsUser(const boost::intrusive_ptr<MarkupFrame::IElement>& element) {
    return element && PageUser()->Click(element);
}

std::wstring VisibleText(const boost::intrusive_ptr<MarkupFrame::IElement>& element) {
    return element ? PageUser()->VisibleText(element) : std::wstring();
}

NotificationContent ComposeNotification(const boost::intrusive_ptr<MarkupFrame::IDocument>& document) {
    NotificationContent content;
    if (!document) return content;
    content.summary = VisibleText(document->QuerySelector(L"[notification=summary]"));
    content.body = VisibleText(document->QuerySelector(L"[notification=body]"));
    const boost::intrusive_ptr<MarkupFrame::IElementList> actions =
        document->QuerySelectorAll(L"[notification-action]");
    while (const boost::intrusive_ptr<MarkupFrame::IElement> element = actions ? actions->Next() : nullptr) {
        // An element marked "default" gets the key "default" even if its id is "open"; without
        // that mark the key would be "open". An unmarked element with no id is left out, because
        // ActionElement could not find it again from an empty key.
        const std::string key = element->GetAttribute("notification-action") == L"default"
                                    ? std::string("default")
                                    : StringHelper::ToNarrow(element->GetAttribute("id"), StringHelper::CodePageUtf8);
        if (!key.empty()) content.actions.emplace_back(key, VisibleText(element));
    }
    return content;
}

boost::intrusive_ptr<MarkupFrame::IElement> ActionElement(const boost::intrusive_ptr<MarkupFrame::IDocument>& document,
                                                          const std::string& key) {
    if (!document || key.empty()) return nullptr;
    const boost::intrusive_ptr<MarkupFrame::IElementList> actions =
        document->QuerySelectorAll(L"[notification-action]");
    while (const boost::intrusive_ptr<MarkupFrame::IElement> element = actions ? actions->Next() : nullptr) {
        const bool isDefault = element->GetAttribute("notification-action") == L"default";
        // The same key rule as in ComposeNotification, read backwards; the two must change
        // together or a pressed action finds no element. The first match in document order wins.
        if (isDefault ? key == "default"
                      : StringHelper::ToNarrow(element->GetAttribute("id"), StringHelper::CodePageUtf8) == key)
            return element;
    }
    return nullptr;
}

bool ContainProtectedChange(const char* function, const std::function<void()>& step) {
    return CorvaneCommon::ContainRefusedChange(
        function, step,
        [] { TellInNotification(CorvaneCommon::Translate("Warning!"), CorvaneCommon::ProtectedChangeRefusalText()); },
        [](const std::wstring& reason) {
            TellInNotification(CorvaneCommon::Translate("Error"), CorvaneCommon::FailedChangeText(reason));
        });
}

void TellInNotification(const std::wstring& summary, const std::wstring& body) {
    NotificationContent content;
    content.summary = summary;
    content.body = body;
    // Id 0 replaces nothing, -1 leaves the expiry to the server, and the null owner means that
    // later reports for this notice are dropped.
    Notifier::Instance()->Show(content, 0, -1, nullptr);
}

// Returns the live connection or tries to make one. A failure is not remembered, so the next call
// tries again, and callers must accept null.
Platform::Notifications* Notifier::Client() {
    if (client_ && !client_->Ended()) return client_.get();
    client_.reset();
    const std::optional<std::string> address = Platform::SessionBus::Address();
    if (!address) return nullptr;
    try {
        client_ = std::make_unique<Platform::Notifications>(*address, AppName, Icon(), std::chrono::seconds(5));
    } catch (const std::exception&) {
        // No bus: the balloons show on the page model's windows alone.
        return nullptr;
    }
    const boost::intrusive_ptr<MarkupFrame::IGuiLoop> loop =
        MarkupFrame::MarkupFrameFactory::Instance()->Factory()->GetGuiLoop();
    // The handlers capture only the loop, and the owner lookup waits for the posted task. The
    // owner map has no lock and depends on this.
    client_->SetHandlers(
        [loop](std::uint32_t id, std::uint32_t reason) {
            MarkupFrame::Detail::PostToGuiLoop(loop, [id, reason] { Notifier::Instance()->Closed(id, reason); });
        },
        [loop](std::uint32_t id, const std::string& key) {
            MarkupFrame::Detail::PostToGuiLoop(loop, [id, key] { Notifier::Instance()->Action(id, key); });
        });
    return client_.get();
}

bool Notifier::Available() {
    Platform::Notifications* const client = Client();
    return client && client->ServerPresent();
}

std::uint32_t Notifier::Show(const NotificationContent& content, std::uint32_t replacesId, std::int32_t expireTimeout,
                             INotificationOwner* owner) {
    Platform::Notifications* const client = Client();
    if (!client) return 0;
    Platform::NotificationRequest request;
    request.replacesId = replacesId;
    // The page's and the log's texts stay lossless; the bus takes valid UTF-8 only, which the client makes.
    request.summary = StringHelper::ToNarrow(content.summary, StringHelper::CodePageUtf8);
    request.body = StringHelper::ToNarrow(content.body, StringHelper::CodePageUtf8);
    for (const auto& action : content.actions)
        request.actions.push_back({action.first, StringHelper::ToNarrow(action.second, StringHelper::CodePageUtf8)});
    request.expireTimeout = expireTimeout;
    try {
        const std::uint32_t id = client->Notify(request);
        // The server may answer with another id: replacing 7 and getting 9 drops the entry for 7
        // before 9 is recorded.
        if (replacesId != 0 && replacesId != id) owners_.erase(replacesId);
        // A notice no one owns is left to the server.
        if (owner) owners_[id] = owner;
        return id;
    } catch (const std::exception& e) {
        CORVANE_LOG_FUNCTION(Component, Function, Logger::LevelError, StringHelper::ToWide(e.what()));
        if (replacesId != 0) owners_.erase(replacesId);
        return 0;
    }
}

void Notifier::Close(std::uint32_t id) {
    if (id == 0) return;
    // Erased before the server is asked, so its report of this close finds no owner and does not
    // come back as if the user had closed the notification.
    owners_.erase(id);
    // Uses client_ directly rather than Client(), so taking a notification down never opens a new
    // connection.
    if (!client_ || client_->Ended()) return;
    try {
        client_->CloseNotification(id);
    } catch (const std::exception& e) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneTray::Notifier::Close", Logger::LevelError,
                             StringHelper::ToWide(e.what()));
    }
}

void Notifier::Forget(INotificationOwner* owner) {
    // Erasing invalidates the current iterator, so the loop goes on from the one that erase
    // returns.
    for (auto it = owners_.begin(); it != owners_.end();) it = it->second == owner ? owners_.erase(it) : std::next(it);
}

void Notifier::Closed(std::uint32_t id, std::uint32_t reason) {
    const auto found = owners_.find(id);
    if (found == owners_.end()) return;
    INotificationOwner* const owner = found->second;
    // The entry goes before the owner is called, because the owner may show or close notifications
    // from its handler and so change the map.
    owners_.erase(found);
    owner->NotificationClosed(reason);
}

void Notifier::Action(std::uint32_t id, const std::string& key) {
    const auto found = owners_.find(id);
    // The entry stays after an action; it is the close report that ends the ownership.
    if (found != owners_.end()) found->second->NotificationAction(key);
}

void Notifier::Shutdown() {
    owners_.clear();
    client_.reset();
}

NotificationMirror::NotificationMirror(boost::intrusive_ptr<MarkupFrame::IWindow> window, std::int32_t expireTimeout,
                                       boost::function<void(std::uint32_t)> onClosed)
    : window_(std::move(window)), expireTimeout_(expireTimeout), onClosed_(std::move(onClosed)) {}

// Close takes down the current notification, and Forget then removes any entry that still points
// here, so no later report reaches a destroyed mirror.
NotificationMirror::~NotificationMirror() {
    Close();
    Notifier::Instance()->Forget(this);
}

bool NotificationMirror::Show() {
    NotificationContent content = ComposeNotification(window_ ? window_->GetDocument() : nullptr);
    for (const Extra& extra : extras_) content.actions.emplace_back(extra.key, extra.label);
    // The old id goes in as the one to replace: the first call passes 0 and may get 12, the next
    // passes 12. A failure stores 0, so Up() turns false.
    id_ = Notifier::Instance()->Show(content, id_, expireTimeout_, this);
    return id_ != 0;
}

void NotificationMirror::Close() {
    const std::uint32_t id = id_;
    // Cleared before the call, so a second Close passes 0 and does nothing.
    id_ = 0;
    Notifier::Instance()->Close(id);
}

void NotificationMirror::AddAction(const std::string& key, const std::wstring& label, boost::function<void()> handler) {
    // Extras join the content on the next Show; one added while a notification is up does not
    // appear on it until then.
    extras_.push_back({key, label, std::move(handler)});
}

void NotificationMirror::NotificationClosed(std::uint32_t reason) {
    // Cleared before the callback, so a handler that calls Close passes id 0 and asks the server
    // for nothing.
    id_ = 0;
    if (onClosed_) onClosed_(reason);
}

void NotificationMirror::NotificationAction(const std::string& key) {
    // The tray's own actions are tried first, so an extra wins over a page element with the same
    // key.
    for (const Extra& extra : extras_)
        if (extra.key == key) {
            if (extra.handler) extra.handler();
            return;
        }
    ClickAsUser(ActionElement(window_ ? window_->GetDocument() : nullptr, key));
}

}  // namespace CorvaneTray
