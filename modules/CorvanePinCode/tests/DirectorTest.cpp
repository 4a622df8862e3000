// The lock's queue and sessions over a real store, with time moved by the test: when a protected change runs,
// whom a session confirms, what drops the queue, the wrong-entry lock-out and the set-up requests.
#include "ExceptionHelper/Exception.h"
#include "PinCodeTestSupport.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace PinCodeTests {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

class DirectorTest : public PinLockFixture {
  protected:
    void SetUp() override { StartLock(); }
    // A PIN is stored and the lock is on; the events of setting it up are forgotten.
    void LockWithPin() {
        options_->SetPin(Pin);
        options_->Enable(true);
        events_->Clear();
    }
};

TEST_F(DirectorTest, WhenAChangeRunsAtOnceAndWhenItPrompts) {
    const struct {
        const char* what;
        bool pin;
        bool enabled;
        bool lockSetting;
        bool runsAtOnce;
    } cases[] = {
        {"no PIN stored", false, true, false, true},
        {"no PIN stored, a lock setting", false, true, true, true},
        {"PIN stored, lock off", true, false, false, true},
        {"PIN stored, lock off, a lock setting", true, false, true, false},
        {"PIN stored, lock on", true, true, false, false},
    };
    int round = 0;
    for (const auto& c : cases) {
        StopLock();
        StartLock(folder_.Path() / ("store " + std::to_string(round)));
        if (c.pin) options_->SetPin(Pin);
        options_->Enable(c.enabled);
        events_->Clear();
        const std::string name = "change " + std::to_string(round++);
        Change(UserA, name, c.lockSetting);
        if (c.runsAtOnce) {
            ASSERT_TRUE(events_->WaitFor("confirmed 1")) << c.what;
            EXPECT_THAT(journal_.Entries(), ::testing::Contains(name)) << c.what;
            EXPECT_EQ(events_->Count("requested"), 0u) << c.what;
        } else {
            ASSERT_TRUE(events_->WaitFor("requested")) << c.what;
            EXPECT_THAT(journal_.Entries(), ::testing::Not(::testing::Contains(name))) << c.what;
            director_->EnterPinFor(UserA, Pin);
            ASSERT_TRUE(events_->WaitFor("confirmed 1")) << c.what;
            EXPECT_THAT(journal_.Entries(), ::testing::Contains(name)) << c.what;
        }
    }
    EXPECT_GE(Logged(Logger::LevelDebug, L"PinCode check skipped. Pin exists = 0"), 2u);
}

TEST_F(DirectorTest, AWrongPinPromptsAgainAndTheRightOneRunsTheWholeBatchInOrder) {
    LockWithPin();
    Change(UserA, "first");
    ASSERT_TRUE(events_->WaitFor("requested"));
    Change(UserA, "second");
    Change(UserA, "third");
    director_->EnterPinFor(UserA, L"1357");
    ASSERT_TRUE(events_->WaitFor("confirmed 0"));
    EXPECT_TRUE(journal_.Entries().empty());
    director_->EnterPinFor(UserA, Pin);
    ASSERT_TRUE(journal_.WaitFor(3));
    ASSERT_TRUE(events_->WaitFor("confirmed 1"));
    EXPECT_THAT(journal_.Entries(), ElementsAre("first", "second", "third"));
    EXPECT_THAT(events_->All(), ElementsAre("requested", "confirmed 0", "confirmed 1"));
}

TEST_F(DirectorTest, ASessionLastsUnder120SecondsFromTheLastBatch) {
    const struct {
        std::chrono::milliseconds after;
        bool prompts;
    } cases[] = {{119999ms, false}, {120000ms, true}};
    for (const auto& c : cases) {
        LockWithPin();
        director_->ForcePinFor(UserA, Pin);
        Change(UserA, "opens");
        ASSERT_TRUE(events_->WaitFor("confirmed 1"));
        clock_->Advance(c.after);
        events_->Clear();
        Change(UserA, "later");
        if (c.prompts) {
            ASSERT_TRUE(events_->WaitFor("requested")) << c.after.count();
            EXPECT_TRUE(WaitForLine(L"Session timeout. Elapsed time = 120000000000ns Session limit = 120s"));
            director_->Reject();
            ASSERT_TRUE(WaitForLine(L"Exit pin request loop"));
        } else {
            ASSERT_TRUE(events_->WaitFor("confirmed 1")) << c.after.count();
            EXPECT_EQ(events_->Count("requested"), 0u);
        }
    }
}

TEST_F(DirectorTest, APinChangeEndsEverySession) {
    LockWithPin();
    director_->ForcePinFor(UserA, Pin);
    EXPECT_TRUE(director_->PinConfirmedFor(UserA));
    options_->SetPin(L"9999");
    EXPECT_FALSE(director_->PinConfirmedFor(UserA));
    EXPECT_EQ(events_->Count("pin "), 1u) << "the signal carries no PIN";
    Change(UserA, "after the change");
    ASSERT_TRUE(events_->WaitFor("requested"));
    director_->EnterPinFor(UserA, Pin);
    ASSERT_TRUE(events_->WaitFor("confirmed 0")) << "the old PIN no longer counts";
    director_->EnterPinFor(UserA, L"9999");
    ASSERT_TRUE(journal_.WaitFor(1));
}

TEST_F(DirectorTest, CancelRejectAndTimeOutDropTheQueue) {
    const struct {
        const char* what;
        std::function<void()> answer;
        const char* signal;
    } cases[] = {
        {"cancel", [this] { director_->Cancel(); }, "canceled"},
        {"reject", [this] { director_->Reject(); }, nullptr},
        {"time-out", [this] { clock_->Advance(120000ms); }, "timeout"},
    };
    LockWithPin();
    std::size_t exits = 0;
    for (const auto& c : cases) {
        events_->Clear();
        Change(UserA, "dropped 1");
        ASSERT_TRUE(events_->WaitFor("requested")) << c.what;
        Change(UserA, "dropped 2");
        c.answer();
        ASSERT_TRUE(WaitForLine(L"Exit pin request loop", ++exits)) << c.what;
        if (c.signal) {
            EXPECT_EQ(events_->Count(c.signal), 1u) << c.what;
        }
        EXPECT_THAT(events_->All(), ::testing::Not(::testing::Contains("confirmed 1"))) << c.what;
    }
    EXPECT_EQ(events_->Count("canceled"), 0u) << "rejection raises nothing";
    // The queue is empty: the next change prompts anew and runs alone.
    Change(UserA, "kept");
    ASSERT_TRUE(events_->WaitFor("requested"));
    director_->EnterPinFor(UserA, Pin);
    ASSERT_TRUE(journal_.WaitFor(1));
    EXPECT_THAT(journal_.Entries(), ElementsAre("kept"));
}

// An answer to the prompt is its user's: another user's Cancel or Reject ends only its own waiting changes, and the
// prompt goes on for those still waiting, which run once their user's PIN is entered; an administrator's answer
// (everyone) ends them all.
TEST_F(DirectorTest, AnAnswerEndsOnlyItsUsersChangesAndAnAdministratorsEndsEveryOne) {
    LockWithPin();
    const struct {
        const char* what;
        std::function<void(std::uint32_t)> answer;
    } answers[] = {
        {"cancel", [this](std::uint32_t uid) { director_->CancelFor(uid, false); }},
        {"reject", [this](std::uint32_t uid) { director_->RejectFor(uid, false); }},
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.what);
        director_->ResetEnteredPinFor(UserA);
        events_->Clear();
        journal_.Clear();
        Change(UserA, std::string("a's change"));
        ASSERT_TRUE(events_->WaitFor("requested"));
        Change(UserB, "b's change");
        // Over and over, as a program that keeps answering would.
        for (int i = 0; i < 20; ++i) answer.answer(UserB);
        EXPECT_EQ(events_->Count("canceled"), 0u) << "a's change still waits";
        director_->EnterPinFor(UserA, Pin);
        ASSERT_TRUE(journal_.WaitFor(1));
        EXPECT_THAT(journal_.Entries(), ElementsAre("a's change"));
        ASSERT_TRUE(WaitForLine(L"Exit pin request loop", answer.what == std::string("cancel") ? 1 : 2));
    }
    // An administrator's answer ends every user's waiting change.
    director_->ResetEnteredPinFor(UserA);
    events_->Clear();
    journal_.Clear();
    Change(UserA, "a's dropped");
    ASSERT_TRUE(events_->WaitFor("requested"));
    Change(UserB, "b's dropped");
    director_->CancelFor(UserB, true);
    ASSERT_TRUE(events_->WaitFor("canceled"));
    ASSERT_TRUE(WaitForLine(L"Exit pin request loop", 3));
    director_->ForcePinFor(UserA, Pin);
    director_->ForcePinFor(UserB, Pin);
    Change(UserA, "after");
    ASSERT_TRUE(journal_.WaitFor(1));
    EXPECT_THAT(journal_.Entries(), ElementsAre("after"));
}

// A change let through that fails, or does not end in time, is told to its requester, never only logged.
TEST_F(DirectorTest, AFailedOrOverdueChangeIsRaisedForItsRequester) {
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    director_->ExecuteFor(UserA, false, L"Enable", [&] {
        journal_.Add("hanging");
        std::unique_lock<std::mutex> lock(mutex);
        released.wait(lock, [&] { return release; });
    });
    ASSERT_TRUE(journal_.WaitFor(1));
    ASSERT_TRUE(WaitForDeadline(clock_->Steady() + 30s));
    clock_->TestClock::Advance(31s);
    EXPECT_TRUE(
        events_->WaitFor("failed " + std::to_string(UserA) + " Enable: not made yet: still running after 30 s"));
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    released.notify_all();
    director_->ExecuteFor(UserB, false, L"AddExcludeExtensions",
                          [] { throw std::runtime_error("database or disk is full"); });
    EXPECT_TRUE(
        events_->WaitFor("failed " + std::to_string(UserB) + " AddExcludeExtensions: database or disk is full"));
    // A failure of the suite's own kind reaches its requester in its own words, without where it was thrown.
    director_->ExecuteFor(UserA, false, L"Period", [] {
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("the scan schedule could not be stored: the disk is full"));
    });
    EXPECT_TRUE(events_->WaitFor("failed " + std::to_string(UserA) +
                                 " Period: the scan schedule could not be stored: the disk is full"));
}

TEST_F(DirectorTest, TheQueueHoldsAHundredActions) {
    LockWithPin();
    for (int i = 0; i < 101; ++i) Change(UserA, "change " + std::to_string(i));
    ASSERT_TRUE(events_->WaitFor("requested"));
    EXPECT_EQ(Logged(Logger::LevelError, L"Couldn't push action"), 1u);
    director_->EnterPinFor(UserA, Pin);
    ASSERT_TRUE(journal_.WaitFor(100));
    ASSERT_TRUE(events_->WaitFor("confirmed 1"));
    EXPECT_EQ(journal_.Entries().size(), 100u);
    EXPECT_EQ(journal_.Entries().back(), "change 99");
}

// Each user's room is its own: a user whose changes fill it is told so for the next one, which is not queued, and
// another user's change is still queued and runs; a refused change never runs later.
TEST_F(DirectorTest, AUsersFullRoomRefusesItsNextChangeAndLeavesOthersTheirs) {
    LockWithPin();
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(
            director_->ExecuteFor(UserA, false, L"Change", [this, i] { journal_.Add("a " + std::to_string(i)); }));
    EXPECT_FALSE(director_->ExecuteFor(UserA, false, L"Change", [this] { journal_.Add("a refused"); }));
    EXPECT_EQ(Logged(Logger::LevelError, L"Couldn't push action"), 1u);
    EXPECT_TRUE(director_->ExecuteFor(UserB, false, L"Change", [this] { journal_.Add("b"); }));
    ASSERT_TRUE(events_->WaitFor("requested"));
    director_->EnterPinFor(UserB, Pin);
    ASSERT_TRUE(journal_.WaitFor(1));
    EXPECT_THAT(journal_.Entries(), ElementsAre("b"));
    // Once A's changes ran, A has room again.
    director_->EnterPinFor(UserA, Pin);
    ASSERT_TRUE(journal_.WaitFor(101));
    EXPECT_TRUE(director_->ExecuteFor(UserA, false, L"Change", [this] { journal_.Add("a again"); }));
    ASSERT_TRUE(journal_.WaitFor(102));
    const std::vector<std::string> entries = journal_.Entries();
    EXPECT_EQ(entries.back(), "a again");
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "a refused"), 0);
    director_->Stop();
    EXPECT_FALSE(director_->ExecuteFor(UserB, false, L"Change", [] {}));
}

// A change that arrives just as the batch its requester's PIN let run has emptied the queue runs in that session,
// without a prompt: the worker looks again before it asks, rather than asking for a PIN the user already gave.
// Each round pushes the change as soon as the batch was told confirmed, as the worker decides whether to prompt.
TEST_F(DirectorTest, AChangeArrivingAsAConfirmedBatchEndsRunsWithoutAPrompt) {
    LockWithPin();
    constexpr std::size_t Rounds = 500;
    for (std::size_t round = 0; round < Rounds; ++round) {
        director_->ResetEnteredPinFor(UserA);
        Change(UserA, "prompted " + std::to_string(round));
        ASSERT_TRUE(events_->WaitFor("requested", round + 1)) << round;
        director_->EnterPinFor(UserA, Pin);
        ASSERT_TRUE(journal_.WaitFor(2 * round + 1)) << round;
        // Told once the batch ran: the worker then looks at the queue again and decides.
        ASSERT_TRUE(events_->WaitFor("confirmed 1", round + 1)) << round;
        Change(UserA, "follows " + std::to_string(round));
        ASSERT_TRUE(journal_.WaitFor(2 * round + 2)) << "round " << round << ": the change waits for a prompt";
    }
    EXPECT_EQ(events_->Count("requested"), Rounds) << "one prompt a round";
}

// Changes that arrive while a batch runs, from programs or from a change itself, run in the next batch without a
// prompt when they may run.
TEST_F(DirectorTest, ChangesQueuedDuringABatchRunAfterItWithoutAPrompt) {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    director_->ExecuteFor(UserA, false, L"Change", [&] {
        journal_.Add("holding");
        std::unique_lock<std::mutex> lock(mutex);
        opened.wait_for(lock, Patience, [&] { return open; });
    });
    ASSERT_TRUE(journal_.WaitFor(1));
    director_->ExecuteFor(UserA, false, L"Change", [this] {
        journal_.Add("outer");
        Change(UserB, "queued by outer");
    });
    Change(UserB, "second");
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        opened.notify_all();
    }
    ASSERT_TRUE(journal_.WaitFor(4));
    EXPECT_THAT(journal_.Entries(), ElementsAre("holding", "outer", "second", "queued by outer"));
    EXPECT_EQ(events_->Count("requested"), 0u);
}

TEST_F(DirectorTest, AThrowingActionIsLoggedAndTheNextRuns) {
    director_->Execute([] { throw std::runtime_error("the module refused"); });
    director_->Execute([] { throw 42; });
    director_->Execute(boost::function<void()>());
    Change(UserA, "after");
    ASSERT_TRUE(journal_.WaitFor(1));
    EXPECT_EQ(Logged(Logger::LevelError, L"the module refused"), 1u);
    EXPECT_TRUE(WaitForLine(L"empty action"));
}

// A module that never answers holds the queue 30 s at most: the change is logged as not applied, the later ones run,
// and stopping the lock waits for it.
TEST_F(DirectorTest, AChangeThatDoesNotEndIsLeftAfter30SecondsAndTheNextOnesRun) {
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    director_->Execute([&] {
        journal_.Add("hanging");
        std::unique_lock<std::mutex> lock(mutex);
        released.wait(lock, [&] { return release; });
        journal_.Add("ended");
    });
    Change(UserA, "after");
    ASSERT_TRUE(journal_.WaitFor(1));
    // The worker reads its deadline after the change started: once it waits for it, the clock goes past it once,
    // and no further, so the next change's own wait is not cut short.
    const std::wstring overdue = L"Action still running after 30 s: not applied yet, the next actions run without it";
    ASSERT_TRUE(WaitForDeadline(clock_->Steady() + 30s));
    clock_->TestClock::Advance(31s);
    ASSERT_TRUE(journal_.WaitFor(2));
    EXPECT_THAT(journal_.Entries(), ElementsAre("hanging", "after"));
    EXPECT_EQ(Logged(Logger::LevelError, overdue), 1u);
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    released.notify_all();
    StopLock();
    EXPECT_THAT(journal_.Entries(), ElementsAre("hanging", "after", "ended")) << "Join waited for it";
}

TEST_F(DirectorTest, ASessionConfirmsOnlyItsOwnUser) {
    LockWithPin();
    director_->ForcePinFor(UserA, Pin);
    EXPECT_TRUE(director_->PinConfirmedFor(UserA));
    EXPECT_FALSE(director_->PinConfirmedFor(UserB));
    // A prompt open for B's change: A's entry does not run it.
    Change(UserB, "of B");
    ASSERT_TRUE(events_->WaitFor("requested"));
    director_->EnterPinFor(UserA, Pin);
    ASSERT_TRUE(events_->WaitFor("confirmed 0"));
    EXPECT_TRUE(journal_.Entries().empty());
    // A's change queued meanwhile runs with A's session; B's stays and prompts again.
    Change(UserA, "of A");
    director_->EnterPinFor(UserA, Pin);
    ASSERT_TRUE(journal_.WaitFor(1));
    EXPECT_THAT(journal_.Entries(), ElementsAre("of A"));
    ASSERT_TRUE(events_->WaitFor("requested", 2));
    director_->EnterPinFor(UserB, Pin);
    ASSERT_TRUE(journal_.WaitFor(2));
    EXPECT_THAT(journal_.Entries(), ElementsAre("of A", "of B"));
}

TEST_F(DirectorTest, FiveWrongEntriesLockTheUserOutForAWhileThatDoubles) {
    EXPECT_EQ(director_->LockOutSecondsFor(UserA), 0u) << "no PIN, nothing to lock out of";
    LockWithPin();
    for (int i = 0; i < 4; ++i) director_->ForcePinFor(UserA, L"0000");
    EXPECT_EQ(director_->LockOutSecondsFor(UserA), 0u) << "four wrong entries lock nothing";
    director_->ForcePinFor(UserA, L"0000");
    // What the programs ask to tell a lock-out from a wrong PIN: the seconds left, for that user alone.
    EXPECT_EQ(director_->LockOutSecondsFor(UserA), 30u);
    EXPECT_EQ(director_->LockOutSecondsFor(UserB), 0u);
    director_->ForcePinFor(UserA, Pin);
    EXPECT_FALSE(director_->PinConfirmedFor(UserA)) << "refused even with the right PIN";
    EXPECT_GE(Logged(Logger::LevelWarning, L"PIN entry refused after too many wrong entries. Uid = 1001"), 1u);
    director_->ForcePinFor(UserB, Pin);
    EXPECT_TRUE(director_->PinConfirmedFor(UserB)) << "another user is not locked out";

    clock_->Advance(29s);
    EXPECT_EQ(director_->LockOutSecondsFor(UserA), 1u);
    director_->ForcePinFor(UserA, Pin);
    EXPECT_FALSE(director_->PinConfirmedFor(UserA));
    clock_->Advance(1s);
    EXPECT_EQ(director_->LockOutSecondsFor(UserA), 0u);
    director_->ForcePinFor(UserA, L"0000");  // the sixth wrong entry: 60 s
    EXPECT_EQ(director_->LockOutSecondsFor(UserA), 60u);
    clock_->Advance(59s);
    director_->ForcePinFor(UserA, Pin);
    EXPECT_FALSE(director_->PinConfirmedFor(UserA));

    // Kept over a restart of the module.
    StopLock();
    StartLock();
    director_->ForcePinFor(UserA, Pin);
    EXPECT_FALSE(director_->PinConfirmedFor(UserA));
    clock_->Advance(1s);
    director_->ForcePinFor(UserA, Pin);
    EXPECT_TRUE(director_->PinConfirmedFor(UserA));

    // The right PIN cleared the count: four wrong entries lock nothing.
    for (int i = 0; i < 4; ++i) director_->ForcePinFor(UserA, L"0000");
    director_->ForcePinFor(UserA, Pin);
    EXPECT_TRUE(director_->PinConfirmedFor(UserA));
}

TEST_F(DirectorTest, ALockedOutEntryAtAPromptAnswersLikeAWrongOne) {
    LockWithPin();
    for (int i = 0; i < 5; ++i) director_->ForcePinFor(UserA, L"0000");
    Change(UserA, "waits");
    ASSERT_TRUE(events_->WaitFor("requested"));
    director_->EnterPinFor(UserA, Pin);
    ASSERT_TRUE(events_->WaitFor("confirmed 0"));
    EXPECT_TRUE(journal_.Entries().empty());
}

TEST_F(DirectorTest, TextsOutOfBoundsAreRefused) {
    LockWithPin();
    const std::wstring longPin(65, L'1');
    options_->SetPin(longPin);
    director_->ForcePinFor(UserA, Pin);
    EXPECT_TRUE(director_->PinConfirmedFor(UserA)) << "a 65-character PIN is not stored";
    for (int i = 0; i < 5; ++i) director_->ForcePinFor(UserA, longPin);
    director_->ForcePinFor(UserA, Pin);
    EXPECT_FALSE(director_->PinConfirmedFor(UserA)) << "65-character entries count as wrong";
    EXPECT_EQ(Logged(Logger::LevelWarning, L"PIN entry longer than 64 characters counted as wrong. Uid = 1001"), 5u);

    const std::wstring longAddress = std::wstring(243, L'a') + L"@example.org";
    ASSERT_EQ(longAddress.size(), 255u);
    options_->RetrievalEmail(L"owner@example.org");
    for (const std::wstring& refused : {longAddress, std::wstring(L"no-at-sign"), std::wstring(L"a@b@c")})
        options_->RetrievalEmail(refused);
    EXPECT_EQ(options_->RetrievalEmail(), L"owner@example.org");
    EXPECT_EQ(Logged(Logger::LevelWarning, L"Retrieval email refused"), 3u);
    options_->RetrievalEmail(longAddress.substr(1));
    EXPECT_EQ(options_->RetrievalEmail(), longAddress.substr(1));
    for (const auto& line : logger_->Lines()) {
        EXPECT_EQ(line.message.find(L"owner@"), std::wstring::npos) << "no address is logged";
        EXPECT_EQ(line.message.find(L"1111111111"), std::wstring::npos) << "no PIN text is logged";
    }
}

// Each offer carries the users who asked for it: a request of a user the offer on its way is for is part of it, and
// another user's asked for meanwhile is one more offer, SetupDelay after it, for that user alone. The service's own
// request is every program's, and takes in a user's that comes during its delay.
TEST_F(DirectorTest, EachSetUpOfferCarriesTheUsersWhoAskedForItAndReachesNoneOfThemTwice) {
    const auto start = clock_->Now();
    director_->RequestPinCodeSetupFor(UserA);
    // Taken before the next ones come: requests the worker has not taken yet are one with it.
    ASSERT_TRUE(WaitForDeadline(start + CorvanePinCode::SetupDelay));
    clock_->Advance(10s);
    director_->RequestPinCodeSetupFor(UserB);
    clock_->Advance(10s);
    director_->RequestPinCodeSetupFor(UserA);
    clock_->Advance(39s);
    // The worker has read the clock as it is now and found nothing due.
    ASSERT_TRUE(clock_->LookedAgain(clock_->Looks()));
    EXPECT_EQ(events_->All().size(), 0u) << "nothing before the delay is over";
    clock_->Advance(1s);
    ASSERT_TRUE(events_->WaitFor("setup for 1001"));
    ASSERT_TRUE(WaitForDeadline(start + 2 * CorvanePinCode::SetupDelay));
    clock_->Advance(60s);
    ASSERT_TRUE(events_->WaitFor("setup for 1002"));
    clock_->Advance(120s);
    // The same, once both offers went: nothing more is due.
    ASSERT_TRUE(clock_->LookedAgain(clock_->Looks()));
    EXPECT_THAT(events_->All(), ElementsAre("setup for 1001", "setup for 1002"));

    events_->Clear();
    const auto reset = clock_->Now();
    director_->RequestPinCodeSetup();
    ASSERT_TRUE(WaitForDeadline(reset + CorvanePinCode::SetupDelay));
    director_->RequestPinCodeSetupFor(UserB);
    clock_->Advance(60s);
    ASSERT_TRUE(events_->WaitFor("setup"));
    clock_->Advance(120s);
    // No second offer, though the worker read the clock past every delay.
    ASSERT_TRUE(clock_->LookedAgain(clock_->Looks()));
    EXPECT_THAT(events_->All(), ElementsAre("setup")) << "user B's request was part of the offer to every program";
}

TEST_F(DirectorTest, StopDuringTheSetUpDelayOrAPromptEndsTheWorkersWithoutSignals) {
    LockWithPin();
    director_->RequestPinCodeSetup();
    Change(UserA, "never");
    ASSERT_TRUE(events_->WaitFor("requested"));
    director_->Stop();
    director_->Join();
    clock_->Advance(120s);
    EXPECT_EQ(events_->Count("setup"), 0u);
    EXPECT_TRUE(journal_.Entries().empty());
    EXPECT_THAT(events_->All(), ElementsAre("requested"));
    Change(UserA, "after stop");
    EXPECT_EQ(Logged(Logger::LevelError, L"Couldn't push action"), 1u);
}

TEST_F(DirectorTest, ResetClearsTheLockAndTheNextChangeRunsAtOnce) {
    LockWithPin();
    options_->RetrievalEmail(L"owner@example.org");
    events_->Clear();
    director_->Reset();
    EXPECT_THAT(events_->All(), ElementsAre("pin ", "email ", "enabled 0"));
    EXPECT_FALSE(options_->PinCodeExists());
    EXPECT_FALSE(options_->Enabled());
    EXPECT_FALSE(options_->PinSetupCompleted());
    EXPECT_EQ(options_->RetrievalEmail(), L"");
    Change(UserB, "runs");
    ASSERT_TRUE(journal_.WaitFor(1));
}

}  // namespace
}  // namespace PinCodeTests
