// Calls through client objects: results, in/out arguments, one-way calls, errors, connections and sessions.

#include "Connection.h"
#include "RCF/Exception.h"
#include "RCF/ScriptedServant.h"
#include "RcfTestSupport.h"

#include <gmock/gmock.h>

#include <stdexcept>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace RcfTest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The fixture provides the running server, its service, the pipe name and NewClient, which the
// tests below use.
class Calls : public ServerFixture {};

// Hands back the caught exception so the test can check its fields. An exception of an unrelated
// type passes through and fails the test; a call that succeeds is reported as a failure, and the
// placeholder with id 0 lets the test go on.
template <class F>
RCF::RemoteException ExpectRemoteError(F&& call) {
    try {
        call();
    } catch (const RCF::RemoteException& e) {
        return e;
    }
    ADD_FAILURE() << "the call succeeded";
    return RCF::RemoteException(0, "");
}

// The counterpart for errors that arise in the client itself, such as a failed connect or a
// timeout, where no servant has answered.
template <class F>
RCF::Exception ExpectError(F&& call) {
    try {
        call();
    } catch (const RCF::Exception& e) {
        return e;
    }
    ADD_FAILURE() << "the call succeeded";
    return RCF::Exception(0, "");
}

TEST_F(Calls, ResultsAndArgumentsTravelBothWays) {
    RcfClient<ITest> client = NewClient();
    EXPECT_EQ(client.Add(40, 2), 42);
    // Mixes a two-byte UTF-8 character, one outside the 16-bit range and a lone surrogate standing
    // for the raw byte 0xFF, so a lossy conversion in either direction would show.
    const std::wstring text = L"x\u00e9\U0001F600" + std::wstring(1, static_cast<wchar_t>(0xDCFF));
    EXPECT_EQ(client.Echo(text), text);
    // The arguments are chosen to reveal a wrong width or sign: 65535 fills 16 unsigned bits, and
    // 1 << 40 is 1099511627776, which 32 bits cannot hold.
    EXPECT_EQ(client.Join8(true, -3, 65535, -7, 1ull << 40, 2.5, "narrow", static_cast<Status::Enum>(9)),
              "1|-3|65535|-7|1099511627776|2.50|narrow|9");

    // Setter and getter share a name; their ids tell them apart.
    client.Label(L"first");
    EXPECT_EQ(client.Label(), L"first");
}

TEST_F(Calls, ReferenceArgumentsAreSentAndWrittenBack) {
    RcfClient<ITest> client = NewClient();

    // The stale element must vanish: the reply replaces the list. Asking for 2 items from 3 on
    // gives items 3 and 4, so items[1] is number 4.
    std::vector<Item> items{{L"stale", 1, Status::Idle, 0}};
    client.QueryItems(3, 2, items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1], (Item{L"/scan/\u00e9t\u00e9/4", 4, Status::Busy, 2.0}));

    // The servant sees the caller's value: it appends to it.
    Item item{L"/base", 0, Status::Idle, 0};
    EXPECT_TRUE(client.QueryItem(7, item));
    EXPECT_EQ(item.path, L"/base/7");
    EXPECT_EQ(item.size, 7u);

    // An overload told apart by the type of its out-argument.
    std::wstring text = L"abc";
    EXPECT_TRUE(client.QueryItem(5, text));
    EXPECT_EQ(text, L"abc+5");

    // False is an ordinary result here, not an error, and the caller's path must survive it.
    Item untouched{L"kept", 1, Status::Idle, 0};
    EXPECT_FALSE(client.QueryItem(-1, untouched));
    EXPECT_EQ(untouched.path, L"kept");
}

TEST_F(Calls, OneWayCallsRunInOrderBeforeLaterCalls) {
    RcfClient<ITest> client = NewClient();
    std::vector<std::int32_t> sent;
    for (std::int32_t i = 0; i < 500; ++i) {
        client.Record(RCF::Oneway, i);
        sent.push_back(i);
    }
    // One connection runs its requests one at a time in arrival order: a two-way call after them sees them all.
    EXPECT_EQ(client.Recorded(), sent);

    // This changes the default for calls that name no semantics themselves. Add then returns 0
    // instead of 2, as there is no reply to take a result from.
    client.getClientStub().setRemoteCallSemantics(RCF::Oneway);
    EXPECT_EQ(client.Add(1, 1), 0) << "a one-way call returns a default result";
    client.getClientStub().setRemoteCallSemantics(RCF::Twoway);
    // Back in two-way mode the call must get its own answer, undisturbed by the one-way call
    // before it.
    EXPECT_EQ(client.Add(1, 1), 2);
}

TEST_F(Calls, ServantErrorsComeBackAsRemoteExceptions) {
    RcfClient<ITest> client = NewClient();
    // Throw(0) arrives under the general user-exception id with the servant's text, while Throw(1)
    // keeps its specific id, subsystem error and text.
    RCF::RemoteException error = ExpectRemoteError([&] { client.Throw(0); });
    EXPECT_EQ(error.getErrorId(), RCF::RcfError_UserException);
    EXPECT_EQ(error.getErrorString(), "the servant failed");

    error = ExpectRemoteError([&] { client.Throw(1); });
    EXPECT_EQ(error.getErrorId(), RCF::RcfError_AccessDenied);
    EXPECT_EQ(error.getSubSystemError(), 5);
    EXPECT_EQ(error.getErrorString(), "denied");

    EXPECT_EQ(client.Add(1, 2), 3) << "the connection serves on after an error";
}

// A reply the servant made longer than a frame may be is never sent cut short, nor does it end the connection: the
// caller gets error 4 naming the method, and its next call is served on the same connection.
TEST_F(Calls, AReplyLongerThanAFrameIsAnsweredWithError4AndTheConnectionServesOn) {
    RcfClient<ITest> client = NewClient();
    // Two calls on one connection must give the same number, or the comparison after the failed
    // call would prove nothing.
    EXPECT_EQ(client.ConnectionNumber(), client.ConnectionNumber());
    const std::uint32_t connection = client.ConnectionNumber();
    std::vector<Item> items;
    // Some 40 bytes an item: 17 MiB of them.
    const RCF::RemoteException error = ExpectRemoteError([&] { client.QueryItems(0, 450000, items); });
    EXPECT_EQ(error.getErrorId(), RCF::RcfError_Serialization);
    EXPECT_THAT(error.getErrorString(), HasSubstr("longer than 16 MiB"));
    EXPECT_TRUE(items.empty()) << "the out-argument keeps the caller's value";
    EXPECT_EQ(client.ConnectionNumber(), connection);
    client.QueryItems(0, 10000, items);
    EXPECT_EQ(items.size(), 10000u);
}

TEST_F(Calls, UnknownMethodIdFailsWithError37CarryingTheId) {
    // This client's interface declares a method that the bound ITest lacks. Add works before and
    // after, so only the one call fails, not the connection.
    RcfClient<ITestNewer> newer{RCF::Win32NamedPipeEndpoint(pipeName)};
    EXPECT_EQ(newer.Add(2, 3), 5);
    const RCF::RemoteException error = ExpectRemoteError([&] { newer.Missing(); });
    EXPECT_EQ(error.getErrorId(), RCF::RcfError_UnknownFunction);
    // The number is checked besides the constant so that a change of the constant's value, which
    // peers see, does not go unnoticed.
    EXPECT_EQ(error.getErrorId(), 37);
    EXPECT_THAT(error.getErrorString(), HasSubstr("150"));
    EXPECT_EQ(newer.Add(2, 3), 5);
}

TEST_F(Calls, CallerCredentialsAndSessionObjectsBelongToTheConnection) {
    RcfClient<ITest> first = NewClient();
    RcfClient<ITest> second = NewClient();
    const PeerInfo peer = first.Peer();
    // Client and server run in the same process, so the peer's ids are the test's own.
    EXPECT_EQ(peer.pid, ::getpid());
    EXPECT_EQ(peer.uid, ::getuid());
    EXPECT_EQ(peer.gid, ::getgid());

    const std::uint32_t firstNumber = first.ConnectionNumber();
    const std::uint32_t secondNumber = second.ConnectionNumber();
    EXPECT_NE(firstNumber, secondNumber);
    EXPECT_EQ(first.ConnectionNumber(), firstNumber) << "the session object lives with the connection";

    // The next call reconnects by itself. Its number differs because the session objects of the
    // old connection are not carried over.
    first.getClientStub().disconnect();
    EXPECT_NE(first.ConnectionNumber(), firstNumber) << "a new connection starts a new session";

    // The current session is a per-thread pointer, so calls served on other threads of this
    // process don't make one available here.
    EXPECT_THROW(RCF::getCurrentRcfSession(), RCF::Exception) << "no call runs on this thread";
}

TEST(PeerCredentials, CredentialsThatCannotBeReadNameNoOneAndNeverRoot) {
    // SO_PEERCRED fails on what is no socket: the peer is unknown, not uid 0.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const RCF::PeerCredentials unread = RCF::Detail::ReadPeerCredentials(ends[0]);
    ::close(ends[0]);
    ::close(ends[1]);
    EXPECT_FALSE(unread.known);
    EXPECT_EQ(unread.uid, RCF::PeerCredentials::NoOne);
    EXPECT_EQ(unread.gid, RCF::PeerCredentials::NoOne);
    EXPECT_EQ(unread.pid, 0);
    // A default object must already mean unknown: with uid 0 it would pass for root.
    EXPECT_FALSE(RCF::PeerCredentials().known);
    EXPECT_NE(RCF::PeerCredentials().uid, 0u);

    // Both ends of the pair belong to this process, so the peer read from one end is the test
    // itself.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    const RCF::PeerCredentials read = RCF::Detail::ReadPeerCredentials(ends[0]);
    ::close(ends[0]);
    ::close(ends[1]);
    EXPECT_TRUE(read.known);
    EXPECT_EQ(read.uid, ::getuid());
    EXPECT_EQ(read.pid, ::getpid());
}

TEST_F(Calls, MakingAStubDoesNotConnect) {
    const std::wstring laterPipe = NewPipeName();
    RcfClient<ITest> client{RCF::Win32NamedPipeEndpoint(laterPipe)};
    EXPECT_FALSE(client.getClientStub().isConnected());

    // No server yet: the first call is what tries to connect.
    const RCF::Exception error = ExpectError([&] { client.Add(1, 1); });
    EXPECT_EQ(error.getErrorId(), RCF::RcfError_ClientConnectFail);
    // The subsystem error is the errno of the connect: ENOENT, as no socket file exists at that
    // path yet.
    EXPECT_EQ(error.getSubSystemError(), ENOENT);

    // Declared before the server that is bound to it, so it is destroyed after the server.
    TestService laterService;
    RCF::RcfServer later{RCF::Win32NamedPipeEndpoint(laterPipe)};
    later.bind<ITest>(laterService);
    later.start();
    // Even with a server listening, a new stub stays unconnected until its first call or, as with
    // pinged below, a ping.
    RcfClient<ITest> lazy{RCF::Win32NamedPipeEndpoint(laterPipe)};
    EXPECT_FALSE(lazy.getClientStub().isConnected());
    EXPECT_EQ(lazy.Add(2, 2), 4);
    EXPECT_TRUE(lazy.getClientStub().isConnected());

    RcfClient<ITest> pinged{RCF::Win32NamedPipeEndpoint(laterPipe)};
    pinged.getClientStub().ping();
    EXPECT_TRUE(pinged.getClientStub().isConnected());
}

TEST_F(Calls, AStubReconnectsAfterTheServerRestarted) {
    RcfClient<ITest> client = NewClient();
    client.getClientStub().connect();
    EXPECT_EQ(client.Add(1, 1), 2);

    // Destroying the server ends the connection, and isConnected must notice this without a call
    // being made.
    server.reset();
    EXPECT_FALSE(client.getClientStub().isConnected());
    EXPECT_THROW(client.getClientStub().ping(), RCF::Exception) << "nobody listens";

    // The new server takes the same pipe name, and the interface has to be bound again. The old
    // stub then reaches it without an explicit connect.
    server = std::make_unique<RCF::RcfServer>(RCF::Win32NamedPipeEndpoint(pipeName));
    server->bind<ITest>(service);
    server->start();
    EXPECT_EQ(client.Add(2, 3), 5);
}

TEST_F(Calls, ATimedOutCallClosesItsConnection) {
    RcfClient<ITest> client = NewClient();
    const std::uint32_t before = client.ConnectionNumber();
    // The timeout is set after the first call, so the connection and its number already exist when
    // Block runs into it.
    client.getClientStub().setRemoteCallTimeoutMs(200);

    const RCF::Exception error = ExpectError([&] { client.Block(); });
    EXPECT_EQ(error.getErrorId(), RCF::RcfError_ClientCallTimeout);
    EXPECT_FALSE(client.getClientStub().isConnected());
    // Must come after the timeout has been seen: released earlier, Block could return in time and
    // the call would succeed.
    service.gate.Release();

    // The late reply of Block went to the closed connection; this call gets its own answer.
    EXPECT_EQ(client.Add(20, 1), 21);
    EXPECT_NE(client.ConnectionNumber(), before);
}

TEST_F(Calls, UnboundInterfaceNameIsAnError) {
    // The explicit name replaces the interface's own. The connection itself succeeds, so the error
    // is the server's answer and quotes the name it was asked for.
    RcfClient<ITest> client{RCF::Win32NamedPipeEndpoint(pipeName), "ISomethingElse"};
    const RCF::RemoteException error = ExpectRemoteError([&] { client.Add(1, 1); });
    EXPECT_EQ(error.getErrorId(), RCF::RcfError_UnknownInterface);
    EXPECT_THAT(error.getErrorString(), HasSubstr("ISomethingElse"));
}

TEST(ScriptedServant, FakesAServiceInAFewLines) {
    // Lives longer than the server declared below, which is bound to it and calls it from its own
    // threads.
    RCF::ScriptedServant<ITest> fake;
    fake.reply<ITest::Method::Add>(42);
    // The handler gets the decoded arguments, and what it leaves in the reference argument goes
    // back to the caller.
    fake.on<ITest::Method::QueryItems>([](std::uint64_t, std::uint64_t count, std::vector<Item>& items) {
        items.assign(static_cast<std::size_t>(count), Item{L"/fake", 1, Status::Busy, 0});
    });
    fake.fail<ITest::Method::Throw>(RCF::RcfError_AccessDenied, "scripted refusal");

    const std::wstring pipe = NewPipeName();
    RCF::RcfServer server{RCF::Win32NamedPipeEndpoint(pipe)};
    server.bind<ITest>(fake);
    server.start();
    RcfClient<ITest> client{RCF::Win32NamedPipeEndpoint(pipe)};

    EXPECT_EQ(client.Add(1, 1), 42);
    std::vector<Item> items;
    client.QueryItems(0, 3, items);
    EXPECT_EQ(items.size(), 3u);
    EXPECT_EQ(ExpectRemoteError([&] { client.Throw(0); }).getErrorString(), "scripted refusal");

    // Declared but not scripted: a default answer, out-arguments sent back as they came.
    EXPECT_EQ(client.Label(), L"");
    Item item{L"as sent", 3, Status::Busy, 1};
    EXPECT_FALSE(client.QueryItem(1, item));
    EXPECT_EQ(item.path, L"as sent");

    // Missing is not in ITest's default table, so the fake answers like a real server without that
    // method.
    RcfClient<ITestNewer> newer{RCF::Win32NamedPipeEndpoint(pipe)};
    EXPECT_EQ(ExpectRemoteError([&] { newer.Missing(); }).getErrorId(), RCF::RcfError_UnknownFunction);

    // The list also holds the call that threw and the one with the unknown id, since InvokeRaw
    // records an id however the call ends. Of picks one overload by its signature, as the
    // overloads have different ids.
    EXPECT_THAT(fake.calls(), ElementsAre(ITest::Method::Add::id, ITest::Method::QueryItems::id,
                                          ITest::Method::Throw::id, ITest::Method::Label::Of<std::wstring()>::id,
                                          ITest::Method::QueryItem::Of<bool(std::int32_t, Item&)>::id,
                                          ITestNewer::Method::Missing::id));
    // Without its script Add falls back to the default reply, so the result is 0 and no longer 42.
    fake.clear<ITest::Method::Add>();
    EXPECT_EQ(client.Add(1, 1), 0);
}

// A server of our own making that answers each request with a scripted reply body, to see what the client
// makes of replies the framework's servers never send.
class CraftedReplyServer {
  public:
    using Answer = std::function<std::string(const std::string& requestBody)>;

    // The socket is bound and listening before the thread starts and the constructor returns, so a
    // client made afterwards can connect at once, even before Serve reaches accept.
    explicit CraftedReplyServer(Answer answer) : pipe_(NewPipeName()), answer_(std::move(answer)) {
        const std::string path = SocketPath(pipe_);
        ::mkdir(RCF::RpcDirectory().c_str(), 0755);
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = SocketAddress(path);
        if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 4) != 0)
            throw std::runtime_error("couldn't listen");
        thread_ = std::thread([this] { Serve(); });
    }
    // Shutting the listener down wakes a Serve still waiting in accept. If a client did connect,
    // join waits until that client hangs up, so the tests declare the client after the server and
    // thus destroy it first.
    ~CraftedReplyServer() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    const std::wstring& Pipe() const { return pipe_; }

  private:
    // Serves one connection and one request on it. The answer is sent exactly as returned, without
    // adding a length, so a test can send a false length or nothing at all.
    void Serve() {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        unsigned char header[4];
        if (::recv(fd, header, 4, MSG_WAITALL) == 4) {
            // The length is little-endian and doesn't count the header itself: 1a 00 00 00 means
            // that 26 bytes follow.
            const std::uint32_t length = header[0] | header[1] << 8 | header[2] << 16 | header[3] << 24;
            std::string body(length, '\0');
            ::recv(fd, body.data(), length, MSG_WAITALL);
            const std::string reply = answer_(body);
            ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        }
        ::shutdown(fd, SHUT_WR);
        // With the write side shut, the client sees the end of the stream after the scripted
        // bytes. The loop keeps the socket open until the client closes its end, so the reply can
        // be read in peace.
        char rest[64];
        while (::recv(fd, rest, sizeof rest, 0) > 0) {
        }
        ::close(fd);
    }

    std::wstring pipe_;
    Answer answer_;
    int listener_ = -1;
    // Started in the constructor's body, once pipe_, answer_ and listener_ are set, because Serve
    // uses the latter two.
    std::thread thread_;
};

// A request body starts with one byte of kind and a 4-byte request id: 01 01 00 00 00 gives id 1.
// The rest is left unread.
std::uint32_t RequestIdOf(const std::string& requestBody) {
    SF::Archive in(requestBody.data(), requestBody.size());
    std::uint8_t kind = 0;
    std::uint32_t requestId = 0;
    // clang-format off
    in & kind & requestId;
    // clang-format on
    return requestId;
}

TEST(ClientReplies, ACallIsTheDocumentedBytes) {
    std::string request;
    CraftedReplyServer server([&](const std::string& body) {
        // Runs on the server's thread, but before the reply is sent, so request is filled when Add
        // returns.
        request = body;
        // Length 9, status 0 for success, request id 1 and the result 0x2a, or 42. The id is fixed
        // because this is the client's first request.
        return std::string("\x09\0\0\0\0\x01\0\0\0\x2a\0\0\0", 13);
    });
    RcfClient<ITest> client{RCF::Win32NamedPipeEndpoint(server.Pipe())};
    EXPECT_EQ(client.Add(40, 2), 42);
    // The length 0x1a is 26: kind 1, request id 4, interface name with its count 9, method id 4
    // and the arguments 40 and 2 with 4 bytes each. With the header that makes 30.
    EXPECT_EQ(Frame(request), std::string("\x1a\0\0\0"
                                          "\x01"
                                          "\x01\0\0\0"
                                          "\x05\0\0\0ITest"
                                          "\x01\0\0\0"
                                          "\x28\0\0\0"
                                          "\x02\0\0\0",
                                          30));
}

TEST(ClientReplies, AReplyThatCannotBeDecodedChangesNothingOfTheCaller) {
    struct Case {
        const char* what;
        // Builds the complete bytes to send, header included, from the id of the request being
        // answered.
        std::function<std::string(std::uint32_t)> reply;
        int errorId;
    };
    const std::uint8_t success = 0;
    // Each case breaks one thing. The length 0x01000001 is one byte above 16 MiB and comes without
    // a body, so the client must reject the number itself. The empty string sends nothing before
    // the write side is shut.
    const Case cases[] = {
        {"the out-record ends inside a field",
         [&](std::uint32_t id) {
             // The result and the path are complete, and a single byte of the next field follows.
             // A client decoding straight into the caller's item would have stored the partial
             // path before it failed.
             std::string body = Encode(success, id, true, std::wstring(L"/partial"));
             return Frame(body + "\x05");
         },
         RCF::RcfError_Deserialization},
        {"the reply answers another request", [&](std::uint32_t id) { return Frame(Encode(success, id + 1, true)); },
         RCF::RcfError_Deserialization},
        {"the reply announces more than 16 MiB", [](std::uint32_t) { return Encode(std::uint32_t{0x01000001}); },
         RCF::RcfError_MessageTooLong},
        {"the server hangs up instead of answering", [](std::uint32_t) { return std::string(); },
         RCF::RcfError_PeerDisconnect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The real request id is read from the request, so a reply is not turned down for its id
        // except in the case that alters it.
        CraftedReplyServer server([&](const std::string& body) { return c.reply(RequestIdOf(body)); });
        RcfClient<ITest> client{RCF::Win32NamedPipeEndpoint(server.Pipe())};
        Item item{L"mine", 9, Status::Idle, 0};
        const RCF::Exception error = ExpectError([&] { client.QueryItem(1, item); });
        EXPECT_EQ(error.getErrorId(), c.errorId) << error.getErrorString();
        // The whole record is compared, as no field may change when the call fails.
        EXPECT_EQ(item, (Item{L"mine", 9, Status::Idle, 0}));
        // Hanging up ends Serve's reading loop, for which the server's destructor waits.
        client.getClientStub().disconnect();
    }
}

}  // namespace
}  // namespace RcfTest
