#pragma once

#include "MarkupFrame/IWindow.h"
#include "PlatformSessionBus/Notifications.h"
#include "SingletonHelper/Registry.h"

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneTray {

// What a page says as a desktop notification, read from its marks: the visible text of the element with
// notification="summary", of the one with notification="body", and one action per element with
// "notification-action", in document order (its id is the key, its visible text the label; the one marked
// "default" is the notification's own click, key "default").
struct NotificationContent {
    std::wstring summary;
    std::wstring body;
    std::vector<std::pair<std::string, std::wstring>> actions;
};
NotificationContent ComposeNotification(const boost::intrusive_ptr<MarkupFrame::IDocument>& document);

// The element of the page an action key names, or empty: a key that names no action element is no click.
boost::intrusive_ptr<MarkupFrame::IElement> ActionElement(const boost::intrusive_ptr<MarkupFrame::IDocument>& document,
                                                          const std::string& key);

// A click on the element as the user's (the page model's one click unit), on the loop's thread.
bool ClickAsUser(const boost::intrusive_ptr<MarkupFrame::IElement>& element);
// The text a user sees of the element.
std::wstring VisibleText(const boost::intrusive_ptr<MarkupFrame::IElement>& element);

// Runs one step that changes a protection setting: a refusal by the service (administrators only) is one line at
// 3000 and one desktop notification with the refusal's text, never a silent no-op; any other remote failure is its
// line at 4000 and a notification too ("Error", "The change was not made." and the reason). False when the step
// did not complete.
bool ContainProtectedChange(const char* function, const std::function<void()>& step);

// Tells the user in one desktop notification that what they asked for did not happen, and why.
void TellInNotification(const std::wstring& summary, const std::wstring& body);

// Who hears of the notifications it showed. Called on the loop's thread.
class INotificationOwner {
  public:
    virtual ~INotificationOwner() = default;
    // The server took the notification down (expired, dismissed, closed): the owner is idle again.
    virtual void NotificationClosed(std::uint32_t reason) = 0;
    virtual void NotificationAction(const std::string& key) = 0;
};

// The tray's client of the session's notification server, a process singleton. It connects on first use to the
// session bus, and again after that connection ended; the server's reports for the ids shown are posted to the
// user-interface loop and handed to their owners there. For the loop's thread only.
class Notifier : public SingletonHelper::RegistryItem<Notifier> {
  public:
    // The app name of every notification.
    static const char* const AppName;
    // NotificationClosed's reasons.
    static constexpr std::uint32_t Expired = 1;
    static constexpr std::uint32_t Dismissed = 2;

    // Whether a server takes notifications now: a session bus answers and someone owns the server's name.
    bool Available();
    // The notification's id, or 0 when it could not be shown (logged at 4000). expireTimeout in ms, 0 never.
    std::uint32_t Show(const NotificationContent& content, std::uint32_t replacesId, std::int32_t expireTimeout,
                       INotificationOwner* owner);
    // The notification's owner no longer hears of it; the server is asked to take it down.
    void Close(std::uint32_t id);
    // An owner that goes forgets every id it had.
    void Forget(INotificationOwner* owner);

    void Shutdown() override;

  private:
    friend class SingletonHelper::RegistryItem<Notifier>;
    Notifier() = default;

    Platform::Notifications* Client();
    void Closed(std::uint32_t id, std::uint32_t reason);
    void Action(std::uint32_t id, const std::string& key);

    std::unique_ptr<Platform::Notifications> client_;
    std::map<std::uint32_t, INotificationOwner*> owners_;
};

// A page's window mirrored by one notification while it is up: Show composes the notification from the page
// (replacing the one it shows), Close takes it down. A server's close of any reason calls onClosed; an action
// clicks its element. For the loop's thread only.
class NotificationMirror : public INotificationOwner {
  public:
    NotificationMirror(boost::intrusive_ptr<MarkupFrame::IWindow> window, std::int32_t expireTimeout,
                       boost::function<void(std::uint32_t reason)> onClosed);
    ~NotificationMirror() override;
    NotificationMirror(const NotificationMirror&) = delete;
    NotificationMirror& operator=(const NotificationMirror&) = delete;

    // False when no server showed it.
    bool Show();
    void Close();
    bool Up() const { return id_ != 0; }
    std::uint32_t Id() const { return id_; }
    // An action of the tray's own beside the page's (its handler runs when it is pressed).
    void AddAction(const std::string& key, const std::wstring& label, boost::function<void()> handler);

    void NotificationClosed(std::uint32_t reason) override;
    void NotificationAction(const std::string& key) override;

  private:
    boost::intrusive_ptr<MarkupFrame::IWindow> window_;
    const std::int32_t expireTimeout_;
    boost::function<void(std::uint32_t)> onClosed_;
    struct Extra {
        std::string key;
        std::wstring label;
        boost::function<void()> handler;
    };
    std::vector<Extra> extras_;
    std::uint32_t id_ = 0;
};

}  // namespace CorvaneTray
