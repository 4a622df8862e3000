// The feedback director: the run's signals, the busy refusal, stopping a run and the form's logs.
#include "CorvaneTestSupport/Wait.h"
#include "DirectorImpl.h"
#include "FeedbackTestSupport.h"
#include "ParametersImpl.h"

#include <boost/filesystem/operations.hpp>

#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

namespace FeedbackTests {
namespace {

using CorvaneTestSupport::SoapTestServer;
using namespace std::chrono_literals;

// The signals can come while the test thread is waiting, so the events they record and the waits
// on them share one mutex. Both lists grow together under one lock, so events_[i] and senders_[i]
// describe the same signal.
class DirectorTest : public FeedbackFixture {
  protected:
    void SetUp() override {
        FeedbackFixture::SetUp();
        director_ = DllHelper::Create<CorvaneFeedback::Detail::DirectorImpl>(
            DllHelper::Create<CorvaneFeedback::Detail::ParametersImpl>());
        const auto signals = director_->Signals();
        signals->Started([this](std::uint32_t sender) { Add("Started", sender); });
        signals->Stoped([this](std::uint32_t sender) { Add("Stoped", sender); });
        signals->Failed([this](std::uint32_t sender) { Add("Failed", sender); });
        signals->Done([this](std::uint32_t sender) { Add("Done", sender); });
    }
    // The run must be over before anything is destroyed: the signal handlers hold this fixture and
    // write to its lists. Join waits for that end, and the base fixture takes its logger away only
    // afterwards.
    void TearDown() override {
        director_->Stop();
        director_->Join();
        director_.reset();
        FeedbackFixture::TearDown();
    }

    void Add(const std::string& event, std::uint32_t sender) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
        senders_.push_back(sender);
        changed_.notify_all();
    }
    // Waits for a total of n events since the test began, not n new ones, for ten seconds at most.
    // It returns a copy of the whole list even after a timeout, so a missing or an extra event
    // shows up in the caller's comparison.
    std::vector<std::string> WaitFor(std::size_t n) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, 10s, [&] { return events_.size() >= n; });
        return events_;
    }
    // Seeing the last signal is not enough to send again: a form sent while Sending is still true
    // is refused as busy.
    void WaitIdle() {
        CorvaneTestSupport::PollUntil([&] { return !director_->Sending(); }, std::chrono::seconds(5));
        ASSERT_FALSE(director_->Sending());
    }
    // The sender defaults to the user the test runs as, which is the identity the StopFor tests
    // compare against.
    boost::intrusive_ptr<CorvaneFeedback::IFeedback> Form(
        bool logs, std::uint32_t sender = static_cast<std::uint32_t>(::geteuid())) {
        const auto form = director_->CreateFeedback();
        form->UserName(L"user");
        form->Email(L"user@corvane.example");
        form->AttachLogs(logs);
        form->Sender({sender, true});
        return form;
    }
    std::vector<std::uint32_t> Senders() {
        std::lock_guard<std::mutex> lock(mutex_);
        return senders_;
    }

    boost::intrusive_ptr<CorvaneFeedback::Detail::DirectorImpl> director_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
    std::vector<std::uint32_t> senders_;
};

TEST_F(DirectorTest, ASecondFormWhileOneIsSentIsRefusedAndALaterOneGoes) {
    SoapTestServer::Answer slow = Answer("sent-true.xml");
    // The half second keeps the first run going while the second form is sent.
    slow.delay = 500ms;
    server_.Enqueue(Path, slow);
    director_->Send(Form(false, 1001));
    director_->Send(Form(false, 1002));
    // Checked without waiting, so the refusal has to be logged before the second Send returns.
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Feedback is busy"), 1u);
    EXPECT_EQ(WaitFor(2), (std::vector<std::string>{"Started", "Done"}));
    WaitIdle();
    EXPECT_EQ(server_.Requests(Path).size(), 1u);

    // This answer ends the later run with Failed, which tells its events from those of the first
    // run.
    server_.Enqueue(Path, Answer("sent-0.xml"));
    director_->Send(Form(false, 1003));
    EXPECT_EQ(WaitFor(4), (std::vector<std::string>{"Started", "Done", "Started", "Failed"}));
    EXPECT_EQ(Senders(), (std::vector<std::uint32_t>{1001, 1001, 1003, 1003}))
        << "each run's events carry its own form's sender, not the refused one's";
}

TEST_F(DirectorTest, StopRightAfterSendEndsTheRunWithStoped) {
    director_->Stop();  // before any run: nothing
    director_->Join();
    // Held back, so that wherever the run is when the stop comes (not yet started, or in the call), it is not done:
    // a prompt answer let a run finish before the stop on a machine that left this thread waiting.
    SoapTestServer::Answer held = Answer("sent-true.xml");
    held.delay = 60s;
    server_.Enqueue(Path, held);
    director_->Send(Form(false));
    director_->Stop();
    director_->Join();
    // Started is expected even when the stop comes before the run has got as far as its call, so a
    // listener that counts starts and ends stays in balance.
    EXPECT_EQ(WaitFor(2), (std::vector<std::string>{"Started", "Stoped"}));
    EXPECT_FALSE(director_->Sending());
}

// A form being sent is its sender's: another user's stop leaves it going, its sender's own ends it.
TEST_F(DirectorTest, OnlyTheSendersStopEndsItsRun) {
    // With no run in progress the answer is true for any user, here one that sent nothing.
    EXPECT_TRUE(director_->StopFor(12345)) << "nothing to stop";
    SoapTestServer::Answer held = Answer("sent-true.xml");
    held.delay = 60s;
    server_.Enqueue(Path, held);
    director_->Send(Form(false));
    // The stops below must meet a run that is already in its call, so the test waits until the
    // server has the request.
    ASSERT_TRUE(server_.WaitForRequest(Path, 1, 5s));
    // One more than the sender's id is certain to be another user. False means that the run was
    // not stopped.
    EXPECT_FALSE(director_->StopFor(static_cast<std::uint32_t>(::geteuid()) + 1));
    EXPECT_TRUE(director_->Sending());
    // Started is already there or comes soon, and a Stoped caused by the other user's stop would
    // make this list too long.
    EXPECT_EQ(WaitFor(1), std::vector<std::string>{"Started"});
    EXPECT_TRUE(director_->StopFor(static_cast<std::uint32_t>(::geteuid())));
    director_->Join();
    EXPECT_EQ(WaitFor(2), (std::vector<std::string>{"Started", "Stoped"}));
}

TEST_F(DirectorTest, StopDuringACallTheServiceNeverAnswersEndsItAtOnce) {
    // Both timeouts are far above the two seconds allowed below, and the answer is held for 600,
    // so only the stop can end the call in time.
    Endpoint(server_.Url(Path), ", \"stall_timeout\": 120, \"exchange_timeout\": 120");
    SoapTestServer::Answer never;
    never.delay = 600s;
    server_.Enqueue(Path, never);
    director_->Send(Form(false));
    ASSERT_TRUE(server_.WaitForRequest(Path, 1, 5s));
    // The clock runs across Stop and Join together, so the limit covers the end of the run and not
    // just the request to end it.
    const auto start = std::chrono::steady_clock::now();
    director_->Stop();
    director_->Join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(WaitFor(2), (std::vector<std::string>{"Started", "Stoped"}));
    // The server has to see the connection closed, so a run that ended but left its call open
    // would fail here.
    EXPECT_TRUE(server_.WaitForClientClose(5s));
}

TEST_F(DirectorTest, StopWhileTheLogsArchiveIsBetweenTwoReadsEndsItAtItsNextRead) {
    const auto logs = data_.Path() / "Tallomir" / "Corvane 11" / "Logs";
    boost::filesystem::create_directories(logs);
    // Large enough to need more than one read, so an archive that missed the stop would raise the
    // count above one.
    CorvaneTestSupport::WriteFile(logs / "service.log", std::string(30 * 1024 * 1024, 'x'));
    server_.Enqueue(Path, Answer("sent-true.xml"));
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t reads = 0;
    bool released = false;
    // The hook holds the archive inside its first read. Waiting on the condition gives up the
    // mutex, which lets the test thread see the count and set the release.
    director_->SetArchiveReadHookForTesting([&](std::size_t) {
        std::unique_lock<std::mutex> lock(mutex);
        ++reads;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    });
    director_->Send(Form(true));
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return reads == 1; }));
    }
    director_->Stop();  // returns at once, the archive held
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the mutex, so the hook cannot check the flag, miss the notification and then
        // sleep on.
        released = true;
    }
    changed.notify_all();
    director_->Join();
    // Read without the lock, which is sound only because Join has ended the run that wrote it.
    EXPECT_EQ(reads, 1u) << "no read after the stop";
    EXPECT_EQ(WaitFor(2), (std::vector<std::string>{"Started", "Stoped"}));
    EXPECT_EQ(server_.Requests(Path).size(), 0u) << "a stopped form is not sent";
}

TEST_F(DirectorTest, TheLogsGoWhenAskedForAndTheFormGoesWithoutThemWhenTheyCannot) {
    const auto logs = data_.Path() / "Tallomir" / "Corvane 11" / "Logs";
    boost::filesystem::create_directories(logs);
    CorvaneTestSupport::WriteFile(logs / "service.log", "a line");
    // One answer for each of the three runs below, as every form is expected to reach the server.
    for (int i = 0; i < 3; ++i) server_.Enqueue(Path, Answer("sent-true.xml"));
    director_->Send(Form(true));
    WaitFor(2);
    WaitIdle();
    director_->Send(Form(false));
    WaitFor(4);
    WaitIdle();
    // Random bytes hardly compress, so 11 MiB of them make an archive above the cap of 10485760
    // bytes. The third form then goes without its logs instead of failing.
    std::string noise(11 * 1024 * 1024, '\0');
    // The fixed seed gives the same bytes in each run of the test.
    std::mt19937 random(3);
    for (char& c : noise) c = static_cast<char>(random());
    CorvaneTestSupport::WriteFile(logs / "big.log", noise);
    director_->Send(Form(true));
    EXPECT_EQ(WaitFor(6), (std::vector<std::string>{"Started", "Done", "Started", "Done", "Started", "Done"}));

    const auto requests = server_.Requests(Path);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_NE(requests[0].body.find("<tempuri:Name>logs.zip</tempuri:Name><tempuri:Content>UEsDB"), std::string::npos);
    // Request 1 did not ask for logs and request 2 could not have them; both carry the same empty
    // attachment.
    for (std::size_t i : {1u, 2u})
        EXPECT_NE(requests[i].body.find("<tempuri:Name/><tempuri:Content></tempuri:Content>"), std::string::npos) << i;
    EXPECT_TRUE(boost::filesystem::is_empty(temporary_.Path()));
}

}  // namespace
}  // namespace FeedbackTests
