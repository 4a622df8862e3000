#include "Pop3ProxyTestSupport.h"

#include "CorvaneTestSupport/Wait.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pop3ProxyTest {
namespace {

using CorvaneTestSupport::Pop3TestServer;

Pop3TestServer::Options Mailbox(std::vector<std::string> messages) {
    Pop3TestServer::Options options;
    options.messages = std::move(messages);
    return options;
}

// Logs in with USER/PASS and checks the greeting.
void Login(Client& client) {
    ASSERT_TRUE(client.Connected());
    ASSERT_EQ(client.Line().rfind("+OK", 0), 0u);
    client.Send("USER alice\r\nPASS secret\r\n");
    ASSERT_EQ(client.Line(), "+OK send PASS\r\n");
    ASSERT_EQ(client.Line(), "+OK logged in\r\n");
}

// The answer to RETR as the server would send it for `message`.
std::string Expected(const std::string& message) {
    return "+OK " +
           std::to_string(
               message.size() +
               (message.empty() || message.size() < 2 || message.compare(message.size() - 2, 2, "\r\n") == 0 ? 0 : 2)) +
           " octets\r\n" + Pop3TestServer::Stuffed(message);
}

std::string Retrieve(Client& client, int number) {
    client.Send("RETR " + std::to_string(number) + "\r\n");
    return client.MultiLine();
}

// Whether the proxy's log tells of a session ended by its time limit within `limit`: the session's own thread ends
// it, and the log is all a test sees of that.
bool LogsASessionEndedByItsLimit(const ProxyFixture& proxy, std::chrono::seconds limit) {
    return CorvaneTestSupport::PollUntil(
        [&] { return proxy.LogText().find("session ended by its time limit") != std::string::npos; }, limit);
}

// A callback held until the test lets it go. Bounded, so that a test stopped by a failed assertion does not leave
// the proxy's clean-up waiting on it for ever.
void HoldUntil(const std::atomic<bool>& release) {
    CorvaneTestSupport::PollUntil([&] { return release.load(); }, std::chrono::seconds(60));
}

TEST(Pop3ProxyInterface, EachOperationReachesItsOwnImplementation) {
    struct Probe final : BdpIMessage {
        _BdpStatus GetBody(BdpMessageBody*) override { return BDP_SUCCESS; }
        _BdpStatus SetBody(const BdpMessageBody*) override { return BDP_ACCESS_DENIED; }
    } probe;
    BdpIMessage& message = probe;
    EXPECT_EQ(message.GetBody(nullptr), BDP_SUCCESS);
    EXPECT_EQ(message.SetBody(nullptr), BDP_ACCESS_DENIED);
    EXPECT_EQ(message.Reserved0(), BDP_NOT_SUPPORTED);
    EXPECT_EQ(message.Reserved16(), BDP_NOT_SUPPORTED);
    struct Callbacks final : BdpICallbacks {
        _BdpScanResult ScanMessage(BdpIMessage*) override { return BDP_SCAN_RESULT_DELIVER; }
    } callbacks;
    BdpICallbacks& base = callbacks;
    EXPECT_EQ(base.Reserved0(), 1u);
    EXPECT_EQ(base.Reserved6(), 1u);
    EXPECT_EQ(base.ScanMessage(&probe), BDP_SCAN_RESULT_DELIVER);
}

TEST(Pop3ProxyInterface, OptionsAndVersion) {
    Library library;
    EXPECT_EQ(library.setOption("PARSE LF", nullptr), BDP_NOT_FOUND);
    const std::uint32_t two = 2, one = 1;
    EXPECT_EQ(library.setOption("PARSE CRLF", &two), BDP_INVALID_PARAMETER);
    EXPECT_EQ(library.setOption("PARSE CRLF", &one), BDP_SUCCESS);
    Pop3TestServer server(Mailbox({}));
    CorvaneTestSupport::ScopedEnvironment listen("CORVANE_POP3_PROXY_LISTEN", std::string("127.0.0.1:0"));
    CorvaneTestSupport::ScopedEnvironment upstream("CORVANE_POP3_PROXY_UPSTREAM", server.Endpoint());
    RecordingCallbacks callbacks;
    std::uint32_t version = BdpInterfaceVersion;
    const std::uint16_t ports[] = {110};
    ASSERT_EQ(library.init(&callbacks, &version, ports, 1), BDP_SUCCESS);
    EXPECT_EQ(version, 65538u);
    library.cleanup();
}

TEST(Pop3ProxyRetrieval, DotsRoundTripAndTheCallbackSeesThemRemoved) {
    const std::string message = "Subject: dots\r\n\r\n.one dot\r\n..two dots\r\n.\r\n...\r\nend\r\n";
    ProxyFixture proxy(Mailbox({message}));
    ASSERT_TRUE(proxy.Started());
    Client client(proxy.Port());
    Login(client);
    EXPECT_EQ(Retrieve(client, 1), Expected(message));
    const auto seen = proxy.callbacks.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, BdpMessageBody::Buffer);
    EXPECT_EQ(seen[0].content, message);
}

TEST(Pop3ProxyRetrieval, ANewBodyFromAFileReachesTheClientWithItsSize) {
    const std::string replacement = "Subject: [marked] x\r\n\r\n.starts with a dot\r\nno line end";
    ProxyFixture proxy(Mailbox({"Subject: x\r\n\r\nbody\r\n"}));
    ASSERT_TRUE(proxy.Started());
    const std::string file = std::string(std::getenv("CORVANE_TEST_RUN_ROOT")) + "/marked.eml";
    std::atomic<int> setBody{-1}, otherType{-1};
    proxy.callbacks.handler = [&](BdpIMessage* message, const Offered&) {
        BdpMessageBody handle{BdpMessageBody::Handle, 0, reinterpret_cast<void*>(std::intptr_t(0))};
        otherType = message->SetBody(&handle);
        std::ofstream(file, std::ios::binary) << replacement;
        const std::u16string path = StringHelper::ToUtf16(StringHelper::ToWide(file));
        BdpMessageBody body{BdpMessageBody::File, 0, const_cast<char16_t*>(path.c_str())};
        setBody = message->SetBody(&body);
        // The module removes its file as soon as the call returns.
        std::remove(file.c_str());
    };
    Client client(proxy.Port());
    Login(client);
    EXPECT_EQ(Retrieve(client, 1),
              "+OK " + std::to_string(replacement.size() + 2) + " octets\r\n" + Pop3TestServer::Stuffed(replacement));
    EXPECT_EQ(otherType, BDP_INVALID_PARAMETER);
    EXPECT_EQ(setBody, BDP_SUCCESS);
}

// The module hands back its blocking message from memory when it has no file for it, and withholds a message it
// could not replace at all: that retrieval is answered with an error, the next one as usual.
TEST(Pop3ProxyRetrieval, ABufferBodyReplacesTheMessageAndAWithheldOneIsAnsweredWithAnError) {
    const std::string replacement = "Subject: [blocked]\r\n\r\n.dot line";
    ProxyFixture proxy(Mailbox(
        {"Subject: x\r\n\r\nreplace me\r\n", "Subject: y\r\n\r\nwithhold me\r\n", "Subject: z\r\n\r\nkeep me\r\n"}));
    ASSERT_TRUE(proxy.Started());
    std::atomic<int> setBody{-1};
    proxy.callbacks.handler = [&](BdpIMessage* message, const Offered& offered) {
        if (offered.content.find("replace me") == std::string::npos) return;
        BdpMessageBody body{BdpMessageBody::Buffer, replacement.size(), const_cast<char*>(replacement.data())};
        setBody = message->SetBody(&body);
    };
    proxy.callbacks.answer = [](const Offered& offered) {
        return offered.content.find("withhold me") != std::string::npos ? BDP_SCAN_RESULT_WITHHOLD
                                                                        : BDP_SCAN_RESULT_DELIVER;
    };
    Client client(proxy.Port());
    Login(client);
    EXPECT_EQ(Retrieve(client, 1),
              "+OK " + std::to_string(replacement.size() + 2) + " octets\r\n" + Pop3TestServer::Stuffed(replacement));
    EXPECT_EQ(setBody, BDP_SUCCESS);
    client.Send("RETR 2\r\n");
    const std::string withheld = client.Line();
    EXPECT_EQ(withheld.rfind("-ERR ", 0), 0u) << withheld;
    EXPECT_EQ(Retrieve(client, 3), Expected("Subject: z\r\n\r\nkeep me\r\n"));
    EXPECT_NE(proxy.LogText().find("withheld"), std::string::npos);
}

TEST(Pop3ProxyRetrieval, ABareLfStaysInsideTheMessage) {
    const std::string message = "Subject: lf\r\n\r\nline\n.\nstill inside\r\n";
    ProxyFixture proxy(Mailbox({message}));
    ASSERT_TRUE(proxy.Started());
    Client client(proxy.Port());
    Login(client);
    EXPECT_EQ(Retrieve(client, 1), Expected(message));
    ASSERT_EQ(proxy.callbacks.Seen().size(), 1u);
    EXPECT_EQ(proxy.callbacks.Seen()[0].content, message);
}

TEST(Pop3ProxyRetrieval, WithParseCrlfOffABareLfEndsALine) {
    // On the wire: a line after a bare LF that starts with two dots, one of them the stuffing.
    const std::string message = "Subject: lf\r\n\r\nline\n..after a bare LF\r\n";
    ProxyFixture proxy(Mailbox({message}));
    ASSERT_TRUE(proxy.Started());
    const std::uint32_t off = 0;
    ASSERT_EQ(proxy.library.setOption("PARSE CRLF", &off), BDP_SUCCESS);
    Client client(proxy.Port());
    Login(client);
    // The same bytes reach the client, counted as the message the callback saw.
    const std::string seen = "Subject: lf\r\n\r\nline\n.after a bare LF\r\n";
    EXPECT_EQ(Retrieve(client, 1),
              "+OK " + std::to_string(seen.size()) + " octets\r\n" + Pop3TestServer::Stuffed(message));
    ASSERT_EQ(proxy.callbacks.Seen().size(), 1u);
    EXPECT_EQ(proxy.callbacks.Seen()[0].content, seen);
}

TEST(Pop3ProxyRetrieval, SizesGetTheirBodyTypeAndNoSpillFileStays) {
    const std::size_t limit = 8u << 20;
    const std::vector<std::pair<std::size_t, std::uint32_t>> cases = {{0, BdpMessageBody::Buffer},
                                                                      {10, BdpMessageBody::Buffer},
                                                                      {limit, BdpMessageBody::Buffer},
                                                                      {limit + 1, BdpMessageBody::File}};
    std::vector<std::string> messages;
    for (const auto& item : cases) messages.push_back(MessageOfSize(item.first));
    ProxyFixture proxy(Mailbox(messages));
    ASSERT_TRUE(proxy.Started());
    std::atomic<std::size_t> filesDuringCallback{0};
    std::atomic<bool> privateModes{true};
    proxy.callbacks.handler = [&](BdpIMessage*, const Offered&) {
        const auto files = SpillFiles();
        filesDuringCallback = files.size();
        for (const auto& file : files) {
            struct stat status {};
            struct stat folder {};
            if (::lstat(file.c_str(), &status) != 0 ||
                ::lstat(boost::filesystem::path(file).parent_path().c_str(), &folder) != 0 ||
                (status.st_mode & 0777) != 0600 || (folder.st_mode & 0777) != 0700)
                privateModes = false;
        }
    };
    Client client(proxy.Port());
    Login(client);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].first);
        EXPECT_EQ(Retrieve(client, static_cast<int>(i + 1)), Expected(messages[i]));
        const auto seen = proxy.callbacks.Seen();
        ASSERT_EQ(seen.size(), i + 1);
        EXPECT_EQ(seen[i].type, cases[i].second);
        // A message always reaches the mail program with its last line ended.
        const bool ended = messages[i].empty() || messages[i].compare(messages[i].size() - 2, 2, "\r\n") == 0;
        EXPECT_TRUE(seen[i].content == (ended ? messages[i] : messages[i] + "\r\n"));
        EXPECT_EQ(filesDuringCallback, cases[i].second == BdpMessageBody::File ? 1u : 0u);
        EXPECT_TRUE(SpillFiles().empty());
    }
    EXPECT_TRUE(privateModes);
}

// Message files share one disk budget. Three sessions retrieving 6 MiB under a 10 MiB budget, the first message
// offered and held (its file kept) while the two others are retrieved at once: the files never hold more than the
// budget together; a message that cannot fit is not kept, so never offered (never judged clean), and reaches its
// mail program as the server sent it, with the reason in the log.
TEST(Pop3ProxyRetrieval, MessageFilesStayWithinTheSpillBudget) {
    const std::uint64_t budget = 10ull << 20;
    const std::string message = MessageOfSize(6u << 20);
    ProxyFixture proxy(Mailbox({message}), {{"CORVANE_POP3_PROXY_SPILL_BUDGET", std::to_string(budget)},
                                            {"CORVANE_POP3_PROXY_MEMORY_LIMIT", std::to_string(1u << 20)}});
    ASSERT_TRUE(proxy.Started());
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t answered = 0, held = 0;
    std::atomic<std::uint64_t> peak{0};
    // Held until the two others have their answers and the watch below has seen a file, however slow the machine.
    proxy.callbacks.handler = [&](BdpIMessage*, const Offered&) {
        std::unique_lock<std::mutex> lock(mutex);
        ++held;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(60), [&] { return answered >= 2 && peak > 0; });
    };
    std::atomic<bool> done{false};
    std::thread watching([&] {
        while (!done) {
            std::uint64_t total = 0;
            for (const auto& file : SpillFiles()) {
                boost::system::error_code error;
                const auto size = boost::filesystem::file_size(file, error);
                if (!error) total += size;
            }
            if (total > peak) {
                std::lock_guard<std::mutex> lock(mutex);
                peak = total;
                changed.notify_all();
            }
            // The sampler's pace: the peak is read every 5 ms while the messages travel.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    std::vector<std::string> received(3);
    std::vector<std::thread> sessions;
    const auto retrieve = [&](std::size_t i) {
        Client client(proxy.Port());
        Login(client);
        client.Send("RETR 1\r\n");
        received[i] = client.MultiLine(nullptr, 60000);
        std::lock_guard<std::mutex> lock(mutex);
        ++answered;
        changed.notify_all();
    };
    sessions.emplace_back(retrieve, 0);
    {
        std::unique_lock<std::mutex> lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return held > 0 || answered > 0; }));
        EXPECT_EQ(held, 1u) << "the first message, alone, was not offered";
    }
    for (std::size_t i = 1; i < received.size(); ++i) sessions.emplace_back(retrieve, i);
    for (auto& session : sessions) session.join();
    done = true;
    watching.join();
    for (const auto& one : received) EXPECT_TRUE(one == Expected(message)) << one.size();
    EXPECT_LE(peak.load(), budget);
    EXPECT_GT(peak.load(), 0u);
    const std::string log = proxy.LogText();
    std::size_t relayed = 0;
    for (std::size_t at = 0; (at = log.find("does not fit the spill budget", at)) != std::string::npos; ++at) ++relayed;
    const auto seen = proxy.callbacks.Seen();
    EXPECT_EQ(relayed, 2u);
    EXPECT_EQ(seen.size() + relayed, 3u);
    for (const auto& offered : seen) EXPECT_TRUE(offered.content == message);
    EXPECT_TRUE(SpillFiles().empty());
}

TEST(Pop3ProxyRetrieval, ASecondMessageOverTheBudgetIsOfferedAsAFile) {
    ProxyFixture proxy(Mailbox({MessageOfSize(4000), MessageOfSize(4000)}),
                       {{"CORVANE_POP3_PROXY_MEMORY_BUDGET", "6000"}});
    ASSERT_TRUE(proxy.Started());
    std::mutex mutex;
    std::condition_variable changed;
    int inside = 0;
    bool release = false;
    proxy.callbacks.handler = [&](BdpIMessage*, const Offered& offered) {
        std::unique_lock<std::mutex> lock(mutex);
        ++inside;
        changed.notify_all();
        // The first message (in memory) is held until the second one was offered.
        if (offered.type == BdpMessageBody::Buffer)
            changed.wait_for(lock, std::chrono::seconds(20), [&] { return release; });
        else
            release = true, changed.notify_all();
    };
    Client first(proxy.Port()), second(proxy.Port());
    Login(first);
    Login(second);
    first.Send("RETR 1\r\n");
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return inside == 1; }));
    }
    second.Send("RETR 2\r\n");
    EXPECT_EQ(second.MultiLine(), Expected(MessageOfSize(4000)));
    EXPECT_EQ(first.MultiLine(), Expected(MessageOfSize(4000)));
    const auto seen = proxy.callbacks.Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].type, BdpMessageBody::Buffer);
    EXPECT_EQ(seen[1].type, BdpMessageBody::File);
    EXPECT_EQ(seen[1].content, MessageOfSize(4000));
}

TEST(Pop3ProxyRetrieval, AMessageOverTheSizeLimitIsRelayedUnscanned) {
    const std::string big = "Subject: big\r\n\r\n" + std::string(3000, 'x') + "\r\n.dot\r\n";
    ProxyFixture proxy(Mailbox({big, "small\r\n"}), {{"CORVANE_POP3_PROXY_MESSAGE_LIMIT", "1000"}});
    ASSERT_TRUE(proxy.Started());
    Client client(proxy.Port());
    Login(client);
    EXPECT_EQ(Retrieve(client, 1), Expected(big));
    EXPECT_EQ(Retrieve(client, 2), Expected("small\r\n"));
    const auto seen = proxy.callbacks.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].content, "small\r\n");
}

TEST(Pop3ProxyDialogue, PipelinedAnswersComeBackInOrderAndListsUnchanged) {
    const std::vector<std::string> messages = {"one\r\n", "Subject: two\r\n\r\n.two\r\n", "three\r\n"};
    ProxyFixture proxy(Mailbox(messages));
    ASSERT_TRUE(proxy.Started());
    Client client(proxy.Port());
    Login(client);
    client.Send("RETR 1\r\nRETR 2\r\nRETR 3\r\n");
    for (const auto& message : messages) EXPECT_EQ(client.MultiLine(), Expected(message));
    EXPECT_EQ(proxy.callbacks.Seen().size(), 3u);
    client.Send("LIST\r\nUIDL\r\nCAPA\r\nTOP 2 0\r\nLIST 2\r\n");
    EXPECT_EQ(client.MultiLine(), "+OK\r\n1 5\r\n2 22\r\n3 7\r\n.\r\n");
    EXPECT_EQ(client.MultiLine(), "+OK\r\n1 uid-1\r\n2 uid-2\r\n3 uid-3\r\n.\r\n");
    EXPECT_EQ(client.MultiLine(),
              "+OK Capability list follows\r\nUSER\r\nUIDL\r\nTOP\r\nSASL PLAIN\r\nPIPELINING\r\n.\r\n");
    EXPECT_EQ(client.MultiLine(), "+OK top of message follows\r\nSubject: two\r\n\r\n.\r\n");
    EXPECT_EQ(client.Line(), "+OK 2 22\r\n");
    // TOP is partial: never offered.
    EXPECT_EQ(proxy.callbacks.Seen().size(), 3u);
}

TEST(Pop3ProxyRetrieval, AClientThatReadsLateGetsEveryMessageWholeAndInOrder) {
    // Sent whole (under 1 MiB), in parts from memory, and in parts from a spill file, to a client that takes its
    // time; dot lines everywhere, so a part or a partial write that ends next to one shows.
    auto dotted = [](std::size_t size) {
        std::string message = "Subject: dots\r\n\r\n";
        for (std::size_t line = 0; message.size() < size; ++line)
            message += (line % 3 == 0 ? "." : "") + std::string(line % 97, 'd') + "\r\n";
        return message;
    };
    // Several of the first kind, so that one meets a socket the earlier ones filled.
    std::vector<std::string> messages;
    for (std::size_t size = 700u << 10; size < 1u << 20; size += 60u << 10) messages.push_back(dotted(size));
    messages.push_back(dotted(3u << 20));
    messages.push_back(dotted(9u << 20));
    ProxyFixture proxy(Mailbox(messages));
    ASSERT_TRUE(proxy.Started());
    Client client(proxy.Port(), "127.0.0.1", 32768);
    Login(client);
    // A command's answer behind the messages waits its turn too.
    std::string commands;
    for (std::size_t i = 1; i <= messages.size(); ++i) commands += "RETR " + std::to_string(i) + "\r\n";
    client.Send(commands + "LIST 1\r\n");
    // A client that reads late, so the answers meet a socket their first ones filled: the time is what the test sets
    // up.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (const auto& message : messages) EXPECT_TRUE(client.MultiLine() == Expected(message));
    EXPECT_EQ(client.Line(), "+OK 1 " + std::to_string(messages[0].size()) + "\r\n");
    const auto seen = proxy.callbacks.Seen();
    ASSERT_EQ(seen.size(), messages.size());
    EXPECT_EQ(seen.back().type, BdpMessageBody::File);
}

TEST(Pop3ProxyDialogue, AuthPlainWithAContinuation) {
    ProxyFixture proxy(Mailbox({"m\r\n"}));
    ASSERT_TRUE(proxy.Started());
    Client client(proxy.Port());
    ASSERT_EQ(client.Line().rfind("+OK", 0), 0u);
    client.Send("AUTH PLAIN\r\n");
    EXPECT_EQ(client.Line(), "+ \r\n");
    client.Send("AGFsaWNlAHNlY3JldA==\r\n");
    EXPECT_EQ(client.Line(), "+OK authenticated\r\n");
    EXPECT_EQ(Retrieve(client, 1), Expected("m\r\n"));
    EXPECT_EQ(proxy.LogText().find("AGFsaWNlAHNlY3JldA=="), std::string::npos);
}

TEST(Pop3ProxyDialogue, AfterStlsTheRelayGoesBlind) {
    auto options = Mailbox({"m\r\n"});
    options.offerStls = true;
    ProxyFixture proxy(options);
    ASSERT_TRUE(proxy.Started());
    Client client(proxy.Port());
    ASSERT_EQ(client.Line().rfind("+OK", 0), 0u);
    client.Send("CAPA\r\n");
    EXPECT_NE(client.MultiLine().find("\r\nSTLS\r\n"), std::string::npos);
    client.Send("STLS\r\n");
    EXPECT_EQ(client.Line(), "+OK begin TLS negotiation\r\n");
    // A handshake-like record with no line end, then a line the proxy would take for RETR if it still read.
    const std::string bytes = std::string("\x16\x03\x01\x00\x05\x01\x00\x00\x01\x00", 10) + "RETR 1\r\n.\r\n";
    client.Send(bytes);
    EXPECT_EQ(client.Raw(bytes.size()), bytes);
    EXPECT_TRUE(proxy.callbacks.Seen().empty());
}

TEST(Pop3ProxyFaults, CutMessagesCloseTheClientWithoutATerminator) {
    struct Case {
        const char* name;
        int closeMid;
        int missing;
    };
    const std::string message = MessageOfSize(20000);
    for (const Case& fault : {Case{"close in the middle", 1, 0}, Case{"no terminator", 0, 1}}) {
        SCOPED_TRACE(fault.name);
        auto options = Mailbox({message, "fine\r\n"});
        options.closeMidMessage = fault.closeMid;
        options.missingTerminator = fault.missing;
        ProxyFixture proxy(options, {{"CORVANE_POP3_PROXY_SERVER_TIMEOUT_MS", "500"}});
        ASSERT_TRUE(proxy.Started());
        {
            Client client(proxy.Port());
            Login(client);
            client.Send("RETR 1\r\n");
            bool closed = false;
            const std::string answer = client.MultiLine(&closed);
            EXPECT_TRUE(closed);
            EXPECT_EQ(answer.find("\r\n.\r\n"), std::string::npos);
        }
        EXPECT_TRUE(proxy.callbacks.Seen().empty());
        Client again(proxy.Port());
        Login(again);
        EXPECT_EQ(Retrieve(again, 2), Expected("fine\r\n"));
        EXPECT_EQ(proxy.LogText().find("secret"), std::string::npos);
    }
}

TEST(Pop3ProxyFaults, SlowServersLongLinesAndOddOrder) {
    const std::string longLines =
        "Subject: long\r\n\r\n" + std::string(100000, 'l') + "\r\n." + std::string(20000, 'd') + "\r\n";
    auto options = Mailbox({longLines, "", "short\r\n"});
    options.slowPause = std::chrono::milliseconds(2);
    options.slowChunk = 4096;
    ProxyFixture proxy(options, {{"CORVANE_POP3_PROXY_SERVER_TIMEOUT_MS", "2000"}});
    ASSERT_TRUE(proxy.Started());
    Client client(proxy.Port());
    ASSERT_EQ(client.Line().rfind("+OK", 0), 0u);
    // Out of the protocol's order: the server answers it, the proxy only relays.
    client.Send("RETR 3\r\nPASS secret\r\n");
    EXPECT_EQ(client.MultiLine(), Expected("short\r\n"));
    EXPECT_EQ(client.Line(), "+OK logged in\r\n");
    EXPECT_EQ(Retrieve(client, 1), Expected(longLines));
    EXPECT_EQ(Retrieve(client, 2), "+OK 0 octets\r\n.\r\n");
    const auto seen = proxy.callbacks.Seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].content, longLines);
    EXPECT_EQ(seen[2].content, "");
    // A command line far over any POP3 limit ends the session.
    client.Send(std::string(9000, 'N') + "\r\n");
    EXPECT_TRUE(client.ClosedWithin(5000));
    Client again(proxy.Port());
    Login(again);
}

// A mail program that pipelines commands and reads none of the answers: its answers fill what the proxy queues, the
// server is no longer read and stops taking commands. The proxy's sends never block; the client's time limit runs
// from when it last took an answer, however much it sends, and ends the session. A new session is served.
TEST(Pop3ProxyFaults, APipeliningClientThatDoesNotReadIsCutOffAtItsTimeLimit) {
    const std::string message = MessageOfSize(256 * 1024);
    ProxyFixture proxy(Mailbox({message}), {{"CORVANE_POP3_PROXY_CLIENT_IDLE_MS", "1500"},
                                            {"CORVANE_POP3_PROXY_SERVER_TIMEOUT_MS", "1500"}});
    ASSERT_TRUE(proxy.Started());
    Client flooder(proxy.Port(), "127.0.0.1", 4096);
    Login(flooder);
    std::string commands;
    // More than every buffer on the way holds.
    for (int i = 0; i < 5000000; ++i) commands += "RETR 1\r\n";
    // Blocks once nobody reads the commands any more, until the proxy closes.
    std::thread sending([&] { flooder.Send(commands); });
    EXPECT_TRUE(LogsASessionEndedByItsLimit(proxy, std::chrono::seconds(30)));
    EXPECT_TRUE(flooder.ClosedWithin(10000));
    flooder.ShutDown();
    sending.join();
    Client again(proxy.Port());
    Login(again);
    EXPECT_EQ(Retrieve(again, 1), Expected(message));
}

// The same with the limits as shipped and a client that never reads again: the session ends at its limit, and the
// client (whose receive window has long been full) is told so at once rather than after answers it never takes.
// What the session held goes back without another client coming.
TEST(Pop3ProxyFaults, AClientThatPipelinesWithoutReadingSeesTheEndSoonAfterTheLimit) {
    ProxyFixture proxy(Mailbox({"a small message\r\n"}), {{"CORVANE_POP3_PROXY_CLIENT_IDLE_MS", "5000"},
                                                          {"CORVANE_POP3_PROXY_SERVER_TIMEOUT_MS", "5000"}});
    ASSERT_TRUE(proxy.Started());
    const auto descriptors = [] {
        return std::distance(boost::filesystem::directory_iterator("/proc/self/fd"),
                             boost::filesystem::directory_iterator());
    };
    const auto before = descriptors();
    Client flooder(proxy.Port(), "127.0.0.1", 4096);
    Login(flooder);
    std::string commands;
    for (int i = 0; i < 1400000; ++i) commands += "LIST\r\n";
    std::thread sending([&] { flooder.Send(commands); });
    const bool ended = LogsASessionEndedByItsLimit(proxy, std::chrono::seconds(60));
    const auto limit = std::chrono::steady_clock::now();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(flooder.EndedUnreadWithin(10000));
    EXPECT_LE(std::chrono::steady_clock::now() - limit, std::chrono::seconds(10));
    flooder.ShutDown();
    sending.join();
    // Only the test's own end of the connection is left.
    auto after = descriptors();
    CorvaneTestSupport::PollUntil(
        [&] {
            after = descriptors();
            return after <= before + 1;
        },
        std::chrono::seconds(5));
    EXPECT_LE(after, before + 1);
}

// A server that greets and then neither reads nor answers: the commands a client keeps sending wait at the proxy,
// whose sends never block, and the server's time limit ends the session.
TEST(Pop3ProxyFaults, AServerThatStopsReadingIsCutOffAtItsTimeLimit) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::atomic<bool> done{false};
    std::thread server([&] {
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) return;
        const std::string greeting = "+OK deaf server\r\n";
        if (::write(connection, greeting.data(), greeting.size()) < 0) {
        }
        HoldUntil(done);
        ::close(connection);
    });
    {
        ProxyFixture proxy(Mailbox({}),
                           {{"CORVANE_POP3_PROXY_UPSTREAM", "127.0.0.1:" + std::to_string(ntohs(address.sin_port))},
                            {"CORVANE_POP3_PROXY_SERVER_TIMEOUT_MS", "1000"}});
        ASSERT_TRUE(proxy.Started());
        Client client(proxy.Port());
        EXPECT_EQ(client.Line().rfind("+OK", 0), 0u);
        std::string commands;
        // More than the server's receive buffer and the proxy's queue hold.
        for (int i = 0; i < 2000000; ++i) commands += "NOOP\r\n";
        std::thread sending([&] { client.Send(commands); });
        EXPECT_TRUE(LogsASessionEndedByItsLimit(proxy, std::chrono::seconds(20)));
        EXPECT_TRUE(client.ClosedWithin(5000));
        client.ShutDown();
        sending.join();
        done = true;
    }
    server.join();
    ::close(listener);
}

TEST(Pop3ProxyFaults, AStatusLineOverTheLimitClosesBothSides) {
    auto options = Mailbox({"m\r\n"});
    options.greeting = std::string(9000, 'g');
    ProxyFixture proxy(options);
    ASSERT_TRUE(proxy.Started());
    Client client(proxy.Port());
    ASSERT_TRUE(client.Connected());
    EXPECT_TRUE(client.ClosedWithin(5000));
    EXPECT_EQ(proxy.server->Sessions(), 1);
}

TEST(Pop3ProxyFaults, IdleClientsAndABlockedCallbackDoNotHoldOthers) {
    ProxyFixture proxy(Mailbox({"slow\r\n", "quick\r\n"}),
                       {{"CORVANE_POP3_PROXY_CLIENT_IDLE_MS", "300"}, {"CORVANE_POP3_PROXY_SERVER_TIMEOUT_MS", "300"}});
    ASSERT_TRUE(proxy.Started());
    {
        Client idle(proxy.Port());
        Login(idle);
        EXPECT_TRUE(idle.ClosedWithin(5000));
    }
    std::atomic<bool> release{false};
    proxy.callbacks.handler = [&](BdpIMessage*, const Offered& offered) {
        if (offered.content == "slow\r\n") HoldUntil(release);
    };
    Client blocked(proxy.Port());
    Login(blocked);
    blocked.Send("RETR 1\r\n");
    // Held by its callback past both limits, counted from when the callback has it.
    ASSERT_TRUE(CorvaneTestSupport::PollUntil([&] { return proxy.callbacks.Seen().size() == 1; }));
    // Held past both limits, counted from when the callback has it: the time is what the test sets up.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    Client other(proxy.Port());
    Login(other);
    EXPECT_EQ(Retrieve(other, 2), Expected("quick\r\n"));
    // The next command waits at the proxy while the first message's callback runs.
    blocked.Send("RETR 2\r\n");
    // Passed on to the server, which has answered it, the third retrieval over both sessions.
    EXPECT_TRUE(CorvaneTestSupport::PollUntil([&] { return proxy.server->Retrievals() == 3; }));
    release = true;
    // The callback's time counts against neither side's limit: the blocked session goes on.
    EXPECT_EQ(blocked.MultiLine(), Expected("slow\r\n"));
    EXPECT_EQ(blocked.MultiLine(), Expected("quick\r\n"));
}

TEST(Pop3ProxyShutdown, CleanupWaitsForOverlappedCallbacksAndNothingRunsAfter) {
    // Two messages with the callback at once, a third waiting its turn when the clean-up comes.
    ProxyFixture proxy(Mailbox({"m\r\n", "n\r\n", "o\r\n"}), {{"CORVANE_POP3_PROXY_MESSAGES_IN_FLIGHT", "2"}});
    ASSERT_TRUE(proxy.Started());
    std::atomic<int> inside{0}, finished{0}, calls{0};
    proxy.callbacks.handler = [&](BdpIMessage*, const Offered&) {
        ++calls;
        ++inside;
        // A callback that takes its time, so the clean-up meets it running.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ++finished;
        --inside;
    };
    Client client(proxy.Port());
    Login(client);
    client.Send("RETR 1\r\nRETR 2\r\nRETR 3\r\n");
    CorvaneTestSupport::PollUntil([&] { return inside >= 2; }, std::chrono::seconds(10));
    // Both at once: the clean-up comes while two callbacks run.
    ASSERT_EQ(inside, 2);
    proxy.library.cleanup();
    EXPECT_EQ(finished, 2);
    // Nothing more happens within a while: the third callback, were it run, would have begun by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(calls, 2);
    proxy.library.cleanup();
}

TEST(Pop3ProxyFaults, AServerThatNeverAnswersTheConnectionEndsTheSessionInTime) {
    // A listener whose queue is full and never accepted from: the kernel drops further connection attempts.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
        fillers.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        ::connect(fillers.back(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    // Full once it holds more connections than its backlog; a listening socket tells both in its TCP information.
    ASSERT_TRUE(CorvaneTestSupport::PollUntil([&] {
        tcp_info info{};
        socklen_t size = sizeof info;
        return ::getsockopt(listener, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_unacked > info.tcpi_sacked;
    })) << "the listener's queue did not fill";
    ProxyFixture proxy(Mailbox({}),
                       {{"CORVANE_POP3_PROXY_UPSTREAM", "127.0.0.1:" + std::to_string(ntohs(address.sin_port))},
                        {"CORVANE_POP3_PROXY_SERVER_TIMEOUT_MS", "300"}});
    ASSERT_TRUE(proxy.Started());
    Client client(proxy.Port());
    ASSERT_TRUE(client.Connected());
    EXPECT_TRUE(client.ClosedWithin(5000));
    for (const int filler : fillers) ::close(filler);
    ::close(listener);
}

TEST(Pop3ProxyShutdown, InitAfterCleanupWorksAgain) {
    Pop3TestServer server(Mailbox({"again\r\n"}));
    CorvaneTestSupport::ScopedEnvironment listen("CORVANE_POP3_PROXY_LISTEN", std::string("127.0.0.1:0"));
    const std::string portFile = std::string(std::getenv("CORVANE_TEST_RUN_ROOT")) + "/again.port";
    CorvaneTestSupport::ScopedEnvironment file("CORVANE_POP3_PROXY_PORT_FILE", portFile);
    CorvaneTestSupport::ScopedEnvironment upstream("CORVANE_POP3_PROXY_UPSTREAM", server.Endpoint());
    Library library;
    RecordingCallbacks callbacks;
    const std::uint16_t ports[] = {110};
    for (int round = 0; round < 2; ++round) {
        std::uint32_t version = BdpInterfaceVersion;
        ASSERT_EQ(library.init(&callbacks, &version, ports, 1), BDP_SUCCESS);
        EXPECT_EQ(library.init(&callbacks, &version, ports, 1), BDP_INVALID_REQUEST);
        Client client(static_cast<std::uint16_t>(std::stoul(ReadFile(portFile))));
        Login(client);
        EXPECT_EQ(Retrieve(client, 1), Expected("again\r\n"));
        library.cleanup();
        library.cleanup();
    }
    EXPECT_EQ(callbacks.Seen().size(), 2u);
}

// Pipelined messages are offered side by side; these callbacks wait for each other with a time limit, so a proxy
// that offers one message at a time fails them instead of hanging.
class Rendezvous {
  public:
    void Arrive(int number) {
        std::lock_guard<std::mutex> lock(mutex_);
        arrived_.push_back(number);
        changed_.notify_all();
    }
    bool WaitFor(int number, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, limit,
                                 [&] { return std::find(arrived_.begin(), arrived_.end(), number) != arrived_.end(); });
    }
    std::vector<int> Order() {
        std::lock_guard<std::mutex> lock(mutex_);
        return arrived_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> arrived_;
};

// The message's number, from its subject line.
int Number(const Offered& offered) { return std::atoi(offered.content.c_str() + std::strlen("Subject: ")); }

std::vector<std::string> Numbered(int count, std::size_t size = 3000) {
    std::vector<std::string> messages;
    for (int i = 1; i <= count; ++i)
        messages.push_back("Subject: " + std::to_string(i) + "\r\n\r\n." + MessageOfSize(size + i));
    return messages;
}

TEST(Pop3ProxyPipelining, OverlappingCallbacksComeBackInCommandOrder) {
    const auto messages = Numbered(3);
    ProxyFixture proxy(Mailbox(messages));
    ASSERT_TRUE(proxy.Started());
    Rendezvous started, done;
    std::atomic<bool> overlapped{false};
    proxy.callbacks.handler = [&](BdpIMessage*, const Offered& offered) {
        const int number = Number(offered);
        started.Arrive(number);
        // The first is held until the second one is with the callback too, and until the later ones are done.
        if (number == 1) overlapped = started.WaitFor(2) && done.WaitFor(2) && done.WaitFor(3);
        done.Arrive(number);
    };
    Client client(proxy.Port());
    Login(client);
    client.Send("RETR 1\r\nRETR 2\r\nRETR 3\r\nLIST 1\r\n");
    for (const auto& message : messages) EXPECT_EQ(client.MultiLine(), Expected(message));
    EXPECT_EQ(client.Line(), "+OK 1 " + std::to_string(messages[0].size()) + "\r\n");
    EXPECT_TRUE(overlapped);
    // The later ones were done first, yet waited for the first.
    const auto order = done.Order();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order.back(), 1);
    // Each offered once.
    const auto seen = proxy.callbacks.Seen();
    ASSERT_EQ(seen.size(), 3u);
    std::vector<int> numbers;
    for (const auto& offered : seen) numbers.push_back(Number(offered));
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
}

TEST(Pop3ProxyPipelining, TheMessagesOfOneSessionWithTheCallbackNeverPassTheBound) {
    struct Case {
        const char* threads;
        const char* inFlight;
        int most;
    };
    // The bound as set, one at a time, and a bound above the workers held to their number.
    for (const Case& bound : {Case{"6", "3", 3}, Case{"6", "1", 1}, Case{"2", "5", 2}}) {
        SCOPED_TRACE(std::string(bound.threads) + " workers, " + bound.inFlight + " in flight");
        const auto messages = Numbered(12, 40000);
        ProxyFixture proxy(Mailbox(messages), {{"CORVANE_POP3_PROXY_CALLBACK_THREADS", bound.threads},
                                               {"CORVANE_POP3_PROXY_MESSAGES_IN_FLIGHT", bound.inFlight}});
        ASSERT_TRUE(proxy.Started());
        std::atomic<int> inside{0}, most{0};
        proxy.callbacks.handler = [&](BdpIMessage*, const Offered&) {
            const int now = ++inside;
            for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
            }
            // A callback that takes its time, so that the messages meet each other with it.
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            --inside;
        };
        Client client(proxy.Port());
        Login(client);
        std::string commands;
        for (std::size_t i = 1; i <= messages.size(); ++i) commands += "RETR " + std::to_string(i) + "\r\n";
        client.Send(commands);
        for (const auto& message : messages) EXPECT_TRUE(client.MultiLine() == Expected(message));
        EXPECT_EQ(most, bound.most);
        EXPECT_EQ(proxy.callbacks.Seen().size(), messages.size());
    }
}

TEST(Pop3ProxyPipelining, MalformedBoundsStopTheStart) {
    for (const char* name : {"CORVANE_POP3_PROXY_CALLBACK_THREADS", "CORVANE_POP3_PROXY_MESSAGES_IN_FLIGHT"})
        for (const char* value : {"0", "many", "-1"}) {
            SCOPED_TRACE(std::string(name) + "=" + value);
            ProxyFixture proxy(Mailbox({}), {{name, value}});
            // Refused at INIT, with the setting named on standard error (the log is not open yet).
            EXPECT_FALSE(proxy.Started());
        }
}

TEST(Pop3ProxyPipelining, AMessageBackEarlyStillCountsInTheMemoryBudget) {
    // The second message comes back while the first is held by the callback, and waits, re-stuffed for the client,
    // behind it. The third, asked for then, no longer fits in the budget beside the first and the second's
    // rendering.
    const auto messages = {MessageOfSize(4000), MessageOfSize(4001), MessageOfSize(7000)};
    ProxyFixture proxy(Mailbox(messages), {{"CORVANE_POP3_PROXY_MEMORY_BUDGET", "14100"},
                                           {"CORVANE_POP3_PROXY_CALLBACK_THREADS", "4"},
                                           {"CORVANE_POP3_PROXY_MESSAGES_IN_FLIGHT", "3"}});
    ASSERT_TRUE(proxy.Started());
    Rendezvous done;
    proxy.callbacks.handler = [&](BdpIMessage*, const Offered& offered) {
        const int size = static_cast<int>(offered.content.size());
        if (size == 4000) done.WaitFor(7000, std::chrono::seconds(10));
        done.Arrive(size);
    };
    Client client(proxy.Port());
    Login(client);
    client.Send("RETR 1\r\nRETR 2\r\n");
    ASSERT_TRUE(done.WaitFor(4001));
    // The second's worker renders it for the client right after its callback.
    // Nothing tells that the second's worker has rendered it for the client, which it does right after its callback.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    client.Send("RETR 3\r\n");
    for (const auto& message : messages) EXPECT_EQ(client.MultiLine(), Expected(message));
    std::map<std::size_t, std::uint32_t> types;
    for (const auto& offered : proxy.callbacks.Seen()) types[offered.content.size()] = offered.type;
    EXPECT_EQ(types,
              (std::map<std::size_t, std::uint32_t>{
                  {4000, BdpMessageBody::Buffer}, {4001, BdpMessageBody::Buffer}, {7000, BdpMessageBody::File}}));
}

TEST(Pop3ProxyPipelining, QuickCallbacksStayOnTheSessionsThread) {
    // A worker costs a hand-over each way: worth it for a callback that takes its time, not for one that returns
    // at once (the module's, with e-mail protection off). This callback records only its message and thread.
    // Whether a callback was quick is measured, and a loaded machine can stretch any one of them past the bound,
    // so the quick ones are many and one of them on the session's thread shows the choice is made.
    constexpr int Slow = 4;
    constexpr int Count = 40;
    struct Callbacks final : BdpICallbacks {
        _BdpScanResult ScanMessage(BdpIMessage* message) override {
            BdpMessageBody body{};
            message->GetBody(&body);
            const int number = std::atoi(static_cast<const char*>(body.data) + std::strlen("Subject: "));
            if (number >= 1 && number <= Count) threads[number] = ::gettid();
            // A callback that takes its time when asked to.
            if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return BDP_SCAN_RESULT_DELIVER;
        }
        std::atomic<pid_t> threads[Count + 1] = {};
        std::atomic<bool> slow{true};
    } callbacks;
    const auto messages = Numbered(Count);
    Pop3TestServer server(Mailbox(messages));
    const std::string portFile = std::string(std::getenv("CORVANE_TEST_RUN_ROOT")) + "/quick.port";
    CorvaneTestSupport::ScopedEnvironment listen("CORVANE_POP3_PROXY_LISTEN", std::string("127.0.0.1:0"));
    CorvaneTestSupport::ScopedEnvironment file("CORVANE_POP3_PROXY_PORT_FILE", portFile);
    CorvaneTestSupport::ScopedEnvironment upstream("CORVANE_POP3_PROXY_UPSTREAM", server.Endpoint());
    CorvaneTestSupport::ScopedEnvironment workers("CORVANE_POP3_PROXY_CALLBACK_THREADS", std::string("4"));
    CorvaneTestSupport::ScopedEnvironment inFlight("CORVANE_POP3_PROXY_MESSAGES_IN_FLIGHT", std::string("4"));
    Library library;
    std::uint32_t version = BdpInterfaceVersion;
    const std::uint16_t ports[] = {110};
    ASSERT_EQ(library.init(&callbacks, &version, ports, 1), BDP_SUCCESS);
    Client client(static_cast<std::uint16_t>(std::stoul(ReadFile(portFile))));
    Login(client);
    auto retrieve = [&](int first, int last) {
        std::string commands;
        for (int i = first; i <= last; ++i) commands += "RETR " + std::to_string(i) + "\r\n";
        client.Send(commands);
        for (int i = first; i <= last; ++i) EXPECT_EQ(client.MultiLine(), Expected(messages[i - 1]));
    };
    retrieve(1, Slow);
    // The last callback was slow, so the next goes to a worker; it is quick, and so are the rest.
    callbacks.slow = false;
    for (int number = Slow + 1; number <= Count; ++number) retrieve(number, number);
    // Told apart by name once the messages are through: reading a name takes longer than a quick callback.
    auto onWorker = [&](int number) {
        return ReadFile("/proc/self/task/" + std::to_string(callbacks.threads[number]) + "/comm") == "pop3-callback\n";
    };
    std::map<int, bool> first;
    for (int number = 1; number <= Slow + 1; ++number) first[number] = onWorker(number);
    int onSessionsThread = 0;
    for (int number = Slow + 2; number <= Count; ++number) onSessionsThread += onWorker(number) ? 0 : 1;
    library.cleanup();
    EXPECT_EQ(first, (std::map<int, bool>{{1, true}, {2, true}, {3, true}, {4, true}, {5, true}}));
    EXPECT_GT(onSessionsThread, 0);
}

TEST(Pop3ProxyPipelining, AServerClosingInTheThirdMessageDeliversTheFirstTwoAndCutsTheThird) {
    auto options = Mailbox(Numbered(3, 20000));
    options.closeMidMessage = 3;
    ProxyFixture proxy(options);
    ASSERT_TRUE(proxy.Started());
    Rendezvous started;
    proxy.callbacks.handler = [&](BdpIMessage*, const Offered& offered) {
        started.Arrive(Number(offered));
        // Both are still with the callback when the server closes.
        started.WaitFor(Number(offered) == 1 ? 2 : 1);
        // A callback that takes its time, so the server's close meets both with it.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    };
    Client client(proxy.Port());
    Login(client);
    client.Send("RETR 1\r\nRETR 2\r\nRETR 3\r\n");
    EXPECT_EQ(client.MultiLine(), Expected(options.messages[0]));
    EXPECT_EQ(client.MultiLine(), Expected(options.messages[1]));
    bool closed = false;
    const std::string rest = client.MultiLine(&closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(rest.find("\r\n.\r\n"), std::string::npos);
    EXPECT_EQ(proxy.callbacks.Seen().size(), 2u);
}

// However the messages are offered (by workers, or on a session's own thread after quick callbacks), at most
// CALLBACK_THREADS callbacks run at once over all sessions; a message waiting for a place lets its session's time
// limits run, and a session that waits past them ends.
TEST(Pop3ProxyConcurrency, AtMostTheCallbackPlacesRunAtOnceOverAllSessions) {
    for (const char* inFlight : {"1", "2"}) {
        SCOPED_TRACE(inFlight);
        ProxyFixture proxy(Mailbox({"quick\r\n", "slow\r\n"}), {{"CORVANE_POP3_PROXY_CALLBACK_THREADS", "2"},
                                                                {"CORVANE_POP3_PROXY_MESSAGES_IN_FLIGHT", inFlight}});
        ASSERT_TRUE(proxy.Started());
        std::atomic<int> inside{0}, most{0};
        proxy.callbacks.handler = [&](BdpIMessage*, const Offered& offered) {
            const int now = ++inside;
            for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
            }
            // A slow message's callback takes its time: what the case sets up.
            if (offered.content == "slow\r\n") std::this_thread::sleep_for(std::chrono::milliseconds(150));
            --inside;
        };
        std::vector<std::thread> sessions;
        std::atomic<int> whole{0};
        for (int i = 0; i < 8; ++i)
            sessions.emplace_back([&] {
                Client client(proxy.Port());
                Login(client);
                // The quick ones first, so the slow ones may be offered on the sessions' own threads.
                if (Retrieve(client, 1) == Expected("quick\r\n") && Retrieve(client, 1) == Expected("quick\r\n") &&
                    Retrieve(client, 2) == Expected("slow\r\n"))
                    ++whole;
            });
        for (auto& session : sessions) session.join();
        EXPECT_EQ(whole, 8);
        EXPECT_LE(most, 2);
        EXPECT_GE(most, 1);
    }
    // Both places held by callbacks that do not return: a session offering one message at a time waits for a place
    // only as long as its client may wait.
    ProxyFixture proxy(Mailbox({"blocked\r\n", "waiting\r\n"}), {{"CORVANE_POP3_PROXY_CALLBACK_THREADS", "2"},
                                                                 {"CORVANE_POP3_PROXY_MESSAGES_IN_FLIGHT", "1"},
                                                                 {"CORVANE_POP3_PROXY_CLIENT_IDLE_MS", "500"}});
    ASSERT_TRUE(proxy.Started());
    std::atomic<bool> release{false};
    std::atomic<int> blocked{0};
    proxy.callbacks.handler = [&](BdpIMessage*, const Offered& offered) {
        if (offered.content != "blocked\r\n") return;
        ++blocked;
        HoldUntil(release);
    };
    Client first(proxy.Port()), second(proxy.Port()), third(proxy.Port());
    Login(first);
    Login(second);
    Login(third);
    first.Send("RETR 1\r\n");
    second.Send("RETR 1\r\n");
    ASSERT_TRUE(CorvaneTestSupport::PollUntil([&] { return blocked == 2; }));
    third.Send("RETR 2\r\n");
    EXPECT_TRUE(third.ClosedWithin(5000));
    EXPECT_NE(proxy.LogText().find("session ended by its time limit"), std::string::npos);
    EXPECT_EQ(proxy.callbacks.Seen().size(), 2u);
    release = true;
    EXPECT_EQ(first.MultiLine(), Expected("blocked\r\n"));
    EXPECT_EQ(second.MultiLine(), Expected("blocked\r\n"));
}

// The callback models messages, nested to the e-mail module's limit, on whichever thread runs it: a session's own or
// a worker. Each has its own stack size, whatever the process's default (made small here) is.
TEST(Pop3ProxyConcurrency, EveryThreadThatRunsTheCallbackHasTheCallbacksStack) {
    // 1 MiB: an eighth of what the callback needs, and the least the thread sanitizer's runtime starts a thread
    // with (below it every thread start fails with EINVAL there).
    pthread_attr_t small;
    ::pthread_attr_init(&small);
    ::pthread_attr_setstacksize(&small, 1024 * 1024);
    pthread_attr_t previous;
    ::pthread_getattr_default_np(&previous);
    ::pthread_setattr_default_np(&small);
    for (const char* inFlight : {"1", "2"}) {
        SCOPED_TRACE(inFlight);
        ProxyFixture proxy(Mailbox({"m\r\n"}), {{"CORVANE_POP3_PROXY_MESSAGES_IN_FLIGHT", inFlight},
                                                {"CORVANE_POP3_PROXY_CALLBACK_THREADS", "2"}});
        ASSERT_TRUE(proxy.Started());
        std::atomic<std::size_t> stack{0};
        proxy.callbacks.handler = [&](BdpIMessage*, const Offered&) {
            pthread_attr_t attributes;
            std::size_t size = 0;
            if (::pthread_getattr_np(::pthread_self(), &attributes) == 0) {
                ::pthread_attr_getstacksize(&attributes, &size);
                ::pthread_attr_destroy(&attributes);
            }
            stack = size;
        };
        Client client(proxy.Port());
        Login(client);
        EXPECT_EQ(Retrieve(client, 1), Expected("m\r\n"));
        EXPECT_GE(stack.load(), 8u << 20);
    }
    ::pthread_setattr_default_np(&previous);
    ::pthread_attr_destroy(&previous);
    ::pthread_attr_destroy(&small);
}

TEST(Pop3ProxyConcurrency, EightClientsEachGetTheirOwnMessages) {
    std::vector<std::string> messages;
    for (int i = 0; i < 8; ++i)
        messages.push_back("Subject: " + std::to_string(i) + "\r\n\r\n" + MessageOfSize(50000 + i));
    ProxyFixture proxy(Mailbox(messages));
    ASSERT_TRUE(proxy.Started());
    std::vector<std::thread> clients;
    std::atomic<int> right{0};
    for (int i = 0; i < 8; ++i)
        clients.emplace_back([&, i] {
            Client client(proxy.Port());
            if (client.Line().rfind("+OK", 0) != 0) return;
            for (int round = 0; round < 3; ++round) {
                client.Send("RETR " + std::to_string(i + 1) + "\r\n");
                if (client.MultiLine() == Expected(messages[i])) ++right;
            }
        });
    for (auto& client : clients) client.join();
    EXPECT_EQ(right, 24);
    EXPECT_EQ(proxy.callbacks.Seen().size(), 24u);
}

}  // namespace
}  // namespace Pop3ProxyTest
