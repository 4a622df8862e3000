// What one user can make a server hold: connections, descriptors, memory for frames not yet whole, and time. Each
// limit is set small enough to reach; the users other than root and the process's own are played by made-up uids
// where the limit's class is tested alone.

#include "ConnectionLimiter.h"
#include "FrameMemory.h"
#include "Logger/ILogger.h"
#include "Logger/LoggerHolder.h"
#include "RCF/ClientStub.h"
#include "RCF/Exception.h"
#include "RcfTestSupport.h"

#include <gmock/gmock.h>
#include <boost/make_shared.hpp>

#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <thread>

namespace RcfTest {
namespace {

using ::testing::HasSubstr;

constexpr std::uint32_t OwnUser = 900;
constexpr std::uint32_t Root = 0;

TEST(ConnectionLimiter, OtherUsersTogetherLeaveTheReserveToRootAndTheOwnUser) {
    RCF::Detail::ConnectionLimiter limiter(OwnUser);
    limiter.SetLimitPerUser(3);
    limiter.SetDescriptorLimit(10);
    limiter.SetReserve(4);  // the others together hold at most 6

    std::vector<std::shared_ptr<void>> held;
    std::string refusal;
    auto take = [&](std::uint32_t uid) {
        refusal.clear();
        std::shared_ptr<void> token = limiter.TryAcquire(uid, refusal);
        if (token) held.push_back(token);
        return token != nullptr;
    };
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(take(1000));
    EXPECT_FALSE(take(1000)) << "over the per-user limit";
    EXPECT_THAT(refusal, HasSubstr("user 1000 already holds 3"));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(take(1001));
    EXPECT_FALSE(take(1002)) << "the others hold the descriptor limit minus the reserve";
    EXPECT_THAT(refusal, HasSubstr("4 descriptors kept"));
    for (const std::uint32_t privileged : {Root, OwnUser}) {
        SCOPED_TRACE(privileged);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(take(privileged)) << "the reserve is theirs";
        EXPECT_FALSE(take(privileged)) << "the per-user limit holds for them too";
    }

    held.erase(held.begin());  // one of user 1000's places
    EXPECT_TRUE(take(1002));
    EXPECT_FALSE(take(1003));
    held.clear();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(take(1003)) << "every place was given back";
}

TEST(FrameMemory, EachUserAndTheOthersTogetherAreBoundedAndGiveBackWhatTheyHeld) {
    RCF::Detail::FrameMemory memory(OwnUser);
    memory.SetLimits(100, 150);
    std::string refusal;

    auto first = memory.OpenAccount(1000);
    EXPECT_TRUE(first->Take(60, refusal));
    auto second = memory.OpenAccount(1000);
    EXPECT_TRUE(second->Take(40, refusal));
    EXPECT_FALSE(second->Take(1, refusal)) << "user 1000 holds its 100";
    EXPECT_THAT(refusal, HasSubstr("user 1000 holds 100"));

    auto other = memory.OpenAccount(1001);
    EXPECT_TRUE(other->Take(50, refusal));
    EXPECT_FALSE(other->Take(1, refusal)) << "the others together hold 150";
    EXPECT_THAT(refusal, HasSubstr("limit of 150"));
    for (const std::uint32_t privileged : {Root, OwnUser}) {
        SCOPED_TRACE(privileged);
        auto account = memory.OpenAccount(privileged);
        EXPECT_TRUE(account->Take(100, refusal)) << "root and the own user are bounded by the per-user limit only";
        EXPECT_FALSE(account->Take(1, refusal));
    }
    EXPECT_EQ(memory.Held(Root), 0u) << "a destroyed account gave its bytes back";

    second->Give(40);
    first.reset();
    EXPECT_EQ(memory.Held(1000), 0u);
    EXPECT_TRUE(other->Take(50, refusal));
    auto third = memory.OpenAccount(1002);
    EXPECT_TRUE(third->Take(50, refusal));
    EXPECT_FALSE(third->Take(1, refusal)) << "the others together hold 150 again";
}

// A server whose limits are small; the tests' own user stands for any user under the per-user limits.
class ServerLimits : public ServerFixture {
  protected:
    ServerLimits()
        : callTimeout_(RCF::getDefaultRemoteCallTimeoutMs()),
          connections_(RCF::getConnectionLimitPerUser()),
          perUser_(RCF::getUnfinishedFrameLimitPerUser()),
          total_(RCF::getUnfinishedFrameLimitTotal()) {
        Logger::LoggerHolder::Instance().Set(logger_);
    }
    ~ServerLimits() override {
        Logger::LoggerHolder::Instance().Set(boost::shared_ptr<Logger::ILogger>());
        RCF::setDefaultRemoteCallTimeoutMs(callTimeout_);
        RCF::setConnectionLimitPerUser(connections_);
        RCF::setUnfinishedFrameLimits(perUser_, total_);
    }

    // Sends what it can: a server that closed the connection makes the rest fail.
    static void SendSome(RawClient& raw, const std::string& bytes) {
        try {
            raw.Send(bytes);
        } catch (const std::runtime_error&) {
        }
    }

    static Reply ConnectionError(RawClient& raw) {
        const std::optional<std::string> body = raw.ReadFrame();
        if (!body) return Reply{};
        Reply reply = ParseReply(*body);
        EXPECT_EQ(reply.requestId, 0u) << "an error about the connection";
        EXPECT_FALSE(raw.ReadFrame()) << "the server closed the connection";
        return reply;
    }

    void ExpectPing(RawClient& raw) {
        raw.Send(Request(3, 5, "ITest", 0));
        const std::optional<std::string> body = raw.ReadFrame();
        ASSERT_TRUE(body);
        EXPECT_EQ(ParseReply(*body).status, 0);
    }

    std::size_t Held() const { return RCF::Detail::FrameMemory::Instance().Held(::geteuid()); }

    boost::shared_ptr<RecordingLogger> logger_ = boost::make_shared<RecordingLogger>();

  private:
    unsigned callTimeout_;
    std::size_t connections_;
    std::size_t perUser_;
    std::size_t total_;
};

TEST_F(ServerLimits, AFrameMustArriveWholeWithinTheCallTimeOutOfItsFirstByte) {
    RCF::setDefaultRemoteCallTimeoutMs(300);
    RawClient idle(SocketPath(pipeName));

    {
        SCOPED_TRACE("a half frame that stops");
        RawClient raw(SocketPath(pipeName));
        const auto start = std::chrono::steady_clock::now();
        raw.Send(Encode(std::uint32_t{100}) + "0123456789");
        const Reply reply = ConnectionError(raw);
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
        EXPECT_EQ(reply.errorId, RCF::RcfError_Deserialization);
        EXPECT_THAT(reply.errorString, HasSubstr("did not arrive whole within 300 ms"));
    }
    {
        SCOPED_TRACE("a frame that trickles in, a byte every 50 ms");
        RawClient raw(SocketPath(pipeName));
        const std::string frame = Request(1, 1, "ITest", 1, Encode(std::int32_t{1}, std::int32_t{2}));
        try {
            for (const char byte : frame) {
                raw.Send(std::string(1, byte));
                // The trickle the case sets up: a byte every 50 ms.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(ConnectionError(raw).errorId, RCF::RcfError_Deserialization);
    }
    {
        SCOPED_TRACE("a frame in two parts within the time");
        RawClient raw(SocketPath(pipeName));
        const std::string frame = Request(3, 7, "ITest", 0);
        raw.Send(frame.substr(0, 6));
        // A frame's second part sent late, within the time a frame has: the time is what the case sets up.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        raw.Send(frame.substr(6));
        const std::optional<std::string> body = raw.ReadFrame();
        ASSERT_TRUE(body);
        EXPECT_EQ(ParseReply(*body).requestId, 7u);
    }
    // The time between frames is the client's.
    ExpectPing(idle);
    const std::vector<std::wstring> lines = logger_->Lines();
    ASSERT_EQ(lines.size(), 1u) << "one line a minute for the user";
    EXPECT_THAT(lines[0], HasSubstr(L"did not arrive whole"));
}

TEST_F(ServerLimits, HalfFramesOfAUserHoldNoMoreThanItsLimitAndTheUserStillCalls) {
    // Buffers grow by doubling from 16 KiB: a frame's first 200 KiB take 240 KiB beyond the first room, and a
    // second such frame can have 16 KiB more before it passes the limit.
    RCF::setUnfinishedFrameLimits(256 * 1024, 1024 * 1024);
    const std::string halfFrame = Encode(std::uint32_t{1024 * 1024}) + std::string(200 * 1024, 'x');

    auto first = std::make_unique<RawClient>(SocketPath(pipeName));
    first->Send(halfFrame);
    ASSERT_TRUE(WaitUntil([&] { return Held() == 240 * 1024; })) << Held();

    RawClient second(SocketPath(pipeName));
    SendSome(second, halfFrame);
    const Reply refused = ConnectionError(second);
    EXPECT_EQ(refused.errorId, RCF::RcfError_ConnectionLimit);
    EXPECT_THAT(refused.errorString, HasSubstr("frames and calls under way"));
    EXPECT_TRUE(WaitUntil([&] { return Held() == 240 * 1024; })) << "the refused connection gave its bytes back";

    {
        SCOPED_TRACE("small frames need no more than the room every connection has");
        RcfClient<ITest> client = NewClient();
        EXPECT_EQ(client.Add(2, 3), 5);
    }

    first.reset();
    ASSERT_TRUE(WaitUntil([&] { return Held() == 0; })) << Held();
    RcfClient<ITest> client = NewClient();
    // Larger than the first room, and with its decoded text and reply still within the user's limit.
    const std::wstring large(20 * 1024, L'a');
    EXPECT_EQ(client.Echo(large), large);
    EXPECT_TRUE(WaitUntil([&] { return Held() == 0; })) << "a buffer is given back once its frame was served";

    const std::vector<std::wstring> lines = logger_->Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], HasSubstr(L"refused a connection of user " + std::to_wstring(::geteuid())));
}

TEST_F(ServerLimits, RefusedConnectionsAreLoggedOnceAMinutePerUser) {
    RCF::setConnectionLimitPerUser(1);
    RcfClient<ITest> holder = NewClient();
    holder.getClientStub().ping();
    for (int i = 0; i < 5; ++i) {
        RcfClient<ITest> refused = NewClient();
        EXPECT_THROW(refused.getClientStub().ping(), RCF::Exception);
    }
    const std::vector<std::wstring> lines = logger_->Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], HasSubstr(L"already holds 1 connections"));
}

// The users other than root and the service's own: played by nobody in a child process, for tests that need a
// real peer of another user. Skips when the tests cannot run as root or there is no such user.
#define REQUIRE_NOBODY(uid, gid)                                                   \
    if (::geteuid() != 0) GTEST_SKIP() << "only root can connect as another user"; \
    const struct passwd* nobodyEntry = ::getpwnam("nobody");                       \
    if (!nobodyEntry) GTEST_SKIP() << "no user nobody";                            \
    const uid_t uid = nobodyEntry->pw_uid;                                         \
    const gid_t gid = nobodyEntry->pw_gid

// A child process that runs `work` as another user. `work` calls `hold` where the parent is to act while the child
// keeps what it holds; the parent waits for that point with Held and lets the child go on with Finish, which gives
// the child's exit code (what `work` returned; 10 when the user could not be taken, 11 when `work` threw).
class ChildAsUser {
  public:
    ChildAsUser(uid_t uid, gid_t gid, const std::function<int(const std::function<void()>& hold)>& work) {
        if (::pipe(held_) != 0 || ::pipe(release_) != 0) return;
        pid_ = ::fork();
        if (pid_ != 0) {
            ::close(held_[1]);
            ::close(release_[0]);
            return;
        }
        ::close(held_[0]);
        ::close(release_[1]);
        const gid_t groups[] = {gid};
        if (::setgroups(1, groups) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(10);
        int code = 11;
        try {
            code = work([this] {
                const char done = 1;
                (void)!::write(held_[1], &done, 1);
                char byte;
                (void)!::read(release_[0], &byte, 1);
            });
        } catch (...) {
        }
        ::_exit(code);
    }
    ~ChildAsUser() { Finish(); }

    // False when the child ended before it held.
    bool Held() {
        char byte = 0;
        return pid_ > 0 && ::read(held_[0], &byte, 1) == 1;
    }
    int Finish() {
        if (pid_ <= 0) return -1;
        ::close(held_[0]);
        ::close(release_[1]);
        int status = 0;
        const bool ended = ::waitpid(pid_, &status, 0) == pid_;
        pid_ = 0;
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    int held_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    pid_t pid_ = 0;
};

TEST_F(ServerLimits, AnotherUsersConnectionsLeaveTheReserveToRoot) {
    REQUIRE_NOBODY(uid, gid);
    // Users other than root and this process's own may hold two connections together, whatever their own limit.
    RCF::setDescriptorLimitForTesting(RCF::getDescriptorReserve() + 2);
    struct Restore {
        ~Restore() { RCF::setDescriptorLimitForTesting(0); }
    } restore;

    const std::string path = SocketPath(pipeName);
    const std::string ping = Request(3, 1, "ITest", 0);
    // Exit code: the number of connections served, plus 4 when the third was refused for the limit.
    ChildAsUser child(uid, gid, [&](const std::function<void()>& hold) {
        int code = 0;
        std::vector<std::unique_ptr<RawClient>> connections;
        for (int i = 0; i < 3; ++i) {
            connections.push_back(std::make_unique<RawClient>(path));
            SendSome(*connections.back(), ping);
            const std::optional<std::string> body = connections.back()->ReadFrame();
            if (!body) continue;
            const Reply reply = ParseReply(*body);
            if (reply.status == 0) ++code;
            if (reply.errorId == RCF::RcfError_ConnectionLimit) code += 4;
        }
        hold();  // with its connections until the parent has connected
        return code;
    });
    ASSERT_TRUE(child.Held()) << "the child ended early";
    {
        SCOPED_TRACE("root while the others hold all they may");
        RcfClient<ITest> client = NewClient();
        EXPECT_EQ(client.Add(1, 2), 3);
    }
    EXPECT_EQ(child.Finish(), 2 + 4) << "two connections served, the third refused";
}

TEST_F(ServerLimits, ACallThatDecodesPastItsUsersRoomIsRefusedWhileRootIsServed) {
    REQUIRE_NOBODY(uid, gid);
    // 2 MiB for each user and for the others together. A text of 400,000 characters comes in a frame of 400 KB
    // (384 KiB beyond the first room) and decodes to 400 KB of UTF-8 and 1.6 MB of wide characters: past the room.
    RCF::setUnfinishedFrameLimits(2 * 1024 * 1024, 2 * 1024 * 1024);
    const std::wstring text(400000, L'n');

    // Exit code: 1 when the call got the oversized-frame error for its own request, plus 2 when the same connection
    // serves a small call afterwards.
    const std::string path = SocketPath(pipeName);
    ChildAsUser child(uid, gid, [&](const std::function<void()>& hold) {
        int code = 0;
        RawClient raw(path);
        raw.Send(Request(1, 9, "ITest", 2, Encode(text)));
        const std::optional<std::string> refused = raw.ReadFrame();
        if (refused) {
            const Reply reply = ParseReply(*refused);
            if (reply.requestId == 9 && reply.errorId == RCF::RcfError_MessageTooLong &&
                reply.errorString.find("room") != std::string::npos)
                code += 1;
        }
        hold();  // keeps its connection while root calls
        raw.Send(Request(1, 10, "ITest", 1, Encode(std::int32_t{2}, std::int32_t{3})));
        const std::optional<std::string> served = raw.ReadFrame();
        if (served && ParseReply(*served).status == 0) code += 2;
        return code;
    });
    ASSERT_TRUE(child.Held()) << "the child ended early";
    const auto heldBy = [](std::uint32_t user) { return RCF::Detail::FrameMemory::Instance().Held(user); };
    EXPECT_TRUE(WaitUntil([&] { return heldBy(uid) == 0; })) << "the refused call gave back " << heldBy(uid);
    {
        SCOPED_TRACE("root on another connection");
        RcfClient<ITest> client = NewClient();
        const std::wstring smaller(100000, L'r');
        EXPECT_EQ(client.Echo(smaller), smaller);
        EXPECT_EQ(client.Add(1, 2), 3);
    }
    EXPECT_TRUE(WaitUntil([&] { return heldBy(Root) == 0; })) << heldBy(Root);
    EXPECT_EQ(child.Finish(), 1 + 2);
    EXPECT_TRUE(WaitUntil([&] { return heldBy(uid) == 0; })) << heldBy(uid);
}

TEST(CallMemory, DecodedValuesAreChargedBeforeTheyAreMadeAndGivenBackWhenTheCallEnds) {
    RCF::Detail::FrameMemory memory(OwnUser);
    memory.SetLimits(1024 * 1024, 1024 * 1024);
    const std::wstring text(200 * 1024, L'x');  // 200 KiB of UTF-8, 800 KiB of wide characters
    std::string bytes;
    SF::Archive out(bytes);
    out& text;

    auto account = memory.OpenAccount(1000);
    {
        RCF::Detail::CallMemory call(account.get());
        SF::Archive in(bytes.data(), bytes.size());
        in.SetBudget(&call);
        std::wstring decoded;
        in& decoded;
        EXPECT_EQ(decoded, text);
        EXPECT_GE(memory.Held(1000), 1000u * 1024u);
    }
    EXPECT_EQ(memory.Held(1000), 0u);

    std::string refusal;
    ASSERT_TRUE(account->Take(200 * 1024, refusal)) << "a frame under way";
    {
        RCF::Detail::CallMemory call(account.get());
        SF::Archive in(bytes.data(), bytes.size());
        in.SetBudget(&call);
        std::wstring decoded;
        try {
            in& decoded;
            ADD_FAILURE() << "decoded past the room";
        } catch (const RCF::Exception& e) {
            EXPECT_EQ(e.getErrorId(), RCF::RcfError_MessageTooLong);
            EXPECT_THAT(e.getErrorString(), HasSubstr("more than its user's room"));
        }
        EXPECT_TRUE(decoded.empty()) << "refused before the memory was taken";
    }
    EXPECT_EQ(memory.Held(1000), 200u * 1024u) << "only the frame is still held";

    {
        SCOPED_TRACE("lists and maps: each element counts, whatever the wire took");
        std::vector<std::vector<std::int32_t>> lists(20000, std::vector<std::int32_t>{});
        std::map<std::int32_t, bool> flags;
        for (std::int32_t i = 0; i < 20000; ++i) flags[i] = true;
        std::string encoded;
        SF::Archive writer(encoded);
        writer& lists& flags;
        RCF::Detail::FrameMemory small(OwnUser);
        small.SetLimits(encoded.size() * 4, encoded.size() * 4);
        auto smallAccount = small.OpenAccount(1000);
        RCF::Detail::CallMemory call(smallAccount.get());
        SF::Archive in(encoded.data(), encoded.size());
        in.SetBudget(&call);
        std::vector<std::vector<std::int32_t>> listsRead;
        std::map<std::int32_t, bool> flagsRead;
        EXPECT_THROW(in & listsRead & flagsRead, RCF::Exception)
            << encoded.size() << " bytes on the wire decode to much more";
    }
}

}  // namespace
}  // namespace RcfTest
