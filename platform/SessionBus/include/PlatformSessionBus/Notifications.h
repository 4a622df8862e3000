#pragma once

#include "PlatformSessionBus/SessionBus.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

// One button of a notification: the key the server reports when it is pressed, and its label. The key "default"
// is the notification's own click.
struct NotificationAction {
    std::string key;
    std::string label;
};

// What one Notify call shows. Texts are plain text; the client prepares them for the server.
struct NotificationRequest {
    // The notification this one replaces (its texts change in place and its expiry starts again), or 0.
    std::uint32_t replacesId = 0;
    std::string summary;
    std::string body;
    std::vector<NotificationAction> actions;
    // Milliseconds; -1 leaves it to the server, 0 never expires.
    std::int32_t expireTimeout = -1;
};

// A client of the session's notification server (org.freedesktop.Notifications) on a connection of its own.
// Every call waits for its answer (up to the time-out given) and throws SessionBusError when there is none or
// the server refused. The server's NotificationClosed and ActionInvoked are reported for the ids this client's
// Notify returned only, on the bus thread: the owner posts them where it works.
//
// Bodies: a server that lists "body-markup" reads markup in the body, so & < > are escaped for it (the texts
// are outside input: file names, threat names); every text is made valid UTF-8 (bytes that are not become
// U+FFFD), which the bus requires. Actions are sent only to a server that lists "actions".
class Notifications {
  public:
    using ClosedHandler = std::function<void(std::uint32_t id, std::uint32_t reason)>;
    using ActionHandler = std::function<void(std::uint32_t id, const std::string& key)>;

    static constexpr const char* ServiceName = "org.freedesktop.Notifications";

    // Connects to the bus at that address (throws SessionBusError as SessionBus does). appName and appIcon go
    // with every notification.
    Notifications(const std::string& address, std::string appName, std::string appIcon,
                  std::chrono::milliseconds answerTimeout = std::chrono::seconds(10));
    ~Notifications();
    Notifications(const Notifications&) = delete;
    Notifications& operator=(const Notifications&) = delete;

    // Set before the first Notify; called on the bus thread.
    void SetHandlers(ClosedHandler closed, ActionHandler action);

    // Whether a server owns the name now (false also when the connection ended).
    bool ServerPresent();
    // The server's capabilities, asked again after the name changed owner.
    std::vector<std::string> GetCapabilities();
    // The new notification's id (the replaced one's when replacesId named one the server still shows).
    std::uint32_t Notify(const NotificationRequest& request);
    void CloseNotification(std::uint32_t id);
    // True once the connection ended (the bus went away).
    bool Ended() const;

    // The body as the client sends it to a server with those capabilities.
    static std::string PrepareBody(const std::string& body, bool markup);

  private:
    struct State;
    std::shared_ptr<State> state_;
    std::unique_ptr<SessionBus> bus_;
};

}  // namespace Platform
