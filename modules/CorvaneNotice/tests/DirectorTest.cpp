// The notice director: checks, the current notice, the shown and dismissed records, the re-check thread and
// shutting down while the service does not answer.
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SoapTestServer.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Thrown.h"
#include "CorvaneTestSupport/Wait.h"
#include "DirectorImpl.h"
#include "KeeperTestSupport.h"
#include "Logger/LoggerHolder.h"
#include "ParametersImpl.h"
#include "PlatformHelpers/CorvaneCommon/StoreFailure.h"
#include "RecordingLogger.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/condition_variable.hpp>

#include <sqlitepp/sqlitepp.h>
#include <sys/stat.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using CorvaneTestSupport::ScopedEnvironment;
using CorvaneTestSupport::SoapTestServer;
using CorvaneTestSupport::TemporaryFolder;
using CorvaneTestSupport::WriteFile;
using namespace std::chrono_literals;
using KeeperTests::Events;
using KeeperTests::StepClock;

const std::string NoticePath = "/notices.asmx";

// Puts the wanted identifier in place of the fixture's. The fixture has to contain that
// identifier: otherwise find gives npos and replace throws std::out_of_range.
std::string NoticeAnswer(const std::string& id) {
    std::string body = SoapTestServer::Fixture(CORVANE_NOTICE_FIXTURES "/notice-soap12.xml");
    const std::string original = "3f2504e0-4f89-11d3-9a0c-0305e82c3301";
    body.replace(body.find(original), original.size(), id);
    return body;
}

SoapTestServer::Answer Notice(const std::string& id) {
    SoapTestServer::Answer answer;
    answer.body = NoticeAnswer(id);
    return answer;
}

// A SOAP fault travels with HTTP status 500, so the client meets both at once.
SoapTestServer::Answer Fault() {
    SoapTestServer::Answer answer;
    answer.status = 500;
    answer.body = SoapTestServer::Fixture(CORVANE_NOTICE_FIXTURES "/notice-fault12.xml");
    return answer;
}

// Runs a real director against a local SOAP server, with its own data folder, settings file and
// recording logger. Time moves only when a test releases the step clock, so no re-check event
// mixes with those of a check.
class NoticeDirectorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Logger::LoggerHolder::Instance().Set(logger_);
        // The settings lead the client to the local server. They are written before a test makes
        // its director.
        WriteFile(settings_, "{\"notices\": {\"endpoint\": \"" + server_.Url(NoticePath) + "\"}}");
        ::chmod(settings_.c_str(), 0600);
    }
    // The signal handlers write to events_ through this fixture, so both threads are ended here,
    // before the members go. Stop comes first, or Join would wait for a scheduler that sits in the
    // step clock. A test that has already released its director skips this part.
    void TearDown() override {
        if (director_) {
            director_->Stop();
            director_->Join();
        }
        director_.reset();
        Logger::LoggerHolder::Instance().Set(nullptr);
    }

    // The scheduler thread already runs when the handlers are connected. No signal is lost,
    // because its first wait lasts until a test calls Release.
    void Make() {
        director_ = DllHelper::Create<CorvaneNotice::Detail::DirectorImpl>(
            DllHelper::Create<CorvaneNotice::Detail::ParametersImpl>(), clock_);
        const auto signals = director_->Signals();
        signals->NoticeAvailable([this](boost::intrusive_ptr<CorvaneNotice::INotice> notice) {
            // Narrows the identifier character by character, which is right for the ASCII
            // identifiers used here.
            events_.Add("available:" + std::string(notice->Id().begin(), notice->Id().end()));
        });
        signals->NoNoticeAvailable([this] { events_.Add("none"); });
        signals->CheckForNoticeByScheduler([this] { events_.Add("recheck"); });
    }

    // Runs one check answered with `answer` and returns the event it produced.
    std::string Check(const SoapTestServer::Answer& answer) {
        server_.Enqueue(NoticePath, answer);
        // Counted before the check starts, so that its event can't slip in unnoticed. With 2
        // events so far, the wait below ends at 3.
        const std::size_t before = events_.All().size();
        director_->CheckForNotice(2, "de");
        EXPECT_TRUE(events_.WaitFor(before + 1));
        // The event arrives while the worker still holds the busy flag; a next check made at once
        // could be dropped.
        WaitIdle();
        return events_.Last();
    }
    // The worker clears the busy flag right after its signal.
    void WaitIdle() {
        CorvaneTestSupport::PollUntil([&] { return !director_->Checking(); }, std::chrono::seconds(5));
        // Fails the test if polling ran out of time. ASSERT leaves only this helper, not the test
        // that called it.
        ASSERT_FALSE(director_->Checking());
    }

    // Where the director puts its records below the folder named by CORVANE_COMMON_APPDATA. Tests
    // open it directly to change tables behind the director's back.
    boost::filesystem::path Database() const {
        return data_.Path() / "Tallomir" / "Corvane 11" / "Options" / "Notice.db";
    }

    // Order matters from here down: each initialiser uses members declared above it, such as
    // commonData_ the folder and environment_ the settings path. Destruction runs the other way,
    // so the environment is restored before its folder goes.
    TemporaryFolder data_;
    ScopedEnvironment commonData_{"CORVANE_COMMON_APPDATA", data_.Path().string()};
    TemporaryFolder folder_;
    boost::filesystem::path settings_ = folder_.Path() / "WebServices.json";
    ScopedEnvironment environment_{"CORVANE_WEB_SERVICES", settings_.string()};
    SoapTestServer server_;
    const boost::shared_ptr<LoggerTests::RecordingLogger> logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
    const boost::shared_ptr<StepClock> clock_ = boost::make_shared<StepClock>();
    Events events_;
    boost::intrusive_ptr<CorvaneNotice::Detail::DirectorImpl> director_;
};

TEST_F(NoticeDirectorTest, ACheckMakesTheNoticeCurrentAndDismissingItEndsIt) {
    Make();
    EXPECT_FALSE(director_->CurrentNotice());
    EXPECT_EQ(Check(Notice("N-1")), "available:N-1");
    const auto notice = director_->CurrentNotice();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->Id(), L"N-1");
    EXPECT_EQ(notice->Title(), L"Was ist neu");
    EXPECT_EQ(notice->Short(), L"Neue Funktionen im Schutz");
    EXPECT_EQ(notice->DetailUrl(), L"https://www.corvane.example/neu?x=1&y=2");
    // The version goes out with dots and directly before the language.
    const auto request = server_.Requests(NoticePath).at(0).body;
    EXPECT_NE(request.find("<ns:Version>11.12.945.9202</ns:Version><ns:Language>de</ns:Language>"), std::string::npos);

    EXPECT_FALSE(director_->GetCurrentNoticeDismissed());
    director_->SetCurrentNoticeDismissed();
    EXPECT_EQ(events_.Last(), "none");  // on this thread, before the call returned
    EXPECT_FALSE(director_->CurrentNotice());
    // False although the notice was just dismissed: the question is about the current notice, and
    // there is none any more.
    EXPECT_FALSE(director_->GetCurrentNoticeDismissed());
    // The one line comes from the query just above; asking for CurrentNotice logs nothing.
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"no current notice"), 1u);

    // The same identifier again: nothing new. Another letter case is another notice.
    EXPECT_EQ(Check(Notice("N-1")), "none");
    EXPECT_EQ(Check(Notice("n-1")), "available:n-1");
}

TEST_F(NoticeDirectorTest, ASecondCheckWhileOneRunsIsDropped) {
    Make();
    SoapTestServer::Answer slow = Notice("N-1");
    // Keeps the first check inside the service call long enough for the second to find it busy.
    slow.delay = 500ms;
    server_.Enqueue(NoticePath, slow);
    director_->CheckForNotice(2, "de");
    // Without this wait the test would not know that the first check had reached the service.
    ASSERT_TRUE(server_.WaitForRequest(NoticePath, 1, 5s));
    director_->CheckForNotice(2, "de");
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"notice is busy"), 1u);
    ASSERT_TRUE(events_.WaitFor(1));
    WaitIdle();
    // The dropped check raises no signal of its own, not even "none".
    EXPECT_EQ(events_.All(), std::vector<std::string>{"available:N-1"});
    EXPECT_EQ(server_.Requests(NoticePath).size(), 1u);
    // The refusal is not lasting: once the worker has cleared the flag, a check is admitted again.
    EXPECT_EQ(Check(Notice("N-2")), "available:N-2");
}

TEST_F(NoticeDirectorTest, AFailedCheckClearsTheCurrentNotice) {
    Make();
    EXPECT_EQ(Check(Notice("N-1")), "available:N-1");
    // The client turns a fault into an empty result, which the director treats like "no notice"
    // and signals as such.
    EXPECT_EQ(Check(Fault()), "none");
    EXPECT_FALSE(director_->CurrentNotice());
    // The web-service failure is logged by the client, with the fault text and no body.
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"Notice store unavailable"), 1u);
}

TEST_F(NoticeDirectorTest, AShownNoticeIsStillAnnouncedAndMarkingItTwiceIsNoFailure) {
    Make();
    EXPECT_EQ(Check(Notice("N-1")), "available:N-1");
    EXPECT_FALSE(director_->GetCurrentNoticeShowed());
    director_->SetCurrentNoticeShowed();
    EXPECT_TRUE(director_->GetCurrentNoticeShowed());
    director_->SetCurrentNoticeShowed();
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"").size(), 0u);
    EXPECT_TRUE(director_->GetCurrentNoticeShowed());
    // A check looks up only the dismissed record, so being shown does not hold the notice back.
    EXPECT_EQ(Check(Notice("N-1")), "available:N-1");
    EXPECT_TRUE(director_->GetCurrentNoticeShowed());
}

// A mark the store refuses is thrown with the reason: a notice whose dismissal is not stored stays current, as it
// would be after the next start, and no program is told it is gone.
TEST_F(NoticeDirectorTest, AMarkTheStoreRefusesIsThrownAndADismissalLeavesTheNoticeCurrent) {
    Make();
    EXPECT_EQ(Check(Notice("N-1")), "available:N-1");
    {
        // The session lives in its own block, so this connection is closed before the director
        // opens one for its marks.
        sqlitepp::session store(Database().string());
        // The triggers make SQLite abort an insert into either table with the text "refused".
        // Reading still works, so the queries further down get real answers.
        store.exec(
            "create trigger refuse_dismissed before insert on dismissed begin select raise(abort, 'refused'); end");
        store.exec("create trigger refuse_showed before insert on showed begin select raise(abort, 'refused'); end");
    }
    // Taken before the marks: an equal count at the end means that no signal was raised in
    // between.
    const std::size_t events = events_.All().size();
    CorvaneTestSupport::ExpectEachRefused({
        {"dismissed", [&] { director_->SetCurrentNoticeDismissed(); },
         "the maker's notice could not be dismissed: refused"},
        {"shown", [&] { director_->SetCurrentNoticeShowed(); },
         "the maker's notice could not be marked shown: refused"},
    });
    EXPECT_TRUE(director_->CurrentNotice());
    EXPECT_FALSE(director_->GetCurrentNoticeDismissed());
    EXPECT_FALSE(director_->GetCurrentNoticeShowed());
    EXPECT_EQ(events_.All().size(), events);
}

TEST_F(NoticeDirectorTest, StateOperationsWithoutACurrentNotice) {
    Make();
    director_->SetCurrentNoticeDismissed();
    director_->SetCurrentNoticeShowed();
    EXPECT_FALSE(director_->GetCurrentNoticeShowed());
    EXPECT_FALSE(director_->GetCurrentNoticeDismissed());
    // Two setters and two queries, one line each, make 4.
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"no current notice"), 4u);
    EXPECT_TRUE(events_.All().empty());
}

TEST_F(NoticeDirectorTest, TheDatabaseIsMadeWithItsFolderAndKeepsRowsOfAnEarlierFile) {
    // No Options folder at all: made, with the file and both tables.
    Make();
    ASSERT_TRUE(boost::filesystem::is_directory(Database().parent_path()));
    EXPECT_EQ(Check(Notice("N-1")), "available:N-1");
    director_->SetCurrentNoticeShowed();
    // Ended by hand, since TearDown sees only the director made last. The next one then starts on
    // the same folder with nothing in memory.
    director_->Stop();
    director_->Join();
    director_.reset();

    // A file with the one table only, holding a row: the other table is added and the row kept.
    {
        sqlitepp::session session(Database().string());
        // Leaves the table of shown notices with its row for N-1, which is what the second
        // director finds.
        session.exec("drop table dismissed");
    }
    Make();
    EXPECT_EQ(Check(Notice("N-1")), "available:N-1");
    // This director has not marked anything yet; the answer can only come from the row the first
    // one wrote.
    EXPECT_TRUE(director_->GetCurrentNoticeShowed());
    director_->SetCurrentNoticeDismissed();
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"").size(), 0u);
    // The dismissal went into the table that had been dropped, so the lookup proves that it was
    // made again.
    EXPECT_EQ(Check(Notice("N-1")), "none");
}

TEST_F(NoticeDirectorTest, OptionsAsAPlainFile) {
    // A plain file stands where the Options folder belongs, so neither the folder nor the database
    // in it can be made.
    WriteFile(Database().parent_path(), "not a folder");
    Make();
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"").size(), 1u);  // from preparing the database
    // A lookup that fails answers false, so the notice counts as not dismissed and is announced.
    EXPECT_EQ(Check(Notice("N-1")), "available:N-1");
    EXPECT_FALSE(director_->GetCurrentNoticeShowed());
    EXPECT_THROW(director_->SetCurrentNoticeShowed(), CorvaneCommon::StoreWriteFailed);
    // The lookups add no error line and each refused mark adds one: 1 from preparing, 2 here, 3
    // after the dismissal.
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"").size(), 2u);
    // A dismissal that cannot be written is refused: the notice stays, as it would after the next start.
    EXPECT_THROW(director_->SetCurrentNoticeDismissed(), CorvaneCommon::StoreWriteFailed);
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"").size(), 3u);
    EXPECT_EQ(events_.Last(), "available:N-1");
    EXPECT_TRUE(director_->CurrentNotice());
}

TEST_F(NoticeDirectorTest, TheRecheckSignalComesEveryTwoHoursNeverAtOnce) {
    Make();
    // Once the scheduler is known to be in its first wait, an empty event list means that nothing
    // was signalled at the start.
    ASSERT_TRUE(clock_->WaitForWaits(1));
    EXPECT_TRUE(events_.All().empty());
    // Lets exactly one wait end: released_ becomes 1, which satisfies wait number 1 but not number
    // 2.
    clock_->Release();
    ASSERT_TRUE(events_.WaitFor(1));
    ASSERT_TRUE(clock_->WaitForWaits(2));
    clock_->Release();
    ASSERT_TRUE(events_.WaitFor(2));
    EXPECT_EQ(events_.All(), (std::vector<std::string>{"recheck", "recheck"}));
    ASSERT_TRUE(clock_->WaitForWaits(3));
    // Three waits for two signals, as the third is still running. 7200000 milliseconds are two
    // hours.
    EXPECT_EQ(clock_->Periods(), (std::vector<long long>{7200000, 7200000, 7200000}));

    // Stop during the wait ends the thread at once.
    const auto start = std::chrono::steady_clock::now();
    // The step clock waits on a Boost condition variable, where an interrupt takes effect without
    // a Release.
    director_->Stop();
    director_->Join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(events_.All().size(), 2u);
}

TEST_F(NoticeDirectorTest, StopEndsACheckTheServiceNeverAnswers) {
    // Replaces the settings from SetUp before the director is made. With the client's own timeouts
    // this long, the quick end checked below has to come from Stop.
    WriteFile(settings_, "{\"notices\": {\"endpoint\": \"" + server_.Url(NoticePath) +
                             "\", \"stall_timeout\": 120, \"exchange_timeout\": 120}}");
    ::chmod(settings_.c_str(), 0600);
    Make();
    SoapTestServer::Answer never;
    never.delay = 600s;
    server_.Enqueue(NoticePath, never);
    director_->CheckForNotice(2, "de");
    // The cancellation has to meet a call in progress, so the request must have reached the server
    // first.
    ASSERT_TRUE(server_.WaitForRequest(NoticePath, 1, 5s));
    const auto start = std::chrono::steady_clock::now();
    director_->Stop();
    director_->Join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    // No polling is needed: Join has waited for the worker, which clears the flag before it ends.
    EXPECT_FALSE(director_->Checking());
    // A cancelled call comes back as an empty result, so the worker still finishes its check and
    // signals.
    EXPECT_EQ(events_.Last(), "none");
    EXPECT_TRUE(server_.WaitForClientClose(5s));
}

}  // namespace
