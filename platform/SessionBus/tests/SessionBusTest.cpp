#include "PlatformSessionBus/SessionBus.h"

#include "CorvaneTestSupport/PrivateSessionBus.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

using CorvaneTestSupport::PrivateSessionBus;
using CorvaneTestSupport::ScopedEnvironment;
using Platform::SessionBus;
using Platform::SessionBusError;

namespace {

template <typename T>
T Within(std::future<T>& future) {
    if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
        throw std::runtime_error("no answer within 20 seconds");
    return future.get();
}

// An object "/test" with "Echo(s) -> s" and "Throw()" (which fails), served by whoever adds it.
int Echo(sd_bus_message* message, void*, sd_bus_error*) {
    const char* text = nullptr;
    const int result = sd_bus_message_read(message, "s", &text);
    if (result < 0) return result;
    return sd_bus_reply_method_return(message, "s", text);
}

const sd_bus_vtable echoTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Echo", "s", "s", Echo, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

// Calls Echo on the peer from the caller's bus thread; the answer's text, or the error's name.
std::string CallEcho(SessionBus& caller, const std::string& peer, const std::string& text) {
    auto answer = std::make_shared<std::promise<std::string>>();
    std::future<std::string> future = answer->get_future();
    caller.Post([peer, text, answer](sd_bus* bus) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        const int result =
            sd_bus_call_method(bus, peer.c_str(), "/test", "corvane.Test", "Echo", &error, &reply, "s", text.c_str());
        if (result < 0) {
            answer->set_value(error.name ? error.name : "failed");
        } else {
            const char* echoed = nullptr;
            sd_bus_message_read(reply, "s", &echoed);
            answer->set_value(echoed ? echoed : "");
        }
        sd_bus_message_unref(reply);
        sd_bus_error_free(&error);
    });
    return Within(future);
}

}  // namespace

TEST(SessionBusAddress, SessionVariableFirstThenRuntimeFolderElseNothing) {
    struct Case {
        std::optional<std::string> session;
        std::optional<std::string> runtime;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"unix:path=/run/a", "/run/user/7", "unix:path=/run/a"},
        {std::nullopt, "/run/user/7", "unix:path=/run/user/7/bus"},
        {"", "/run/user/7", "unix:path=/run/user/7/bus"},
        {std::nullopt, std::nullopt, std::nullopt},
        {std::nullopt, "", std::nullopt},
    };
    for (const Case& c : cases) {
        ScopedEnvironment session("DBUS_SESSION_BUS_ADDRESS", c.session);
        ScopedEnvironment runtime("XDG_RUNTIME_DIR", c.runtime);
        EXPECT_EQ(SessionBus::Address(), c.expected) << c.session.value_or("(unset)");
    }
}

TEST(SessionBusText, BrokenSequencesBecomeOneReplacementEach) {
    const std::string replacement = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"a\xFF" "b", "a" + replacement + "b"},
        {std::string("a\0b", 3), "a" + replacement + "b"},
        {"\xC0\xAF", replacement},                    // overlong "/"
        {"\xED\xA0\x80", replacement},                // a surrogate
        {"\xF4\x90\x80\x80", replacement},            // above U+10FFFF
        {"end\xE2\x82", "end" + replacement},         // cut short
        {"\x80\x80x", replacement + "x"},             // stray continuation bytes
        {"\xC3" "A", replacement + "A"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(SessionBus::ValidUtf8(input), expected);
}

TEST(SessionBusConnection, NoBusAtTheAddressIsAnErrorOfTheConstructor) {
    CorvaneTestSupport::TemporaryFolder folder;
    EXPECT_THROW(SessionBus{"unix:path=" + (folder.Path() / "nothing").string()}, SessionBusError);
    // The test main points every test at a dead socket, never at the user's bus.
    ASSERT_TRUE(SessionBus::Address());
    EXPECT_THROW(SessionBus{*SessionBus::Address()}, SessionBusError);
}

// A socket that takes connections and never answers (a hung bus) costs the owner the time-out, not sd-bus's own
// minute and a half.
TEST(SessionBusConnection, ABusThatNeverAnswersIsAnErrorWithinTheTimeOut) {
    CorvaneTestSupport::TemporaryFolder folder;
    const std::string path = (folder.Path() / "mute").string();
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(SessionBus("unix:path=" + path, std::chrono::milliseconds(500)), SessionBusError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    ::close(listener);
}

TEST(SessionBusConnection, PostedWorkRunsOnTheBusThreadInOrderFromAnyThread) {
    PrivateSessionBus privateBus;
    SessionBus server(privateBus.Address());
    SessionBus client(privateBus.Address());
    std::thread::id serverThread;
    std::promise<void> served;
    server.Start([&](sd_bus* bus) {
        serverThread = std::this_thread::get_id();
        ASSERT_GE(sd_bus_add_object_vtable(bus, nullptr, "/test", "corvane.Test", echoTable, nullptr), 0);
        served.set_value();
    });
    client.Start();
    served.get_future().wait();
    EXPECT_NE(serverThread, std::this_thread::get_id());
    EXPECT_EQ(CallEcho(client, server.UniqueName(), "hello"), "hello");

    // Four threads post at once: each one's work runs in its order, all on the one bus thread.
    std::mutex mutex;
    std::vector<std::vector<int>> seen(4);
    std::atomic<int> offThread{0};
    std::vector<std::thread> posters;
    for (int poster = 0; poster < 4; ++poster) {
        posters.emplace_back([&, poster] {
            for (int i = 0; i < 500; ++i)
                ASSERT_TRUE(server.Post([&, poster, i](sd_bus*) {
                    if (std::this_thread::get_id() != serverThread) ++offThread;
                    std::lock_guard<std::mutex> lock(mutex);
                    seen[poster].push_back(i);
                }));
        });
    }
    for (std::thread& poster : posters) poster.join();
    std::promise<void> drained;
    server.Post([&](sd_bus*) { drained.set_value(); });
    drained.get_future().wait();
    EXPECT_EQ(offThread, 0);
    for (const std::vector<int>& one : seen) {
        ASSERT_EQ(one.size(), 500u);
        for (int i = 0; i < 500; ++i) ASSERT_EQ(one[i], i);
    }

    server.Stop();
    EXPECT_TRUE(server.Ended());
    EXPECT_FALSE(server.Post([](sd_bus*) {}));
    server.Stop();
}

TEST(SessionBusConnection, FailingWorkIsReportedAndTheThreadServesOn) {
    PrivateSessionBus privateBus;
    SessionBus bus(privateBus.Address());
    std::mutex mutex;
    std::vector<std::string> errors;
    bus.SetErrorHandler([&](const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        errors.push_back(text);
    });
    bus.Start();
    bus.Post([](sd_bus*) { throw std::runtime_error("broken work"); });
    std::promise<void> after;
    bus.Post([&](sd_bus*) { after.set_value(); });
    after.get_future().wait();
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("broken work"), std::string::npos);
}

TEST(SessionBusConnection, TheThreadEndsWhenTheBusGoesAway) {
    PrivateSessionBus privateBus;
    SessionBus bus(privateBus.Address());
    std::promise<void> closed;
    bus.Start({}, [&] { closed.set_value(); });
    privateBus.Stop();
    std::future<void> future = closed.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    bus.Wait();
    EXPECT_TRUE(bus.Ended());
    EXPECT_FALSE(bus.Post([](sd_bus*) {}));
}

// An owner released by its own bus thread's work (the last holder of a program's state was that work) must not
// wait for itself.
TEST(SessionBusConnection, AnOwnerReleasedOnItsBusThreadEndsIt) {
    PrivateSessionBus privateBus;
    auto bus = std::make_shared<SessionBus>(privateBus.Address());
    bus->Start();
    std::promise<void> released;
    std::future<void> done = released.get_future();
    std::weak_ptr<SessionBus> weak = bus;
    // The gate holds the bus thread until the test let go, so the posted work holds the last reference.
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    bus->Post([open](sd_bus*) { open.wait(); });
    bus->Post([owner = bus, &released](sd_bus*) mutable {
        owner.reset();
        released.set_value();
    });
    bus.reset();
    gate.set_value();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    CorvaneTestSupport::PollUntil([&] { return weak.expired(); }, std::chrono::seconds(20));
    EXPECT_TRUE(weak.expired());
}

// Whether the user named reaches the bus: a child process as that user connects (root only).
bool ReachesAs(const passwd& user, const std::string& address) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(user.pw_gid) != 0 || ::setuid(user.pw_uid) != 0) ::_exit(100);
        try {
            SessionBus bus(address, std::chrono::seconds(5));
            ::_exit(0);
        } catch (...) {
            ::_exit(1);
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 100);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A private bus admits its own user only, unless the test names another (a session of an unprivileged user that
// a service as root serves).
TEST(PrivateSessionBusAccess, OnlyTheNamedUsersBesideItsOwnGetIn) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const passwd user = *nobody;
    {
        PrivateSessionBus closed;
        // The socket is within reach, so what refuses the user is the bus itself.
        ASSERT_EQ(::chmod(closed.Socket().parent_path().c_str(), 0755), 0);
        ASSERT_EQ(::chmod(closed.Socket().c_str(), 0777), 0);
        EXPECT_FALSE(ReachesAs(user, closed.Address()));
    }
    PrivateSessionBus open({"nobody"});
    EXPECT_TRUE(ReachesAs(user, open.Address()));
}

TEST(SessionBusConnection, StoppedBeforeStartEndsWithoutAThread) {
    PrivateSessionBus privateBus;
    SessionBus bus(privateBus.Address());
    bus.Stop();
    bus.Wait();
    EXPECT_FALSE(bus.Post([](sd_bus*) {}));
}

// Whatever bytes a page or a translation holds, the replaced text is a string the bus carries unchanged.
TEST(SessionBusText, FuzzedBytesAreAlwaysCarriedByTheBus) {
    PrivateSessionBus privateBus;
    SessionBus server(privateBus.Address());
    SessionBus client(privateBus.Address());
    std::promise<void> served;
    server.Start([&](sd_bus* bus) {
        sd_bus_add_object_vtable(bus, nullptr, "/test", "corvane.Test", echoTable, nullptr);
        served.set_value();
    });
    client.Start();
    served.get_future().wait();
    std::mt19937 random(69);
    const std::string alphabet = "a\x80\xBF\xC0\xC2\xDF\xE0\xED\xEF\xF0\xF4\xF5\xFF";
    for (int round = 0; round < 300; ++round) {
        std::string bytes(random() % 24, '\0');
        for (char& c : bytes)
            c = random() % 2 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
        const std::string valid = SessionBus::ValidUtf8(bytes);
        EXPECT_EQ(SessionBus::ValidUtf8(valid), valid);
        ASSERT_EQ(CallEcho(client, server.UniqueName(), valid), valid);
    }
}
