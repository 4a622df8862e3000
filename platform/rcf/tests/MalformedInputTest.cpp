// Bytes no framework client would send, over a plain socket: each gets a clear error and the server serves on.

#include "RCF/Exception.h"
#include "RcfTestSupport.h"

#include <gmock/gmock.h>

namespace RcfTest {
namespace {

using ::testing::HasSubstr;

// The kind is the first byte of a request's body, as Request() encodes it. The constants are one
// byte wide because Encode writes a value according to its type, so a wider type would shift every
// field after it.
constexpr std::uint8_t TwoWay = 1;
constexpr std::uint8_t OneWay = 2;
constexpr std::uint8_t Ping = 3;

class MalformedInput : public ServerFixture {
  protected:
    void ExpectServerServes() {
        RcfClient<ITest> client = NewClient();
        EXPECT_EQ(client.Add(2, 2), 4);
    }
    // A ping on the same connection is answered: the connection survived and is in step.
    void ExpectConnectionServes(RawClient& raw) {
        // No test here uses 99 for a request of its own, so a late or extra reply to an earlier
        // request can't pass for the ping's answer.
        raw.Send(Request(Ping, 99, "ITest", 0));
        const std::optional<std::string> body = raw.ReadFrame();
        // A fatal assertion leaves only this helper; the calling test goes on with its next step.
        ASSERT_TRUE(body);
        const Reply reply = ParseReply(*body);
        EXPECT_EQ(reply.status, 0);
        EXPECT_EQ(reply.requestId, 99u);
    }
};

TEST_F(MalformedInput, BadRequestBodiesAreAnsweredWithAnErrorAndTheConnectionGoesOn) {
    struct Case {
        const char* what;
        std::string frame;
        std::uint32_t requestId;
        int errorId;
        const char* text;
    };
    const std::uint32_t tooMany = 1000;
    // Each frame here has a correct length prefix and only its content is bad. The server can
    // therefore tell where the next request starts, which is why the connection is expected to go
    // on.
    const Case cases[] = {
        {"a list count larger than the bytes left",
         Request(TwoWay, 7, "ITest", 3, Encode(std::uint64_t{0}, std::uint64_t{1}, tooMany) + "ab"), 7,
         RCF::RcfError_Deserialization, "count"},
        {"a string count far beyond the data",
         Request(TwoWay, 8, "ITest", 2, Encode(std::uint32_t{0xfffffff0}) + "abc"), 8, RCF::RcfError_Deserialization,
         "count"},
        {"a body that ends inside an argument", Request(TwoWay, 9, "ITest", 1, Encode(std::int32_t{1}) + "\x02\x00"), 9,
         RCF::RcfError_Deserialization, "ends inside"},
        {"a record that ends inside a field",
         Request(TwoWay, 10, "ITest", 4, Encode(std::int32_t{1}, std::wstring(L"/p"), std::uint64_t{1}) + "\x01"), 10,
         RCF::RcfError_Deserialization, "ends inside"},
        {"a header that ends inside the interface name", Frame(Encode(TwoWay, std::uint32_t{11}) + "\x0a\0\0\0IT"), 11,
         RCF::RcfError_Deserialization, "header"},
        {"an unknown request kind", Request(7, 12, "ITest", 1), 12, RCF::RcfError_UnknownRequestKind, "kind 7"},
        {"an interface nobody serves", Request(TwoWay, 13, "INobody", 1), 13, RCF::RcfError_UnknownInterface,
         "INobody"},
        {"a negative method id", Request(TwoWay, 14, "ITest", -1), 14, RCF::RcfError_UnknownFunction, "-1"},
        {"a method id above 200", Request(TwoWay, 15, "ITest", 201), 15, RCF::RcfError_UnknownFunction, "201"},
        {"a method id nobody declared", Request(TwoWay, 16, "ITest", 99), 16, RCF::RcfError_UnknownFunction, "99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new connection for each case, so that one which breaks its connection doesn't fail the
        // cases after it.
        RawClient raw(SocketPath(pipeName));
        raw.Send(c.frame);
        const std::optional<std::string> body = raw.ReadFrame();
        ASSERT_TRUE(body);
        const Reply reply = ParseReply(*body);
        EXPECT_EQ(reply.status, 1);
        // Kind and request id come before the interface name, so even the header that ends early
        // has given its id, 11, and the error can be matched to the request.
        EXPECT_EQ(reply.requestId, c.requestId);
        EXPECT_EQ(reply.errorId, c.errorId);
        EXPECT_THAT(reply.errorString, HasSubstr(c.text));
        ExpectConnectionServes(raw);
    }
    ExpectServerServes();
}

TEST_F(MalformedInput, BrokenFramingIsAnsweredOnTheConnectionAndThenClosed) {
    struct Case {
        const char* what;
        std::string bytes;
        int errorId;
    };
    // The first case announces 20 bytes and sends 5. The two oversized cases send nothing but the
    // four length bytes, the smaller being 16777217, one more than 16 MiB, so the error has to
    // come from the length alone.
    const Case cases[] = {
        {"a frame cut short by the client's hang-up", Encode(std::uint32_t{20}) + "12345",
         RCF::RcfError_Deserialization},
        {"a length over 16 MiB", Encode(std::uint32_t{16 * 1024 * 1024 + 1}), RCF::RcfError_MessageTooLong},
        {"the largest length", Encode(std::uint32_t{0xffffffff}), RCF::RcfError_MessageTooLong},
        {"a header without a request id", Frame(Encode(TwoWay)), RCF::RcfError_Deserialization},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawClient raw(SocketPath(pipeName));
        raw.Send(c.bytes);
        // Only the sending half is closed: the server sees the end of the data, while this side
        // can still read the error.
        raw.ShutdownWrite();
        const std::optional<std::string> body = raw.ReadFrame();
        ASSERT_TRUE(body);
        const Reply reply = ParseReply(*body);
        EXPECT_EQ(reply.status, 1);
        EXPECT_EQ(reply.requestId, 0u) << "an error about the connection, not about a request";
        EXPECT_EQ(reply.errorId, c.errorId);
        // ReadFrame gives nullopt only for a closed or reset connection. One left open would run
        // into the receive timeout and throw instead.
        EXPECT_FALSE(raw.ReadFrame()) << "the server closed the connection";
    }
    ExpectServerServes();
}

TEST_F(MalformedInput, MissingTrailingArgumentsTakeTheirDefaultsAndExtraOnesAreIgnored) {
    struct Case {
        std::string arguments;
        std::int64_t sum;
    };
    // TestService::Sum3 weighs its arguments by 1, 10 and 100, so the sum shows which argument
    // landed where: 5, 6 and 7 give 5 + 60 + 700 = 765. A missing argument counts as 0, and the
    // fourth one, 8, changes nothing.
    const Case cases[] = {
        {"", 0},
        {Encode(std::int32_t{5}), 5},
        {Encode(std::int32_t{5}, std::int32_t{6}), 65},
        {Encode(std::int32_t{5}, std::int32_t{6}, std::int32_t{7}), 765},
        {Encode(std::int32_t{5}, std::int32_t{6}, std::int32_t{7}, std::int32_t{8}), 765},
    };
    RawClient raw(SocketPath(pipeName));
    std::uint32_t requestId = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.size());
        raw.Send(Request(TwoWay, requestId, "ITest", 10, c.arguments));
        const Reply reply = ParseReply(*raw.ReadFrame());
        ASSERT_EQ(reply.status, 0) << reply.errorString;
        // EXPECT_EQ evaluates its arguments once, so the id moves on by one for each case, after
        // the comparison with the id just sent.
        EXPECT_EQ(reply.requestId, requestId++);
        EXPECT_EQ(reply.payload, Encode(c.sum));
    }
}

TEST_F(MalformedInput, AOneWayRequestThatCannotBeDecodedGetsNoReply) {
    RawClient raw(SocketPath(pipeName));
    // Two bytes where the method takes a four-byte integer. The valid request behind it on the
    // same connection shows that the bad one was skipped whole.
    raw.Send(Request(OneWay, 1, "ITest", 8, "\x01\x02"));
    raw.Send(Request(OneWay, 2, "ITest", 8, Encode(std::int32_t{77})));
    // The next frame is the ping's: nothing answered the one-way requests.
    ExpectConnectionServes(raw);
    RcfClient<ITest> client = NewClient();
    EXPECT_EQ(client.Recorded(), std::vector<std::int32_t>{77});
}

TEST_F(MalformedInput, AClientThatHangsUpMidCallDoesNotTakeTheServerDown) {
    {
        RawClient raw(SocketPath(pipeName));
        raw.Send(Request(TwoWay, 1, "ITest", 11));
        // The socket may close only once the call is inside the servant; closing earlier could end
        // the connection before the request was read.
        ASSERT_TRUE(service.gate.WaitEntered(1));
    }
    // The reply goes to a closed connection: with SIGPIPE this process would die here.
    service.gate.Release();
    ASSERT_TRUE(WaitUntil([&] { return service.gate.Left() == 1; }));
    ExpectServerServes();
}

}  // namespace
}  // namespace RcfTest
