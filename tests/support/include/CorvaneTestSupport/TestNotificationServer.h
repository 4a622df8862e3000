#pragma once

#include "PlatformSessionBus/SessionBus.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace CorvaneTestSupport {

// One Notify call as the server received it, with the id it answered.
struct RecordedNotification {
    std::uint32_t id = 0;
    std::string appName;
    std::uint32_t replacesId = 0;
    std::string appIcon;
    std::string summary;
    std::string body;
    // Key, label, key, label ...
    std::vector<std::string> actions;
    std::int32_t expireTimeout = 0;
};

// The session's notification server, as far as a program meets it: it owns org.freedesktop.Notifications on the
// test's bus, lists the capabilities the test chose, records every Notify and CloseNotification, and expires,
// dismisses and invokes as a user and the server's own timer do. CloseNotification answers NotificationClosed(id,
// 3). Every wait gives up after its time-out; the signals are sent from the server's bus thread.
class TestNotificationServer {
  public:
    TestNotificationServer(const std::string& busAddress, std::vector<std::string> capabilities);
    ~TestNotificationServer();
    TestNotificationServer(const TestNotificationServer&) = delete;
    TestNotificationServer& operator=(const TestNotificationServer&) = delete;

    std::vector<RecordedNotification> Notifications();
    std::vector<std::uint32_t> Closes();
    bool WaitForNotifications(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    bool WaitForCloses(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20));

    // NotificationClosed with reason 1 (expired), 2 (dismissed by the user).
    void Expire(std::uint32_t id);
    void Dismiss(std::uint32_t id);
    // ActionInvoked(id, key).
    void Invoke(std::uint32_t id, const std::string& key);

  private:
    struct State;
    void Emit(std::uint32_t id, std::uint32_t reason);
    std::shared_ptr<State> state_;
    std::unique_ptr<Platform::SessionBus> bus_;
};

}  // namespace CorvaneTestSupport
