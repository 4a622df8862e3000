/*
 * Gives tests an in-memory scanner: the test sets the state and the two answers, hands Director()
 * to the code under test, and reads back the starts that arrived. Director() makes a
 * ScannerDirector, whose Scanner() makes an OnDemandScanner; both hold plain references to the one
 * FakeScanner, so it must outlive them. One mutex guards the shared state, which lets a worker
 * thread record starts while the test thread looks. No scan is simulated: a recorded start leaves
 * the state as it was, and the test moves it on.
 */
#pragma once

#include "CorvaneScanner/IDirector.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ScannerSchedulerTests {

// The scanner module as the scheduler uses it: its state, and the starts it receives.
class FakeScanner {
  public:
    // Filled by position in braces, so the order of the members matters. With three values, as in
    // OnDemandScanner::Start, the last two keep their defaults.
    struct Start {
        CorvaneCommon::ScanMode::Enum scanMode;
        CorvaneCommon::ScanType::Enum scanType;
        std::uint32_t processId;
        // The operation that started it ("Start", "StartFor", "StartGivingWay", "StartAsCaller", "TakeOver", or
        // "StartInTurn waits" for a start that waits its turn) and for whom.
        std::string how = "Start";
        std::uint32_t owner = CorvaneScanner::ServiceOwner;
    };

    void SetState(CorvaneScanner::State::Enum state) {
        std::lock_guard<std::mutex> lock(mutex_);
        state_ = state;
    }
    // Whether the run under way gives way (a user's who is no administrator), and whether a start is taken.
    void SetGivesWay(bool givesWay) {
        std::lock_guard<std::mutex> lock(mutex_);
        givesWay_ = givesWay;
    }
    bool GivesWay() {
        std::lock_guard<std::mutex> lock(mutex_);
        return givesWay_;
    }
    // Take() alone asks for this. A plain Start, or a StartInTurn that waits, is recorded even
    // while it is false.
    void SetTakesStarts(bool takes) {
        std::lock_guard<std::mutex> lock(mutex_);
        takesStarts_ = takes;
    }
    bool TakesStarts() {
        std::lock_guard<std::mutex> lock(mutex_);
        return takesStarts_;
    }
    CorvaneScanner::State::Enum State() {
        std::lock_guard<std::mutex> lock(mutex_);
        return state_;
    }
    void Record(const Start& start) {
        std::lock_guard<std::mutex> lock(mutex_);
        starts_.push_back(start);
        // Wakes WaitForStarts, which counts again under the same mutex.
        changed_.notify_all();
    }
    // Returns a copy, so the caller can walk it while another thread records more.
    std::vector<Start> Starts() {
        std::lock_guard<std::mutex> lock(mutex_);
        return starts_;
    }
    // The count is the total since the fake was made, as the list is never cleared: after one
    // start, WaitForStarts(2) waits for one more. It returns at once if the starts are already
    // there, and false after 20 seconds without them.
    bool WaitForStarts(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return starts_.size() >= count; });
    }

    // Defined at the end of the header, where ScannerDirector is a complete type.
    boost::intrusive_ptr<CorvaneScanner::IDirector> Director();

  private:
    // Not recursive: no method here may call another locking one while it holds the mutex.
    std::mutex mutex_;
    std::condition_variable changed_;
    CorvaneScanner::State::Enum state_ = CorvaneScanner::State::Idle;
    bool givesWay_ = false;
    bool takesStarts_ = true;
    std::vector<Start> starts_;
};

namespace Detail {

class OnDemandScanner : public CorvaneScanner::IScanner {
  public:
    explicit OnDemandScanner(FakeScanner& owner) : owner_(owner) {}
    void Stop() override {}
    void Join() override {}
    boost::intrusive_ptr<CorvaneScanner::IScannerSignals> ScannerSignals() override { return nullptr; }
    boost::intrusive_ptr<CorvaneScanner::IOptions> Options(CorvaneCommon::ScanType::Enum) override { return nullptr; }
    void Start(CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType,
               std::uint32_t processId) override {
        // There is no result to report a refusal with, so this goes straight to Record.
        owner_.Record({scanMode, scanType, processId});
    }
    bool StartFor(CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType,
                  std::uint32_t processId, std::uint32_t owner) override {
        return Take({scanMode, scanType, processId, "StartFor", owner});
    }
    bool StartGivingWay(CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType,
                        std::uint32_t processId, std::uint32_t owner) override {
        return Take({scanMode, scanType, processId, "StartGivingWay", owner});
    }
    bool StartAsCaller(CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType,
                       std::uint32_t processId, const CorvaneScanner::Caller& caller) override {
        return Take({scanMode, scanType, processId, "StartAsCaller", caller.uid});
    }
    bool GivesWay() override { return owner_.GivesWay(); }
    // A scan under way holds the scanner: the start waits its turn (recorded so, "StartInTurn waits").
    CorvaneScanner::StartOutcome::Enum StartInTurn(CorvaneCommon::ScanMode::Enum scanMode,
                                                   CorvaneCommon::ScanType::Enum scanType, std::uint32_t processId,
                                                   std::uint32_t owner, const CorvaneScanner::Caller* caller) override {
        // Read once, so both comparisons see the same state even if the test changes it meanwhile.
        // Other states, Cleaning included, go on to Take and end as Started or Busy.
        const CorvaneScanner::State::Enum state = owner_.State();
        if (state == CorvaneScanner::State::Scanning || state == CorvaneScanner::State::ScanPaused) {
            owner_.Record({scanMode, scanType, processId, "StartInTurn waits", owner});
            return CorvaneScanner::StartOutcome::Waits;
        }
        // The caller only chooses the label here; the owner recorded is the argument, not the
        // caller's uid.
        return Take({scanMode, scanType, processId, caller ? "StartAsCaller" : "StartGivingWay", owner})
                   ? CorvaneScanner::StartOutcome::Started
                   : CorvaneScanner::StartOutcome::Busy;
    }
    std::int32_t TurnOf(std::uint32_t) override { return 0; }
    bool TakeOver(CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType,
                  std::uint32_t processId, std::uint32_t owner) override {
        return Take({scanMode, scanType, processId, "TakeOver", owner});
    }
    void Pause() override {}
    void Resume() override {}
    void Reset() override {}

  private:
    // A start the module does not take (a run came first) records nothing.
    bool Take(const FakeScanner::Start& start) {
        if (!owner_.TakesStarts()) return false;
        owner_.Record(start);
        return true;
    }

    FakeScanner& owner_;
};

class ScannerDirector : public CorvaneScanner::IDirector {
  public:
    explicit ScannerDirector(FakeScanner& owner) : owner_(owner) {}
    boost::signals2::connection ConnectDefinitionsOutOfDate(const boost::function<void()>&) override { return {}; }
    void Reset() override {}
    void StartVersionCheck() override {}
    bool IsUpToDate() override { return true; }
    boost::intrusive_ptr<CorvaneScanner::IScanner> Scanner() override {
        // A new object on each call. They are interchangeable, since what they report and record
        // lives in the FakeScanner.
        return DllHelper::Create<OnDemandScanner>(owner_);
    }
    boost::intrusive_ptr<CorvaneScanner::ICleaner> Cleaner() override { return nullptr; }
    void DatabaseInfo(std::uint32_t&, std::wstring&) override {}
    CorvaneScanner::State::Enum CurrentState() override { return owner_.State(); }

  private:
    FakeScanner& owner_;
};

}  // namespace Detail

inline boost::intrusive_ptr<CorvaneScanner::IDirector> FakeScanner::Director() {
    return DllHelper::Create<Detail::ScannerDirector>(*this);
}

}  // namespace ScannerSchedulerTests
