// The mail-out of a recovery PIN against the loopback test server: what goes on the wire (the stored address and
// a fresh four-digit PIN, never what the program gave), what each answer does to the lock, and the limits.
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SoapTestServer.h"
#include "CorvaneTestSupport/Wait.h"
#include "PinCodeServiceStub.h"
#include "PinCodeServiceWrapper.h"
#include "PinCodeTestSupport.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <gmock/gmock.h>
#include <boost/beast/core/detail/base64.hpp>
#include <boost/signals2/connection.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

namespace PinCodeTests {
namespace {

using namespace std::chrono_literals;
using CorvaneTestSupport::SoapTestServer;

// Drives the lock's mail-out end to end: a test queues canned answers on a local server, asks the
// lock to send, waits for the recorded event, then reads the mailed PIN out of the captured
// request. That PIN is typed back in for one of two users to see whether it opens a session. Time
// limits are tested by moving a fake clock, so a day passes at once. This path ends the configured
// endpoint and also keys the queued answers and captured requests, so those uses must agree.
const std::string Path = "/pincode.asmx";

// The fixture name is relative to the fixtures directory. The status is separate from the body, so
// a fault document can be sent with 500.
SoapTestServer::Answer Answer(const std::string& fixture, int status = 200) {
    SoapTestServer::Answer answer;
    answer.status = status;
    answer.body = SoapTestServer::Fixture(std::string(CORVANE_PIN_CODE_FIXTURES "/") + fixture);
    return answer;
}

// A plain text search, not an XML parser: it takes the first opening tag that begins with the
// name, so attributes may follow it. A missing element gives "(absent)", which keeps it distinct
// from one that is present but empty.
std::string Element(const std::string& body, const std::string& name) {
    const std::size_t open = body.find("<tempuri:" + name);
    if (open == std::string::npos) return "(absent)";
    const std::size_t end = body.find('>', open);
    // A self-closing element has a slash just before the bracket and no closing tag to look for.
    if (body[end - 1] == '/') return "";
    const std::size_t close = body.find("</tempuri:" + name + ">", end);
    // With Language holding "de" at the start of the text, the bracket is at 17 and the closing
    // tag at 20, so 20 - 17 - 1 = 2 characters are taken.
    return body.substr(end + 1, close - end - 1);
}

// The buffer is sized for the upper bound and then cut to the bytes really written, since padding
// makes the two differ: a four-digit PIN is 8 characters in Base64, which reserves 6 bytes and
// yields 4. Without the cut, trailing zero bytes would spoil the length check and the comparison
// with a typed PIN.
std::string Base64Decoded(const std::string& text) {
    std::string decoded(boost::beast::detail::base64::decoded_size(text.size()), '\0');
    decoded.resize(boost::beast::detail::base64::decode(&decoded[0], text.data(), text.size()).first);
    return decoded;
}

// Starts each test with a running lock that has a PIN and a stored address and whose endpoint is
// the local server. Answer counts are cumulative over a test, so a second mail-out must wait for
// 2, not 1.
class MailOutTest : public PinLockFixture {
  protected:
    void SetUp() override {
        CorvaneTestSupport::WriteFile(settings_, "{\"pin_mail_out\": {\"endpoint\": \"" + server_.Url(Path) + "\"}}");
        ::chmod(settings_.c_str(), 0600);
        StartLock();
        options_->SetPin(Pin);
        options_->RetrievalEmail(L"owner@example.org");
        // Drops whatever the set-up raised, so that counts and event lists begin with the test's
        // own requests.
        events_->Clear();
    }
    // Asks for a mail-out as a program would, with a PIN and an address of its own, and waits for the answer.
    std::string MailOut(std::size_t answers) {
        // The PIN and address given here differ from the stored ones on purpose, so a test can
        // tell which went out.
        director_->SendPin("123456789", L"attacker@example.net", L"de", 2);
        if (!WaitForAnswers(answers)) return "no answer";
        const auto all = events_->All();
        return all.back();
    }
    // Successes and failures both count as answers. A false result means that the patience ran out
    // first.
    bool WaitForAnswers(std::size_t answers) {
        return CorvaneTestSupport::PollUntil(
            [&] { return events_->Count("sent") + events_->Count("send failed") >= answers; }, Patience);
    }
    // The index is zero-based over the requests captured so far. A mail-out refused before
    // reaching the server adds no request, so this index can lag behind the number of answers.
    std::string MailedPin(std::size_t request) {
        const auto requests = server_.Requests(Path);
        return requests.size() > request ? Base64Decoded(Element(requests[request].body, "Pin")) : "(none)";
    }

    // Members are initialised in the order declared, and the environment variable below takes its
    // value from this path, so it must stay first.
    boost::filesystem::path settings_ = folder_.Path() / "WebServices.json";
    CorvaneTestSupport::ScopedEnvironment environment_{"CORVANE_WEB_SERVICES", settings_.string()};
    SoapTestServer server_;
};

TEST_F(MailOutTest, TheStoredAddressAndAFreshFourDigitPinGoOut) {
    server_.Enqueue(Path, Answer("sent-true.xml"));
    EXPECT_EQ(MailOut(1), "sent");
    const auto requests = server_.Requests(Path);
    ASSERT_EQ(requests.size(), 1u);
    const std::string& body = requests[0].body;
    const std::string action = std::string(CORVANE_PIN_SERVICE_NAMESPACE) + "SendPinCode";
    EXPECT_EQ(requests[0].requestLine, "POST /pincode.asmx HTTP/1.1");
    EXPECT_EQ(requests[0].headers.at("soapaction"), "\"" + action + "\"");
    EXPECT_EQ(Element(body, "Email"), "owner@example.org");
    EXPECT_EQ(Element(body, "Language"), "de");
    EXPECT_EQ(Element(body, "Product"), "CorvaneHome");
    const std::string mailed = MailedPin(0);
    ASSERT_EQ(mailed.size(), 4u) << "the program's nine-digit PIN is not what went out";
    EXPECT_EQ(mailed.find_first_not_of("0123456789"), std::string::npos);
    // Searches the whole body, so the caller's address would be found in whichever element carried
    // it.
    EXPECT_EQ(body.find("attacker"), std::string::npos);
    // Neither the address nor the mailed PIN may show up in a log message.
    for (const auto& line : logger_->Lines()) {
        EXPECT_EQ(line.message.find(L"owner@example.org"), std::wstring::npos);
        EXPECT_EQ(line.message.find(StringHelper::ToWide(mailed)), std::wstring::npos);
    }
}

TEST_F(MailOutTest, TheRecoveryPinOpensASessionAndBecomesThePinTheOldOneWorkingUntilThen) {
    server_.Enqueue(Path, Answer("sent-one-soap11.xml"));
    ASSERT_EQ(MailOut(1), "sent");
    const std::wstring recovery = StringHelper::ToWide(MailedPin(0));
    director_->ForcePinFor(UserA, Pin);
    EXPECT_TRUE(director_->PinConfirmedFor(UserA)) << "the old PIN works until the recovery PIN is used";
    director_->ForcePinFor(UserB, recovery);
    EXPECT_TRUE(director_->PinConfirmedFor(UserB));
    EXPECT_FALSE(director_->PinConfirmedFor(UserA)) << "the PIN changed: other sessions end";
    director_->ForcePinFor(UserA, Pin);
    EXPECT_FALSE(director_->PinConfirmedFor(UserA)) << "the old PIN is gone";
    // Typing the recovery PIN a second time still works, because its first use made it the regular
    // PIN.
    director_->ForcePinFor(UserA, recovery);
    EXPECT_TRUE(director_->PinConfirmedFor(UserA));
}

TEST_F(MailOutTest, ARecoveryPinLastsADay) {
    server_.Enqueue(Path, Answer("sent-true.xml"));
    ASSERT_EQ(MailOut(1), "sent");
    // Exactly 24 hours is already too late: the end of the day is not part of the PIN's lifetime.
    clock_->Advance(24h);
    director_->ForcePinFor(UserA, StringHelper::ToWide(MailedPin(0)));
    EXPECT_FALSE(director_->PinConfirmedFor(UserA));
}

TEST_F(MailOutTest, AFailedMailOutChangesNothing) {
    const struct {
        const char* what;
        SoapTestServer::Answer answer;
    } cases[] = {
        {"fault", Answer("fault12.xml", 500)},
        {"HTTP 500 without fault",
         [] {
             // Built by hand because the helper takes its body from a fixture, while this case
             // needs plain text that is not SOAP.
             SoapTestServer::Answer answer;
             answer.status = 500;
             answer.contentType = "text/plain";
             answer.body = "broken";
             return answer;
         }()},
        {"answered false", Answer("sent-false.xml")},
        {"result absent", Answer("sent-absent.xml")},
    };
    std::size_t answers = 0;
    for (const auto& c : cases) {
        server_.Enqueue(Path, c.answer);
        EXPECT_EQ(MailOut(++answers), "send failed") << c.what;
        // Answer n belongs to request n - 1, which holds because every case here reaches the
        // server.
        director_->ForcePinFor(UserA, StringHelper::ToWide(MailedPin(answers - 1)));
        EXPECT_FALSE(director_->PinConfirmedFor(UserA)) << c.what << ": the mailed PIN counts for nothing";
    }
    // The clock never moves between the four cases, so had a failure started the quarter-hour
    // wait, the next case would not have got as far as the server.
    EXPECT_EQ(server_.Requests(Path).size(), 4u) << "failures do not count against the limits";
    EXPECT_EQ(Logged(Logger::LevelError, L"send pin failed. result : "), 4u);
    director_->ForcePinFor(UserA, Pin);
    EXPECT_TRUE(director_->PinConfirmedFor(UserA));
}

// A mail-out the service confirmed but the store could not count is told as failed, and its recovery PIN opens
// nothing: the PIN and the count are one write. (Kept as two, the second refused, the lock answered "failed" while
// the recovery PIN it had already kept opened a session, uncounted against the limits.)
TEST_F(MailOutTest, AMailOutTheStoreCannotCountLeavesNoRecoveryPin) {
    {
        // The inner scope closes this second connection to the store before the mail-out starts.
        sqlitepp::session store((folder_.Path() / "Options" / "PinCode.db").string());
        // The trigger fires just for updates that set the count column. ABORT undoes the whole
        // statement, so anything written along with the count is undone too.
        store.exec(
            "CREATE TRIGGER refuse BEFORE UPDATE OF mail_out_count ON pin_code_options BEGIN SELECT "
            "RAISE(ABORT, 'the store refuses'); END");
    }
    server_.Enqueue(Path, Answer("sent-true.xml"));
    EXPECT_EQ(MailOut(1), "send failed");
    ASSERT_EQ(server_.Requests(Path).size(), 1u) << "the service was asked";
    director_->ForcePinFor(UserA, StringHelper::ToWide(MailedPin(0)));
    EXPECT_FALSE(director_->PinConfirmedFor(UserA)) << "the mailed PIN is no PIN";
    director_->ForcePinFor(UserA, Pin);
    EXPECT_TRUE(director_->PinConfirmedFor(UserA));
}

TEST_F(MailOutTest, OneMailOutPerQuarterHourAndFivePerDay) {
    std::size_t answers = 0;
    server_.Enqueue(Path, Answer("sent-true.xml"));
    ASSERT_EQ(MailOut(++answers), "sent");
    clock_->Advance(14min);
    EXPECT_EQ(MailOut(++answers), "send failed");
    EXPECT_EQ(server_.Requests(Path).size(), 1u);
    // Start at a day's beginning so that five mail-outs 15 minutes apart fall into one day.
    const auto sinceMidnight = clock_->Now().time_since_epoch() % 24h;
    // Moves on to the next midnight: from 13:20, for example, by 10 hours 40 minutes.
    clock_->Advance(std::chrono::duration_cast<std::chrono::milliseconds>(24h - sinceMidnight));
    for (int i = 0; i < 5; ++i) {
        server_.Enqueue(Path, Answer("sent-true.xml"));
        ASSERT_EQ(MailOut(++answers), "sent") << i;
        // The five go out at 00:00, 00:15, 00:30, 00:45 and 01:00, so a gap of exactly 15 minutes
        // is enough. The last step leaves the clock at 01:15, where the daily limit alone can
        // refuse the sixth.
        clock_->Advance(15min);
    }
    // The refused sixth never fetches this answer, so it is still queued for the mail-out of the
    // next day, which queues none itself.
    server_.Enqueue(Path, Answer("sent-true.xml"));
    EXPECT_EQ(MailOut(++answers), "send failed") << "a sixth on the same day";
    clock_->Advance(24h);
    EXPECT_EQ(MailOut(++answers), "sent") << "the next day";
}

TEST_F(MailOutTest, NoAddressNoMailAndTwoAtOnceGiveOneAnswerToWhoeverAskedFirst) {
    options_->RetrievalEmail(L"");
    EXPECT_EQ(MailOut(1), "send failed");
    EXPECT_EQ(server_.RequestCount(), 0u);

    options_->RetrievalEmail(L"owner@example.org");
    SoapTestServer::Answer slow = Answer("sent-true.xml");
    // Keeps the first mail-out in progress long enough for the second request to find it busy.
    slow.delay = 300ms;
    server_.Enqueue(Path, slow);
    director_->SendPinFor(UserA, "", L"", L"de", 2);
    director_->SendPinFor(UserB, "", L"", L"de", 2);
    // The two answers are the earlier failure without an address and the first user's success. The
    // busy request is logged but raises no event.
    ASSERT_TRUE(WaitForAnswers(2));
    // Nothing more happens within a while: a third answer, were one coming, would follow the two already heard.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(events_->Count("sent"), 1u);
    EXPECT_EQ(events_->Count("send failed"), 1u) << "only the first request without an address";
    EXPECT_EQ(Logged(Logger::LevelInfo, L"send pin is busy"), 1u);
    EXPECT_EQ(server_.RequestCount(), 1u);
    EXPECT_THAT(events_->AnsweredFor(), ::testing::ElementsAre(::geteuid(), UserA))
        << "the answer is for whoever asked for that mail-out, not for the user refused as busy meanwhile";
}

// A program that asks again the moment it hears an answer (here on the answer's own thread, the earliest it can)
// gets an answer to that request too: the mail-out that answered is no longer busy.
TEST_F(MailOutTest, AskingAgainOnHearingTheAnswerIsAnsweredToo) {
    server_.Enqueue(Path, Answer("sent-true.xml"));
    // Atomic because the handler runs on another thread than the test, and declared before the
    // connection so that it outlives it.
    std::atomic<bool> first{true};
    boost::signals2::scoped_connection again(director_->Signals()->PinCodeSendSucceeded([&](std::uint32_t) {
        if (first.exchange(false)) director_->SendPin("", L"", L"de", 2);
    }));
    director_->SendPin("", L"", L"de", 2);
    ASSERT_TRUE(WaitForAnswers(2)) << ::testing::PrintToString(events_->All());
    EXPECT_EQ((std::vector<std::string>{"sent", "send failed"}), events_->All())
        << "the second within the quarter hour";
    // Shows that the second request was refused by the time limit and not because the first still
    // counted as running.
    EXPECT_EQ(Logged(Logger::LevelInfo, L"send pin is busy"), 0u);
    EXPECT_EQ(server_.RequestCount(), 1u);
}

TEST_F(MailOutTest, StopCutsAMailOutInProgressShort) {
    SoapTestServer::Answer slow = Answer("sent-true.xml");
    slow.delay = 30s;
    server_.Enqueue(Path, slow);
    director_->SendPin("", L"", L"de", 2);
    // Stopping before the request has arrived would not exercise a mail-out in progress.
    ASSERT_TRUE(server_.WaitForRequest(Path, 1, Patience));
    const auto started = std::chrono::steady_clock::now();
    director_->Stop();
    director_->Join();
    // Real time, not the fake clock: well under the server's 30-second delay, so waiting for the
    // answer would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_EQ(events_->Count("sent"), 0u);
    director_->ForcePinFor(UserA, StringHelper::ToWide(MailedPin(0)));
    EXPECT_FALSE(director_->PinConfirmedFor(UserA)) << "an unconfirmed mail-out leaves no recovery PIN";
}

// Codes 2, 3 and 4 have products of their own. Code 1 gives Lite, and so do the values 0 and 99,
// which shows the fallback.
TEST(PinCodeServiceProducts, EditionCodesMapToTheServicesNames) {
    const struct {
        std::int32_t code;
        int product;
    } cases[] = {
        {2, PinCodeService::tempuri__Products__CorvaneHome}, {3, PinCodeService::tempuri__Products__CorvanePlus},
        {4, PinCodeService::tempuri__Products__CorvaneMax},  {1, PinCodeService::tempuri__Products__CorvaneLite},
        {0, PinCodeService::tempuri__Products__CorvaneLite}, {99, PinCodeService::tempuri__Products__CorvaneLite}};
    for (const auto& c : cases) EXPECT_EQ(PinCodeService::Wrapper::ProductOf(c.code), c.product) << c.code;
}

}  // namespace
}  // namespace PinCodeTests
