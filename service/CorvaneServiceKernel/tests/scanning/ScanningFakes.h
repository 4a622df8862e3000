/*
 * Implements the modules' interfaces in memory, so that a test plays the module's side: it sets
 * the answers, reads back the calls and fires the signals. A call worth checking goes into a
 * Journal, and where a fake finishes the work on the spot it raises the matching signal on the
 * calling thread before it returns. Each signal holder keeps public boost signals behind the
 * interface's connect methods, so the raiser and the subscribers share one object. GatedPinCode
 * sits in front of the changes and holds them as queued actions until the test decides. The
 * journals, the quarantine's lists and the PIN queue are guarded by mutexes, and none of these is
 * held while a signal or a queued action runs.
 */
#pragma once

// Modules the scanning server objects drive, where the real one is not at hand: the quarantine (the store is its
// own module's business), the definitions updater and its scheduler (their modules come later) and a PIN lock the
// test opens by hand. Each records what it was asked and raises its signals when the test says so.

#include "CorvaneDefinitionsUpdater/IDirector.h"
#include "CorvaneDefinitionsUpdaterScheduler/IDirector.h"
#include "CorvanePinCode/IDirector.h"
#include "CorvaneQuarantine/IDirector.h"
#include "DllHelper/DllObject.h"

#include <boost/filesystem/path.hpp>
#include <boost/signals2/signal.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ScanningTests {

// What a fake was asked, in order, for any thread to wait on.
class Journal {
  public:
    // Wakes all waiters, since several threads may be waiting for different counts.
    void Add(const std::string& entry) {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back(entry);
        changed_.notify_all();
    }
    // Returns a copy, so the caller can compare it while other threads go on adding.
    std::vector<std::string> Entries() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_;
    }
    // The count is the total since the journal was made, as nothing is ever removed: after
    // WaitFor(2), the next new entry is awaited with WaitFor(3). Entries added before the call
    // count too, because the condition is tested before the first sleep. Answers false if 20
    // seconds pass without reaching the count.
    bool WaitFor(std::size_t count) const {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return entries_.size() >= count; });
    }

  private:
    // Mutable because the const readers have to lock and wait as well.
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> entries_;
};

// Nothing changes after construction, so the accessors need no lock. The references they return
// point into the record and last only as long as someone holds it.
class FakeQuarantineRecord : public CorvaneQuarantine::IRecord {
  public:
    FakeQuarantineRecord(std::wstring id, boost::filesystem::path path, std::wstring threatName, std::uint32_t owner,
                         std::int64_t quarantineTime = 0)
        : id_(std::move(id)),
          path_(std::move(path)),
          threatName_(std::move(threatName)),
          owner_(owner),
          quarantineTime_(quarantineTime) {}
    const std::wstring& Id() const override { return id_; }
    const boost::filesystem::path& Path() const override { return path_; }
    const std::wstring& ThreatName() const override { return threatName_; }
    std::uint32_t Owner() const override { return owner_; }
    std::int64_t QuarantineTime() const override { return quarantineTime_; }

  private:
    std::wstring id_;
    boost::filesystem::path path_;
    std::wstring threatName_;
    std::uint32_t owner_;
    std::int64_t quarantineTime_;
};

class FakeQuarantineSignals : public CorvaneQuarantine::ISignals {
  public:
    boost::signals2::connection RecordsDeleted(
        const boost::function<void(const std::vector<std::wstring>&)>& slot) override {
        return recordsDeleted.connect(slot);
    }
    boost::signals2::connection AllRecordsDeleted(const boost::function<void()>& slot) override {
        return allRecordsDeleted.connect(slot);
    }
    boost::signals2::connection TotalRecordsCount(const boost::function<void(std::uint64_t)>& slot) override {
        return totalRecordsCount.connect(slot);
    }

    // Public so that the fake and the tests can raise them directly. They differ from the connect
    // methods only in the first letter's case: TotalRecordsCount(slot) subscribes,
    // totalRecordsCount(3) calls the subscribers.
    boost::signals2::signal<void(const std::vector<std::wstring>&)> recordsDeleted;
    boost::signals2::signal<void()> allRecordsDeleted;
    boost::signals2::signal<void(std::uint64_t)> totalRecordsCount;
};

// The quarantine as a list of records. Its jobs finish at once and raise their signals on the thread that asked,
// which for the changes is the PIN lock's worker.
class FakeQuarantine : public CorvaneQuarantine::IDirector {
  public:
    struct Entry {
        std::wstring id;
        std::string path;
        std::wstring threatName;
        // The user whose file it was: root's unless the test says otherwise.
        std::uint32_t owner = 0;
        std::int64_t quarantineTime = 0;
    };

    FakeQuarantine() : signals_(DllHelper::Create<FakeQuarantineSignals>()) {}

    // Replaces the whole list and raises nothing. It is also the only way the list changes: the
    // delete and restore calls below just announce, so a test that wants later queries to show
    // fewer records has to call Hold again.
    void Hold(std::vector<Entry> entries) {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_ = std::move(entries);
    }

    void DeleteAllRecords(std::uint32_t requester) override {
        // Journaled before the signal, so that whoever is woken by a slot already finds the entry.
        // The requester is only noted, not used to choose records by owner.
        journal.Add("DeleteAllRecords " + std::to_string(requester));
        signals_->allRecordsDeleted();
    }
    void* Handle() override { return nullptr; }
    // There is no worker thread here, so nothing has to be stopped or joined.
    void Stop() override {}
    void Join() override {}
    boost::intrusive_ptr<CorvaneQuarantine::ISignals> Signals() override { return signals_; }
    void TotalRecordsCount() override {
        std::size_t count = 0;
        {
            // The lock covers only the reading of the size. Slots run on this thread, and one that
            // called QueryRecords would otherwise lock the same non-recursive mutex again and
            // hang.
            std::lock_guard<std::mutex> lock(mutex_);
            count = entries_.size();
        }
        signals_->totalRecordsCount(count);
    }
    void QueryRecords(std::uint32_t offset, std::uint32_t count,
                      std::vector<boost::intrusive_ptr<CorvaneQuarantine::IRecord>>& records) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // Appends to records without clearing it. With three entries, offset 1 and count 5 give
        // entries 1 and 2, and offset 3 gives none. The sum is made in 64 bits: offset 2 with
        // count 4294967295 would wrap to 1 in 32 bits and return nothing instead of all from entry
        // 2 on.
        for (std::uint64_t i = offset; i < entries_.size() && i < std::uint64_t(offset) + count; ++i)
            records.push_back(DllHelper::Create<FakeQuarantineRecord>(entries_[i].id, entries_[i].path,
                                                                      entries_[i].threatName, entries_[i].owner,
                                                                      entries_[i].quarantineTime));
    }
    // Only noted, with no recordsDeleted raised, unlike RestoreRecordsAsCaller; the journal text
    // tells which of the two was called.
    void RestoreRecords(const CorvaneQuarantine::RestoreRequests& requests) override {
        journal.Add("RestoreRecords " + std::to_string(requests.size()));
    }
    void DeleteRecords(const std::vector<std::wstring>& ids) override {
        journal.Add("DeleteRecords " + std::to_string(ids.size()));
        // An empty list is still journaled, as "DeleteRecords 0", but subscribers hear nothing.
        if (!ids.empty()) signals_->recordsDeleted(ids);
    }
    bool Add(const boost::filesystem::path&, const std::wstring&, std::int32_t) override { return false; }
    void RestoreRecordsAsCaller(const CorvaneQuarantine::RestoreRequests& requests,
                                const CorvaneQuarantine::Caller& caller) override {
        {
            // The caller is stored before the journal entry is added, so a test that waited on the
            // journal finds it in Callers.
            std::lock_guard<std::mutex> lock(mutex_);
            callers_.push_back(caller);
        }
        journal.Add("RestoreRecordsAsCaller " + std::to_string(requests.size()) + " as " + std::to_string(caller.uid) +
                    ":" + std::to_string(caller.gid));
        // A restore is announced as a deletion of the ids, which are the first part of each
        // request. For two requests from uid 1000 and gid 1000 the journal reads
        // "RestoreRecordsAsCaller 2 as 1000:1000" and one signal carries both ids.
        std::vector<std::wstring> ids;
        for (const auto& request : requests) ids.push_back(request.first);
        if (!ids.empty()) signals_->recordsDeleted(ids);
    }

    // What the store's check answers for a record (None for any other), and the callers it was asked for.
    std::int32_t CheckRestore(const std::wstring& id, const std::wstring&,
                              const CorvaneQuarantine::Caller& caller) override {
        // The caller is kept whatever the answer, so CheckedCallers has one item for each check
        // made. Checks are not journaled, so Journal::WaitFor does not see them.
        std::lock_guard<std::mutex> lock(mutex_);
        checkedCallers_.push_back(caller);
        const auto found = checkResults.find(id);
        return found == checkResults.end() ? 0 : found->second;
    }
    // A second result for the same id replaces the first; setting 0 gives the same answer as never
    // setting one.
    void CheckResult(const std::wstring& id, std::int32_t result) {
        std::lock_guard<std::mutex> lock(mutex_);
        checkResults[id] = result;
    }
    std::vector<CorvaneQuarantine::Caller> CheckedCallers() {
        std::lock_guard<std::mutex> lock(mutex_);
        return checkedCallers_;
    }

    // One item for each RestoreRecordsAsCaller call, in order and with repeats; the checks are
    // listed apart, in CheckedCallers.
    std::vector<CorvaneQuarantine::Caller> Callers() {
        std::lock_guard<std::mutex> lock(mutex_);
        return callers_;
    }

    Journal journal;

  private:
    // Set once in the constructor and never replaced, which is why Signals hands it out without
    // the lock.
    const boost::intrusive_ptr<FakeQuarantineSignals> signals_;
    // Guards the lists and the map below. The journal has its own lock.
    std::mutex mutex_;
    std::vector<Entry> entries_;
    std::vector<CorvaneQuarantine::Caller> callers_;
    std::vector<CorvaneQuarantine::Caller> checkedCallers_;
    std::map<std::wstring, std::int32_t> checkResults;
};

// A fixed snapshot: for other numbers the test makes a new one. The position is given, not worked
// out from downloaded and total, so the three need not agree.
class FakeProgress : public CorvaneDefinitionsUpdater::IProgress {
  public:
    FakeProgress(double position, std::wstring fileName, std::uint64_t downloaded, std::uint64_t total)
        : position_(position), fileName_(std::move(fileName)), downloaded_(downloaded), total_(total) {}
    double Position() override { return position_; }
    std::wstring FileName() override { return fileName_; }
    std::uint64_t Downloaded() override { return downloaded_; }
    std::uint64_t Total() override { return total_; }

  private:
    double position_;
    std::wstring fileName_;
    std::uint64_t downloaded_;
    std::uint64_t total_;
};

// The fake updater itself raises only busy; the other signals fire when the test calls them.
class FakeUpdaterSignals : public CorvaneDefinitionsUpdater::ISignals {
  public:
    boost::signals2::connection ComponentUpdated(const ComponentHandler& handler) override {
        return componentUpdated.connect(handler);
    }
    boost::signals2::connection NoUpdate(const ComponentHandler& handler) override { return noUpdate.connect(handler); }
    boost::signals2::connection Done(const boost::function<void()>& handler) override { return done.connect(handler); }
    boost::signals2::connection Started(
        const boost::function<void(CorvaneDefinitionsUpdater::Mode::Enum)>& handler) override {
        return started.connect(handler);
    }
    boost::signals2::connection Busy(const boost::function<void()>& handler) override { return busy.connect(handler); }
    boost::signals2::connection Stopped(const boost::function<void()>& handler) override {
        return stopped.connect(handler);
    }
    boost::signals2::connection Downloading(
        const boost::function<void(const boost::intrusive_ptr<CorvaneDefinitionsUpdater::IProgress>&)>& handler)
        override {
        return downloading.connect(handler);
    }
    boost::signals2::connection Applying(const boost::function<void()>& handler) override {
        return applying.connect(handler);
    }
    boost::signals2::connection Failed(const boost::function<void()>& handler) override {
        return failed.connect(handler);
    }

    typedef boost::signals2::signal<void(CorvaneDefinitionsUpdater::ComponentType::Enum,
                                         CorvaneCommon::DefinitionsLocationType::Enum)>
        ComponentSignal;
    ComponentSignal componentUpdated;
    ComponentSignal noUpdate;
    boost::signals2::signal<void()> done;
    boost::signals2::signal<void(CorvaneDefinitionsUpdater::Mode::Enum)> started;
    boost::signals2::signal<void()> busy;
    boost::signals2::signal<void()> stopped;
    boost::signals2::signal<void(const boost::intrusive_ptr<CorvaneDefinitionsUpdater::IProgress>&)> downloading;
    boost::signals2::signal<void()> applying;
    boost::signals2::signal<void()> failed;
};

// The public fields are the test's controls and do not follow from one another: Start changes
// neither running nor state and raises no started. They are plain values without a lock, so set
// them while no other thread is calling in.
class FakeDefinitionsUpdater : public CorvaneDefinitionsUpdater::IDirector {
  public:
    FakeDefinitionsUpdater() : signals(DllHelper::Create<FakeUpdaterSignals>()) {}
    boost::intrusive_ptr<CorvaneDefinitionsUpdater::ISignals> Signals() override { return signals; }
    // Busy is raised on the caller's thread, as the module does while a run is under way.
    void Start(CorvaneDefinitionsUpdater::Mode::Enum mode) override {
        // Every request is journaled, also one that is answered with busy.
        journal.Add("Start " + std::to_string(mode));
        if (running) signals->busy();
    }
    // Raises no stopped and leaves running as it is; the test does both when its scenario needs
    // them.
    void Stop() override { journal.Add("Stop"); }
    void Join() override {}
    CorvaneDefinitionsUpdater::State::Enum State() override { return state; }
    boost::intrusive_ptr<CorvaneDefinitionsUpdater::IProgress> Progress() override { return progress; }

    const boost::intrusive_ptr<FakeUpdaterSignals> signals;
    Journal journal;
    bool running = false;
    CorvaneDefinitionsUpdater::State::Enum state = CorvaneDefinitionsUpdater::State::Checking;
    // Null until the test sets it, and Progress then returns null.
    boost::intrusive_ptr<CorvaneDefinitionsUpdater::IProgress> progress;
};

class FakeUpdateSchedulerSignals : public CorvaneDefinitionsUpdaterScheduler::ISignals {
  public:
    boost::signals2::connection Enabled(const boost::function<void(bool)>& slot) override {
        return enabled.connect(slot);
    }
    boost::signals2::connection IntervalChanged(const boost::function<void(std::uint64_t)>& slot) override {
        return intervalChanged.connect(slot);
    }
    boost::signals2::signal<void(bool)> enabled;
    boost::signals2::signal<void(std::uint64_t)> intervalChanged;
};

// The update schedule as the module keeps it: a change that changes nothing raises nothing.
class FakeUpdateOptions : public CorvaneDefinitionsUpdaterScheduler::IOptions {
  public:
    explicit FakeUpdateOptions(boost::intrusive_ptr<FakeUpdateSchedulerSignals> signals)
        : signals_(std::move(signals)) {}

    void Enable(bool enable) override {
        journal.Add("Enable " + std::to_string(enable));
        // The schedule starts disabled, so a first Enable(false) is journaled but raises nothing,
        // Enable(true) raises enabled once, and repeating it raises nothing more. Comparing and
        // storing are two steps, so this counts on changes coming from one thread at a time.
        if (enable == enabled_) return;
        // Stored before the signal, so a slot that reads Enabled gets the new value.
        enabled_ = enable;
        signals_->enabled(enable);
    }
    void Interval(std::uint64_t hours) override {
        journal.Add("Interval " + std::to_string(hours));
        // Starting from 24, Interval(24) is only journaled, while Interval(6) is stored and
        // announced. No range is checked here.
        if (hours == interval_) return;
        interval_ = hours;
        signals_->intervalChanged(hours);
    }
    bool Enabled() override { return enabled_; }
    std::uint64_t Interval() override { return interval_; }

    Journal journal;

  private:
    const boost::intrusive_ptr<FakeUpdateSchedulerSignals> signals_;
    // Changed on the PIN lock's worker, read by the tests' polls.
    std::atomic<bool> enabled_{false};
    std::atomic<std::uint64_t> interval_{24};
};

class FakeUpdateScheduler : public CorvaneDefinitionsUpdaterScheduler::IDirector {
  public:
    FakeUpdateScheduler()
        : signals(DllHelper::Create<FakeUpdateSchedulerSignals>()),
          options(DllHelper::Create<FakeUpdateOptions>(signals)) {}

    boost::intrusive_ptr<CorvaneDefinitionsUpdaterScheduler::IOptions> Options() override { return options; }
    void Stop() override {}
    void Join() override {}
    boost::intrusive_ptr<CorvaneDefinitionsUpdaterScheduler::ISignals> Signals() override { return signals; }

    // Must stay declared before options: members are initialised in declaration order, and the
    // options are built with this pointer. Sharing it means that a slot connected through the
    // scheduler hears the changes made through the options.
    const boost::intrusive_ptr<FakeUpdateSchedulerSignals> signals;
    const boost::intrusive_ptr<FakeUpdateOptions> options;
};

// A PIN lock whose check the test passes or fails by hand: queued changes wait until Confirm runs them on the
// calling thread, or Cancel drops them. What a change throws is kept, in the order they ran, as the real lock
// raises it for the change's requester.
class GatedPinCode : public CorvanePinCode::IDirector {
  public:
    // This lock has no settings or signals to offer, so both calls answer null.
    boost::intrusive_ptr<CorvanePinCode::IOptions> Options() override { return nullptr; }
    boost::intrusive_ptr<CorvanePinCode::ISignals> Signals() override { return nullptr; }
    void EnterPin(const std::wstring&) override {}
    void ForcePin(const std::wstring&) override {}
    void ResetEnteredPin() override {}
    void ResetTimer() override {}
    void Cancel() override { Drop(); }
    bool PinConfirmed() override { return false; }
    void Reject() override {}
    void SendPin(const std::string&, const std::wstring&, const std::wstring&, std::int32_t) override {}
    void Reset() override {}
    void RequestPinCodeSetup() override {}
    void Stop() override {}
    void Join() override {}
    // Queued as a change by uid 0 that is not a lock setting, so Requesters shows it as {0,
    // false}.
    void Execute(const boost::function<void()>& action) override { ExecuteFor(0, false, std::wstring(), action); }
    // Drops the whole queue, whoever is named: cancelling for one uid also drops what another uid
    // queued. The Reject calls, by contrast, leave the queue alone.
    void CancelFor(std::uint32_t, bool) override { Drop(); }
    void RejectFor(std::uint32_t, bool) override {}
    bool ExecuteFor(std::uint32_t uid, bool lockSetting, const std::wstring&,
                    const boost::function<void()>& action) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // The action is only stored, so whatever it refers to has to live until Confirm or a drop.
        // The requester is kept beyond that, so Requesters may be longer than the queue.
        queue_.push_back(action);
        requesters_.emplace_back(uid, lockSetting);
        changed_.notify_all();
        return true;
    }
    void EnterPinFor(std::uint32_t, const std::wstring&) override {}
    void ForcePinFor(std::uint32_t, const std::wstring&) override {}
    void ResetEnteredPinFor(std::uint32_t) override {}
    bool PinConfirmedFor(std::uint32_t) override { return false; }
    std::uint32_t LockOutSecondsFor(std::uint32_t) override { return 0; }
    void RequestPinCodeSetupFor(std::uint32_t) override {}
    void SendPinFor(std::uint32_t, const std::string&, const std::wstring&, const std::wstring&,
                    std::int32_t) override {}

    // Who asked for each change queued so far, and whether it was one of the lock's own settings.
    std::vector<std::pair<std::uint32_t, bool>> Requesters() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requesters_;
    }

    // Counts what is waiting now, not all that was ever queued: after a Confirm or a drop the
    // count begins again at zero. Answers false after 20 seconds.
    bool WaitForQueued(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return queue_.size() >= count; });
    }
    void Confirm() {
        std::deque<boost::function<void()>> queue;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Takes the whole queue out, so the actions run without the lock. An action may
            // therefore queue another change, which waits for the next Confirm, and a Cancel
            // arriving meanwhile does not stop the actions already taken.
            queue.swap(queue_);
        }
        for (const auto& action : queue) {
            // Caught one by one, so a failing change does not hold back the rest: if the second of
            // three throws, the first and third still run and Failures has one text. Only
            // std::exception and its descendants are kept this way.
            try {
                action();
            } catch (const std::exception& failure) {
                std::lock_guard<std::mutex> lock(mutex_);
                failures_.push_back(failure.what());
            }
        }
    }
    // The reasons of the changes that failed when they ran.
    std::vector<std::string> Failures() {
        std::lock_guard<std::mutex> lock(mutex_);
        return failures_;
    }
    // Leaves the requesters and failures in place. Nobody is notified, as WaitForQueued waits only
    // for the queue to grow.
    void Drop() {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.clear();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<boost::function<void()>> queue_;
    std::vector<std::pair<std::uint32_t, bool>> requesters_;
    std::vector<std::string> failures_;
};

}  // namespace ScanningTests
