// The notification server's client against the tests' own server on a private bus.

#include "PlatformSessionBus/Notifications.h"

#include "CorvaneTestSupport/PrivateSessionBus.h"
#include "CorvaneTestSupport/TestNotificationServer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using CorvaneTestSupport::PrivateSessionBus;
using CorvaneTestSupport::RecordedNotification;
using CorvaneTestSupport::TestNotificationServer;
using Platform::NotificationRequest;
using Platform::Notifications;

namespace {

using namespace std::chrono_literals;

// What the client reported, as "closed <id> <reason>" and "action <id> <key>".
class Reports {
  public:
    // The handlers keep a pointer to this object and run on the client's bus thread, so it must
    // outlive the client.
    void Attach(Notifications& client) {
        client.SetHandlers(
            [this](std::uint32_t id, std::uint32_t reason) {
                Add("closed " + std::to_string(id) + " " + std::to_string(reason));
            },
            [this](std::uint32_t id, const std::string& key) { Add("action " + std::to_string(id) + " " + key); });
    }
    // Returns a copy of all lines so far, also when the time-out passes with fewer than count, so
    // a failing comparison shows what did arrive. The count is a minimum: more lines may come
    // back.
    std::vector<std::string> WaitFor(std::size_t count, std::chrono::milliseconds timeout = 20s) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, timeout, [&] { return lines_.size() >= count; });
        return lines_;
    }

  private:
    // Runs on a bus thread while the test waits in WaitFor. The line is stored under the lock
    // before the wake-up, so the waiter's predicate sees it.
    void Add(const std::string& line) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        }
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

// The expiry differs from the request's default of -1, so a test can tell that the value was
// really passed on.
NotificationRequest Request(const std::string& summary, const std::string& body) {
    NotificationRequest request;
    request.summary = summary;
    request.body = body;
    request.actions = {{"default", "Open"}, {"allow", "Allow"}};
    request.expireTimeout = 6000;
    return request;
}

// Varies the two capabilities that change what is sent: "body-markup" decides whether the body is
// escaped, "actions" whether the buttons go along. The same request is used for all three servers.
TEST(NotificationsTest, BodiesAndActionsFollowTheServersCapabilities) {
    struct Case {
        std::vector<std::string> capabilities;
        std::string body;
        std::vector<std::string> actions;
    };
    // The two actions as they travel, key and label in turn.
    const std::vector<std::string> both = {"default", "Open", "allow", "Allow"};
    const Case cases[] = {
        {{"body", "body-markup", "actions"}, "/tmp/a&lt;b&gt;&amp;.txt | x", both},
        {{"body", "actions"}, "/tmp/a<b>&.txt | x", both},
        {{"body"}, "/tmp/a<b>&.txt | x", {}},
    };
    for (const Case& one : cases) {
        // Each case has a bus of its own, declared first so that it is destroyed after the server
        // and client connected to it.
        PrivateSessionBus bus;
        TestNotificationServer server(bus.Address(), one.capabilities);
        Notifications client(bus.Address(), "Corvane Antivirus", "/icons/active.svg");
        EXPECT_TRUE(client.ServerPresent());
        EXPECT_EQ(client.GetCapabilities(), one.capabilities);
        const std::uint32_t id = client.Notify(Request("THREAT QUARANTINED!", "/tmp/a<b>&.txt | x"));
        const std::vector<RecordedNotification> seen = server.Notifications();
        // An assertion rather than an expectation, because the lines below index the first
        // element.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].id, id);
        EXPECT_EQ(seen[0].appName, "Corvane Antivirus");
        EXPECT_EQ(seen[0].appIcon, "/icons/active.svg");
        EXPECT_EQ(seen[0].summary, "THREAT QUARANTINED!");
        EXPECT_EQ(seen[0].body, one.body);
        EXPECT_EQ(seen[0].actions, one.actions);
        EXPECT_EQ(seen[0].expireTimeout, 6000);
    }
}

// The byte FF cannot occur in UTF-8, so each one becomes U+FFFD, the bytes EF BF BD. The ".txt"
// after it survives because a full stop is no continuation byte.
TEST(NotificationsTest, TextsThatAreNotUtf8StillReachTheServer) {
    PrivateSessionBus bus;
    TestNotificationServer server(bus.Address(), {"body"});
    Notifications client(bus.Address(), "Corvane Antivirus", "");
    client.Notify(Request("caf\xFF", "/tmp/\xFF.txt"));
    const std::vector<RecordedNotification> seen = server.Notifications();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].summary, "caf\xEF\xBF\xBD");
    EXPECT_EQ(seen[0].body, "/tmp/\xEF\xBF\xBD.txt");
}

// Mixes signals that must be reported with ones that must not, and compares the whole list, so an
// extra line fails the test just as a missing one does.
TEST(NotificationsTest, OnlyTheClientsOwnIdsAreReportedAndItsOwnCloseIsNot) {
    PrivateSessionBus bus;
    TestNotificationServer server(bus.Address(), {"body", "actions"});
    // Before the clients: a client's bus thread may still be reporting while the test ends, until the client goes.
    Reports reports;
    Notifications client(bus.Address(), "Corvane Antivirus", "");
    Notifications other(bus.Address(), "Another program", "");
    reports.Attach(client);
    const std::uint32_t first = client.Notify(Request("one", ""));
    const std::uint32_t foreign = other.Notify(Request("two", ""));
    const std::uint32_t second = client.Notify(Request("three", ""));
    // Sent ahead of the client's own signals: if the id check let them through, their lines would
    // stand first in the list.
    server.Invoke(foreign, "allow");
    server.Expire(foreign);
    server.Invoke(first, "allow");
    server.Dismiss(first);
    // Closed by the client: the server's answering signal is the client's own doing.
    client.CloseNotification(second);
    ASSERT_TRUE(server.WaitForCloses(1));
    // The client dropped this id when it closed the notification, so a close signal for it must
    // add no line.
    server.Expire(second);
    // A closed notification's late action is no longer reported.
    server.Invoke(first, "allow");
    // Serves as an end marker: its close comes after the signals that must stay silent, so hearing
    // it means that their turn has passed.
    const std::uint32_t third = client.Notify(Request("four", ""));
    server.Expire(third);
    EXPECT_EQ(reports.WaitFor(3), (std::vector<std::string>{"action " + std::to_string(first) + " allow",
                                                            "closed " + std::to_string(first) + " 2",
                                                            "closed " + std::to_string(third) + " 1"}));
    // Nothing more happens within a while: the late action, were it reported, would follow the closes heard.
    std::this_thread::sleep_for(200ms);
    // With no time to wait this is a snapshot; asking for four lines and getting three shows that
    // none was added during the sleep.
    EXPECT_EQ(reports.WaitFor(4, 0ms).size(), 3u);
}

// The server returns the same id, so the client's set stays as it was. Two records are expected
// because the server's list has one for each Notify call, not one for each id.
TEST(NotificationsTest, AReplacementKeepsItsIdAndTheRequestNamesIt) {
    PrivateSessionBus bus;
    TestNotificationServer server(bus.Address(), {"body"});
    Notifications client(bus.Address(), "Corvane Antivirus", "");
    const std::uint32_t id = client.Notify(Request("one", ""));
    NotificationRequest again = Request("two", "");
    again.replacesId = id;
    EXPECT_EQ(client.Notify(again), id);
    const std::vector<RecordedNotification> seen = server.Notifications();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].replacesId, id);
    EXPECT_EQ(seen[1].summary, "two");
}

// Notify already fails at its capability query, the first call it makes to the server. The second
// ServerPresent must be false whether the client has noticed the end of the bus or its query
// fails, so the test need not wait in between.
TEST(NotificationsTest, WithoutAServerThereIsNoOwnerAndNotifyFails) {
    PrivateSessionBus bus;
    Notifications client(bus.Address(), "Corvane Antivirus", "", 2s);
    EXPECT_FALSE(client.ServerPresent());
    EXPECT_THROW(client.Notify(Request("one", "")), Platform::SessionBusError);
    bus.Stop();
    EXPECT_FALSE(client.ServerPresent());
}

}  // namespace
