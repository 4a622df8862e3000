// The promotion module: what its client puts on the wire and makes of each answer, and where its director differs
// from the notice module's (the keeper both are built on is tested with the notice module).
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SoapTestServer.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"
#include "DirectorImpl.h"
#include "KeeperTestSupport.h"
#include "Logger/LoggerHolder.h"
#include "ParametersImpl.h"
#include "PromoServiceWrapper.h"
#include "RecordingLogger.h"
#include "StateDatabase.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <sys/stat.h>

#include <thread>

namespace {

using CorvaneTestSupport::ScopedEnvironment;
using CorvaneTestSupport::SoapTestServer;
using CorvaneTestSupport::TemporaryFolder;
using CorvaneTestSupport::WriteFile;
using KeeperTests::Element;
using KeeperTests::Events;
using KeeperTests::StepClock;
using namespace std::chrono_literals;

const std::string Path = "/ads.asmx";

// A file name containing "11" marks a SOAP 1.1 answer, which travels as text/xml; the other
// fixtures keep the server's default content type. Name new fixtures accordingly.
SoapTestServer::Answer Answer(const std::string& fixture, int status = 200) {
    SoapTestServer::Answer answer;
    answer.status = status;
    answer.body = SoapTestServer::Fixture(std::string(CORVANE_PROMO_FIXTURES "/") + fixture);
    if (fixture.find("11") != std::string::npos) answer.contentType = "text/xml; charset=utf-8";
    return answer;
}

// The SOAP 1.2 fixture under another id. The id written here must stay the fixture's own: if it is
// not found, replace throws std::out_of_range.
SoapTestServer::Answer Promo(const std::string& id) {
    SoapTestServer::Answer answer = Answer("promo-soap12.xml");
    const std::string original = "9a7b3c1d-0000-4000-8000-00000000aaaa";
    answer.body.replace(answer.body.find(original), original.size(), id);
    return answer;
}

// Client and director run against a local SOAP server, with settings file, data folder, logger and
// clock all replaced. Client tests call GetPromo directly; director tests call Make first.
class PromoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Logger::LoggerHolder::Instance().Set(logger_);
        Endpoint("");
    }
    // The handlers capture this fixture, so the director's threads must have ended before its
    // members go. A test may already have called Stop and Join itself; they are then called a
    // second time.
    void TearDown() override {
        if (director_) {
            director_->Stop();
            director_->Join();
        }
        // The director goes before the logger is taken away, so what it logs while ending still
        // reaches the recorder.
        director_.reset();
        Logger::LoggerHolder::Instance().Set(nullptr);
    }

    // The argument is pasted into the JSON right after the endpoint's value, so it is either empty
    // or starts with a comma, as in the stall_timeout test.
    void Endpoint(const std::string& timeouts) {
        WriteFile(settings_, "{\"promotions\": {\"endpoint\": \"" + server_.Url(Path) + "\"" + timeouts + "}}");
        ::chmod(settings_.c_str(), 0600);
    }

    // Left to each test rather than done in SetUp, so that a test can rewrite the settings file
    // before the director exists.
    void Make() {
        director_ = DllHelper::Create<CorvanePromo::Detail::DirectorImpl>(
            DllHelper::Create<CorvanePromo::Detail::ParametersImpl>(), clock_);
        const auto signals = director_->Signals();
        signals->PromoAvailable([this](boost::intrusive_ptr<CorvanePromo::IPromo> promo) {
            // Narrows the id character by character, which is enough for the ASCII ids used here.
            events_.Add("available:" + std::string(promo->Id().begin(), promo->Id().end()));
        });
        signals->NoPromoAvailable([this] { events_.Add("none"); });
        signals->CheckForPromoByScheduler([this] { events_.Add("recheck"); });
    }

    // Runs one check answered with `answer` and returns the event it produced.
    std::string Check(const SoapTestServer::Answer& answer) {
        server_.Enqueue(Path, answer);
        // Counted before the check starts; taken afterwards, the count could already include the
        // event and the wait would run out.
        const std::size_t before = events_.All().size();
        director_->CheckForPromo(2, "de");
        EXPECT_TRUE(events_.WaitFor(before + 1));
        // The event is raised while the check may still be winding up. Without this wait, the next
        // check could be dropped as busy.
        CorvaneTestSupport::PollUntil([&] { return !director_->Checking(); }, std::chrono::seconds(5));
        EXPECT_FALSE(director_->Checking());
        return events_.Last();
    }

    // Where the director is expected to put Promo.db, below the folder that CORVANE_COMMON_APPDATA
    // is pointed at.
    boost::filesystem::path Options() const { return data_.Path() / "Tallomir" / "Corvane 11" / "Options"; }

    // Declaration order matters: commonData_ is built from data_, settings_ from folder_ and
    // environment_ from settings_. The director stands last, so that it would be destroyed before
    // the events and the clock it uses.
    TemporaryFolder data_;
    ScopedEnvironment commonData_{"CORVANE_COMMON_APPDATA", data_.Path().string()};
    TemporaryFolder folder_;
    boost::filesystem::path settings_ = folder_.Path() / "WebServices.json";
    ScopedEnvironment environment_{"CORVANE_WEB_SERVICES", settings_.string()};
    SoapTestServer server_;
    const boost::shared_ptr<LoggerTests::RecordingLogger> logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
    const boost::shared_ptr<StepClock> clock_ = boost::make_shared<StepClock>();
    Events events_;
    boost::intrusive_ptr<CorvanePromo::Detail::DirectorImpl> director_;
};

TEST_F(PromoTest, TheRequestOnTheWire) {
    server_.Enqueue(Path, Answer("promo-soap12.xml"));
    ASSERT_TRUE(PromoService::Wrapper::GetPromo(2, L"de", L"11.12.945.9202"));
    const auto requests = server_.Requests(Path);
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    const std::string action = std::string(CORVANE_PROMO_SERVICE_NAMESPACE) + "GetPromotion";
    EXPECT_EQ(request.requestLine, "POST /ads.asmx HTTP/1.1");
    // SOAP 1.2 carries the action inside the content type; the separate soapaction header of SOAP
    // 1.1 is expected as well, with the same value.
    EXPECT_EQ(request.headers.at("content-type"), "application/soap+xml; charset=utf-8; action=\"" + action + "\"");
    EXPECT_EQ(request.headers.at("soapaction"), "\"" + action + "\"");
    EXPECT_NE(request.body.find("xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\""), std::string::npos);
    EXPECT_EQ(request.body.find("SOAP-ENV:Header"), std::string::npos);
    // One unbroken string pins several things together: the order of the elements, the ns prefix
    // on each of them, and that the request element has no xsi:type attribute.
    EXPECT_NE(request.body.find("<ns:GetPromotion><ns:request><ns:Version>11.12.945.9202</ns:Version><ns:Language>de"
                                "</ns:Language><ns:Product>CorvaneHome</ns:Product></ns:request></ns:GetPromotion>"),
              std::string::npos)
        << request.body;
}

TEST_F(PromoTest, EditionCodesAndLanguagesOnTheWire) {
    // Three codes have an edition of their own; 0, 1, 5 and -1 stand for the rest, below, between
    // and above them, and fall back to CorvaneLite.
    const std::pair<int, const char*> editions[] = {{2, "CorvaneHome"}, {3, "CorvanePlus"}, {4, "CorvaneMax"},
                                                    {0, "CorvaneLite"}, {1, "CorvaneLite"}, {5, "CorvaneLite"},
                                                    {-1, "CorvaneLite"}};
    for (const auto& edition : editions) {
        server_.Enqueue(Path, Answer("promo-soap12.xml"));
        // Edition 0 also carries the empty language, so one loop covers both questions. The
        // promotion returned is of no interest here.
        PromoService::Wrapper::GetPromo(edition.first, edition.first == 0 ? L"" : L"fr", L"11.12.945.9202");
    }
    const auto requests = server_.Requests(Path);
    ASSERT_EQ(requests.size(), std::size(editions));
    for (std::size_t i = 0; i < std::size(editions); ++i) {
        EXPECT_EQ(Element(requests[i].body, "Product"), editions[i].second) << editions[i].first;
        // An empty Language must be present but empty, which Element reports differently from the
        // "(absent)" expected for Type below.
        EXPECT_EQ(Element(requests[i].body, "Language"), editions[i].first == 0 ? "" : "fr");
        EXPECT_EQ(Element(requests[i].body, "Type"), "(absent)");
    }
}

TEST_F(PromoTest, WhatEachAnswerGivesTheModule) {
    struct Case {
        const char* name;
        SoapTestServer::Answer answer;
        bool promo;
        std::wstring debug;  // a 1000 line that must be there
        std::wstring error;  // a 4000 line that must be there; empty: no 4000 line
    };
    // An untitled promotion is a valid answer that is merely dropped, so it leaves a debug line
    // and no error. A missing result, a fault and a bare HTTP 500 are errors.
    const Case cases[] = {
        {"SOAP 1.2 promotion", Answer("promo-soap12.xml"), true,
         L"promo id=9a7b3c1d-0000-4000-8000-00000000aaaa. success=1", L""},
        {"SOAP 1.1 promotion with an unknown element", Answer("promo-soap11.xml"), true, L"promo id=P-11. success=1",
         L""},
        {"empty Title", Answer("promo-no-title.xml"), false, L"promo id=P-untitled. success=0", L""},
        {"empty response", Answer("promo-empty.xml"), false, L"get promo. product id=2. language=de",
         L"response.GetPromotionResult is invalid"},
        {"SOAP 1.1 fault", Answer("promo-fault11.xml", 500), false, L"", L"Offer store unavailable"},
        {"HTTP 500 without body", SoapTestServer::Answer{500, {}, "text/plain", ""}, false, L"",
         L"couldn't get promo. result="},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that a count of 1 speaks of this call alone.
        logger_->Clear();
        server_.Enqueue(Path, c.answer);
        const auto promo = PromoService::Wrapper::GetPromo(2, L"de", L"11.12.945.9202");
        EXPECT_EQ(static_cast<bool>(promo), c.promo) << c.name;
        if (!c.debug.empty()) {
            EXPECT_EQ(logger_->Count(Logger::LevelDebug, c.debug), 1u) << c.name;
        }
        if (c.error.empty()) {
            EXPECT_EQ(logger_->Find(Logger::LevelError, L"").size(), 0u) << c.name;
        } else {
            EXPECT_EQ(logger_->Count(Logger::LevelError, c.error), 1u) << c.name;
            // Result 0 is SOAP_OK: a failure logged with it would mean the status was lost on the
            // way to the log.
            EXPECT_EQ(logger_->Count(Logger::LevelError, L"couldn't get promo. result=0"), 0u) << c.name;
        }
    }
    // Each member filled by its name.
    server_.Enqueue(Path, Answer("promo-soap12.xml"));
    // The table shows just whether a promotion came back; two texts swapped between members would
    // pass it, so they are compared here.
    const auto promo = PromoService::Wrapper::GetPromo(2, L"de", L"11.12.945.9202");
    ASSERT_TRUE(promo);
    EXPECT_EQ(promo->Title, L"Angebot");
    EXPECT_EQ(promo->Short, L"Drei Ger\u00e4te, ein Preis");
    EXPECT_EQ(promo->DetailUrl, L"https://www.corvane.example/angebot");
}

TEST_F(PromoTest, TheBuildsDefaultEndpointSendsNothingAndLogsNoError) {
    // Names under .invalid are reserved and never resolve. Check still queues an answer at the
    // local server, and the zero connections below show that nothing fetched it.
    WriteFile(settings_, "{\"promotions\": {\"endpoint\": \"https://ads.corvane.invalid/ads.asmx\"}}");
    Make();
    EXPECT_EQ(Check(Promo("P-1")), "none");
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"").size(), 0u);
    EXPECT_EQ(server_.Connections(), 0u);
}

TEST_F(PromoTest, TheDirectorUnderItsOwnNamesAndDatabase) {
    Make();
    director_->SetCurrentPromoShowed();
    EXPECT_FALSE(director_->GetCurrentPromoDismissed());
    // One line from the setter and one from the getter: without a promotion, both log and change
    // nothing.
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"no current promo"), 2u);

    EXPECT_EQ(Check(Promo("SAME")), "available:SAME");
    EXPECT_EQ(logger_->Count(Logger::LevelDebug, L"checking for promo"), 1u);
    EXPECT_EQ(logger_->Count(Logger::LevelDebug, L"promo available. id=SAME"), 1u);
    director_->SetCurrentPromoShowed();
    EXPECT_TRUE(director_->GetCurrentPromoShowed());
    EXPECT_EQ(Check(Promo("SAME")), "available:SAME");  // shown only: still announced
    director_->SetCurrentPromoDismissed();
    // Read without waiting, because a dismissal raises its event on the calling thread before it
    // returns.
    EXPECT_EQ(events_.Last(), "none");
    EXPECT_FALSE(director_->CurrentPromo());
    EXPECT_EQ(Check(Promo("SAME")), "none");
    // Still 1 although "none" was raised twice: the dismissal raises the event without this line,
    // the check for a dismissed id writes it.
    EXPECT_EQ(logger_->Count(Logger::LevelDebug, L"no new promo available"), 1u);

    // The records lie in Promo.db: a notice dismissed with another identifier's twin hides no promotion, and the
    // promotion's records never reach Notice.db.
    CorvaneNotice::Detail::StateDatabase notices("Notice.db");
    notices.Prepare();
    notices.AddDismissed(L"TWIN");
    EXPECT_EQ(Check(Promo("TWIN")), "available:TWIN");
    EXPECT_FALSE(notices.IsDismissed(L"SAME"));
    EXPECT_TRUE(boost::filesystem::exists(Options() / "Promo.db"));

    // Busy: a second check while one runs is dropped with the module's own text.
    SoapTestServer::Answer slow = Promo("SLOW");
    // Long enough for the second request below to find the first check still running.
    slow.delay = 500ms;
    server_.Enqueue(Path, slow);
    director_->CheckForPromo(2, "de");
    // The fifth request: three checks for SAME and one for TWIN came before. Once it has arrived,
    // the slow check is certainly under way.
    ASSERT_TRUE(server_.WaitForRequest(Path, 5, 5s));
    director_->CheckForPromo(2, "de");
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"promo is busy"), 1u);
    // Five events so far: SAME announced twice, "none" from the dismissal, "none" from the check
    // after it, then TWIN. The dropped check adds none, so the sixth is SLOW.
    ASSERT_TRUE(events_.WaitFor(6));
    EXPECT_EQ(events_.Last(), "available:SLOW");
}

TEST_F(PromoTest, TheRecheckSignalComesEveryFourHoursNeverAtOnce) {
    Make();
    // Once the thread is in its first wait, an announcement made at start would already be in the
    // list.
    ASSERT_TRUE(clock_->WaitForWaits(1));
    EXPECT_TRUE(events_.All().empty());
    clock_->Release();
    ASSERT_TRUE(events_.WaitFor(1));
    // The second wait shows the thread went back to sleep after one signal, so the periods and
    // events below no longer change.
    ASSERT_TRUE(clock_->WaitForWaits(2));
    // Milliseconds: 4 * 60 * 60 * 1000 = 14400000.
    EXPECT_EQ(clock_->Periods(), (std::vector<long long>{14400000, 14400000}));
    EXPECT_EQ(events_.All(), std::vector<std::string>{"recheck"});
    const auto start = std::chrono::steady_clock::now();
    // The thread now sits in a four-hour wait, so Stop has to wake it for Join to return within
    // the second.
    director_->Stop();
    director_->Join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST_F(PromoTest, StopEndsACheckTheServiceNeverAnswers) {
    // Both timeouts lie far beyond the two seconds allowed below, so a quick end can come from
    // Stop alone.
    Endpoint(", \"stall_timeout\": 120, \"exchange_timeout\": 120");
    Make();
    SoapTestServer::Answer never;
    never.delay = 600s;
    server_.Enqueue(Path, never);
    director_->CheckForPromo(2, "de");
    // Stop must meet a call in progress; without this wait it might come before the request was
    // sent.
    ASSERT_TRUE(server_.WaitForRequest(Path, 1, 5s));
    const auto start = std::chrono::steady_clock::now();
    director_->Stop();
    director_->Join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    // A check cut short still reports its end, and does so before Join returns.
    EXPECT_EQ(events_.Last(), "none");
    EXPECT_TRUE(server_.WaitForClientClose(5s));
}

}  // namespace
