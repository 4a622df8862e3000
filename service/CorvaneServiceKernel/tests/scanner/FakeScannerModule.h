/*
 * Implements the scanner module's interfaces as thin objects over one shared FakeScanner, which
 * holds the journal, the stored values and the hooks. A director creates one scanner and one
 * cleaner, the scanner creates one options object for each of four scan types, and each of those
 * creates its scan-paths object. They all keep a plain reference to the FakeScanner, so it must
 * outlive them. Calls that would change the module go into the journal, while plain reads do not.
 * No scan or clean runs here: the test itself sets the state and raises the signals through their
 * public members.
 */
#pragma once

// A scanner module driven by the test: it records what it is asked, answers from values the test sets, and
// raises its scanner's and cleaner's signals when the test says so.

#include "CorvaneScanner/IDirector.h"
#include "DllHelper/DllObject.h"
#include "ExceptionHelper/Exception.h"

#include <boost/signals2/signal.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ScannerRpcTests {

// Converts character by character, with no encoding step, so just ASCII text survives: L"/srv"
// becomes "/srv", but a character such as U+20AC does not fit a char and loses its upper bits.
inline std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The getters read the public fields at the time of the call, so a handler that keeps the pointer
// sees later changes to the object. Fill the fields before raising a progress signal with it.
class FakeProgress : public CorvaneScanner::IProgress {
  public:
    CorvaneCommon::ScanMode::Enum ScanMode() const override { return scanMode; }
    CorvaneCommon::ScanType::Enum ScanType() const override { return scanType; }
    std::wstring ObjectPath() const override { return objectPath; }
    std::uint64_t Elapsed() const override { return elapsed; }
    double Position() const override { return position; }
    std::uint64_t Estimated() const override { return estimated; }
    std::uint64_t FilesScanned() const override { return filesScanned; }
    std::uint64_t ThreatsFound() const override { return threatsFound; }

    CorvaneCommon::ScanMode::Enum scanMode = CorvaneCommon::ScanMode::Manual;
    CorvaneCommon::ScanType::Enum scanType = CorvaneCommon::ScanType::Quick;
    std::wstring objectPath;
    std::uint64_t elapsed = 0;
    double position = 0;
    std::uint64_t estimated = 0;
    std::uint64_t filesScanned = 0;
    std::uint64_t threatsFound = 0;
};

// Each method connects the slot to the matching public signal and returns the connection, which is
// the subscriber's means to disconnect. The test raises an event by calling the signal, and Boost
// then runs the connected handlers on the test's own thread before the call returns.
class FakeScannerSignals : public CorvaneScanner::IScannerSignals {
  public:
    boost::signals2::connection ConfigurationChanged(const ScanTypeSlot& slot) override {
        return configurationChanged.connect(slot);
    }
    boost::signals2::connection ScannerBusy(const EventSlot& slot) override { return scannerBusy.connect(slot); }
    boost::signals2::connection ScanStarted(const StartedSlot& slot) override { return scanStarted.connect(slot); }
    boost::signals2::connection ScanProgressChanged(const ProgressSlot& slot) override {
        return scanProgressChanged.connect(slot);
    }
    boost::signals2::connection ScanPaused(const EventSlot& slot) override { return scanPaused.connect(slot); }
    boost::signals2::connection ScanResumed(const EventSlot& slot) override { return scanResumed.connect(slot); }
    boost::signals2::connection ScanStopped(const ReportSlot& slot) override { return scanStopped.connect(slot); }
    boost::signals2::connection ScanDone(const ReportSlot& slot) override { return scanDone.connect(slot); }
    boost::signals2::connection ScanFailed(const FailedSlot& slot) override { return scanFailed.connect(slot); }
    boost::signals2::connection ScanReseted(const EventSlot& slot) override { return scanReseted.connect(slot); }
    boost::signals2::connection ScanPathsAdded(const PathsAddedSlot& slot) override {
        return scanPathsAdded.connect(slot);
    }
    boost::signals2::connection ScanPathsDeleted(const PathsDeletedSlot& slot) override {
        return scanPathsDeleted.connect(slot);
    }
    boost::signals2::connection ScanPathsCleared(const ScanTypeSlot& slot) override {
        return scanPathsCleared.connect(slot);
    }
    boost::signals2::connection ThreatDetected(const EventSlot& slot) override { return threatDetected.connect(slot); }

    // Every signal's number of connected handlers, in operation order.
    std::vector<std::size_t> Slots() const {
        // The position in the list is what a test compares, so the order must stay that of the
        // methods above. One handler on ScanStarted alone gives fourteen entries, all 0 except a 1
        // in third place.
        return {configurationChanged.num_slots(), scannerBusy.num_slots(),    scanStarted.num_slots(),
                scanProgressChanged.num_slots(),  scanPaused.num_slots(),     scanResumed.num_slots(),
                scanStopped.num_slots(),          scanDone.num_slots(),       scanFailed.num_slots(),
                scanReseted.num_slots(),          scanPathsAdded.num_slots(), scanPathsDeleted.num_slots(),
                scanPathsCleared.num_slots(),     threatDetected.num_slots()};
    }

    boost::signals2::signal<void(CorvaneCommon::ScanType::Enum)> configurationChanged;
    boost::signals2::signal<void()> scannerBusy;
    boost::signals2::signal<void(CorvaneCommon::ScanMode::Enum, CorvaneCommon::ScanType::Enum)> scanStarted;
    // The pointer shares ownership, so a handler may keep the progress object after the signal has
    // returned.
    boost::signals2::signal<void(boost::intrusive_ptr<CorvaneScanner::IProgress>)> scanProgressChanged;
    boost::signals2::signal<void()> scanPaused;
    boost::signals2::signal<void()> scanResumed;
    boost::signals2::signal<void(std::uint64_t)> scanStopped;
    boost::signals2::signal<void(std::uint64_t)> scanDone;
    // The text is passed by reference and need only live while the signal is being raised; a
    // handler that uses it later must copy it. The same goes for the lists of the path signals
    // below.
    boost::signals2::signal<void(std::uint64_t, const std::wstring&)> scanFailed;
    boost::signals2::signal<void()> scanReseted;
    boost::signals2::signal<void(CorvaneCommon::ScanType::Enum, const std::vector<CorvaneScanner::ScanPath>&)>
        scanPathsAdded;
    boost::signals2::signal<void(CorvaneCommon::ScanType::Enum, const std::vector<std::uint64_t>&)> scanPathsDeleted;
    boost::signals2::signal<void(CorvaneCommon::ScanType::Enum)> scanPathsCleared;
    boost::signals2::signal<void()> threatDetected;
};

// Works as the scanner's signals do. Progress has the same IProgress type here, so FakeProgress
// serves for cleaning too.
class FakeCleanerSignals : public CorvaneScanner::ICleanerSignals {
  public:
    boost::signals2::connection CleanStarted(const EventSlot& slot) override { return cleanStarted.connect(slot); }
    boost::signals2::connection CleanProgressChanged(const ProgressSlot& slot) override {
        return cleanProgressChanged.connect(slot);
    }
    boost::signals2::connection CleanPaused(const EventSlot& slot) override { return cleanPaused.connect(slot); }
    boost::signals2::connection CleanResumed(const EventSlot& slot) override { return cleanResumed.connect(slot); }
    boost::signals2::connection CleanStopped(const ReportSlot& slot) override { return cleanStopped.connect(slot); }
    boost::signals2::connection CleanDone(const ReportSlot& slot) override { return cleanDone.connect(slot); }
    boost::signals2::connection CleanFailed(const EventSlot& slot) override { return cleanFailed.connect(slot); }
    boost::signals2::connection EmailCleanConfirmation(const OwnerSlot& slot) override {
        return emailCleanConfirmation.connect(slot);
    }

    // With no handler connected this is eight zeros, not an empty list.
    std::vector<std::size_t> Slots() const {
        return {cleanStarted.num_slots(), cleanProgressChanged.num_slots(),  cleanPaused.num_slots(),
                cleanResumed.num_slots(), cleanStopped.num_slots(),          cleanDone.num_slots(),
                cleanFailed.num_slots(),  emailCleanConfirmation.num_slots()};
    }

    boost::signals2::signal<void()> cleanStarted;
    boost::signals2::signal<void(boost::intrusive_ptr<CorvaneScanner::IProgress>)> cleanProgressChanged;
    boost::signals2::signal<void()> cleanPaused;
    boost::signals2::signal<void()> cleanResumed;
    boost::signals2::signal<void(std::uint64_t)> cleanStopped;
    boost::signals2::signal<void(std::uint64_t)> cleanDone;
    boost::signals2::signal<void()> cleanFailed;
    boost::signals2::signal<void(std::uint32_t)> emailCleanConfirmation;
};

// What the module was asked and how it answers, shared by all its objects.
class FakeScanner {
  public:
    FakeScanner();

    // Each call builds a new set of module objects, but they share this object's journal, stored
    // paths, options and signal objects, so a second director carries on from what the first one
    // left.
    boost::intrusive_ptr<CorvaneScanner::IDirector> Director();

    // Locked because remote calls append on their own threads while the test reads the journal on
    // another.
    void Record(const std::string& entry) {
        std::lock_guard<std::mutex> lock(mutex_);
        journal_.push_back(entry);
    }
    // The operations asked of the module, in order ("Scanner.Start 0 1 4242"); reading does not count.
    std::vector<std::string> Journal() const {
        // The copy is made under the lock, so the caller can go through it while further calls are
        // being recorded.
        std::lock_guard<std::mutex> lock(mutex_);
        return journal_;
    }
    // Clears the journal alone; options, stored paths, hooks and connected handlers stay as they
    // are.
    void ForgetJournal() {
        std::lock_guard<std::mutex> lock(mutex_);
        journal_.clear();
    }

    // Held as an atomic integer so that a test can change it while calls read it. CurrentState
    // casts it back without a range check, so store State values only. Starting, pausing or
    // stopping does not change it.
    std::atomic<std::int32_t> state{CorvaneScanner::State::Idle};
    // The stored scan paths of every scan type, and the values of the option sets, by scan type and option name.
    std::map<std::int32_t, std::vector<CorvaneScanner::ScanPath>> scanPaths;
    // An option that was never set reads as false, and that read adds it to the map. These maps
    // have no lock of their own, so fill them before making calls that use them.
    std::map<std::int32_t, std::map<std::string, bool>> options;
    std::uint32_t signatures = 1234;
    std::wstring releaseTime = L"20240505T080000";
    // Whether the scanner and the cleaner hand out their signal objects.
    bool scannerHasSignals = true;
    // When false, the object's signals method answers null. The signal objects exist all the same,
    // so Slots() can still show that nothing was connected.
    bool cleanerHasSignals = true;
    // Runs inside IScanner::Start, on the thread of the remote call.
    std::function<void()> onStart;
    // Run inside IScanPaths::Query and ::Add, on the thread of the remote call; with keepAdded, Add stores the
    // paths it is given (as the next ids).
    std::function<void()> onQueryPaths;
    std::function<void()> onAddPaths;
    bool keepAdded = false;
    // Who started the run IScanner::Owner names, and the clean ICleaner::Owner names.
    std::atomic<std::uint32_t> runOwner{CorvaneScanner::ServiceOwner};
    // Start does not update the owners: the process id it is given goes into the journal and
    // nowhere else, so a test that needs a certain owner sets it here.
    std::atomic<std::uint32_t> cleanOwner{CorvaneScanner::ServiceOwner};

    // Created once in the constructor and never replaced, so handlers stay connected whichever
    // director they were connected through.
    const boost::intrusive_ptr<FakeScannerSignals> scannerSignals;
    const boost::intrusive_ptr<FakeCleanerSignals> cleanerSignals;

  private:
    // Guards the journal and nothing else; mutable so that the const Journal() can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> journal_;
};

namespace Detail {

// Ids 3, 5 and 8 give "3,5,8"; an empty list gives an empty text.
inline std::string Ids(const std::vector<std::uint64_t>& ids) {
    std::string text;
    for (const std::uint64_t id : ids) text += (text.empty() ? "" : ",") + std::to_string(id);
    return text;
}

// Keeps no paths of its own but works on the owner's list for its scan type, so paths the test
// puts there are what Count and Query see.
class FakeScanPaths : public CorvaneScanner::IScanPaths {
  public:
    FakeScanPaths(FakeScanner& owner, CorvaneCommon::ScanType::Enum scanType) : owner_(owner), scanType_(scanType) {}
    std::uint64_t Count() override { return Stored().size(); }
    void Query(std::uint64_t offset, std::uint64_t limit, std::vector<CorvaneScanner::ScanPath>& paths) override {
        if (owner_.onQueryPaths) owner_.onQueryPaths();
        // Looked up after the hook has run, so paths the hook stores are part of this answer.
        const std::vector<CorvaneScanner::ScanPath>& stored = Stored();
        // Appends to what the caller passed in. Comparing i - offset with the limit, not i with
        // offset + limit, avoids a sum that could wrap for a very large limit. With three stored
        // paths, offset 1 and limit 10 append the second and third; an offset of 3 appends
        // nothing.
        for (std::uint64_t i = offset; i < stored.size() && i - offset < limit; ++i) paths.push_back(stored[i]);
    }
    void Add(const std::vector<std::wstring>& paths) override {
        // Runs before anything is recorded or stored, so a hook that throws leaves neither a
        // journal entry nor a path.
        if (owner_.onAddPaths) owner_.onAddPaths();
        std::string text;
        for (const std::wstring& path : paths) text += (text.empty() ? "" : ",") + Narrow(path);
        owner_.Record(Name() + ".Add " + text);
        if (!owner_.keepAdded) return;
        // The id is the list's size before the insertion plus one: an empty list gets 1, then 2.
        // Ids stay unique as long as paths put there by the test are numbered from 1 without gaps.
        // No ScanPathsAdded signal is raised.
        for (const std::wstring& path : paths) Stored().push_back({Stored().size() + 1, path});
    }
    // Delete and Clear are journalled only; the stored paths remain and no signal follows.
    void Delete(const std::vector<std::uint64_t>& ids) override { owner_.Record(Name() + ".Delete " + Ids(ids)); }
    void Clear() override { owner_.Record(Name() + ".Clear"); }

  private:
    // The scan type appears as its number, so the custom scan's entries start with "ScanPaths(2)".
    std::string Name() const { return "ScanPaths(" + std::to_string(scanType_) + ")"; }
    // Creates an empty list for a scan type that has none yet, so Count answers 0 and Query adds
    // nothing.
    std::vector<CorvaneScanner::ScanPath>& Stored() { return owner_.scanPaths[scanType_]; }

    FakeScanner& owner_;
    const CorvaneCommon::ScanType::Enum scanType_;
};

// Each option of the scanner's table (CorvaneScanner/Settings.h), kept under its name.
#define SCANNER_RPC_FAKE_OPTION(x_, setId_, Setter, getId_, Name, ...)  \
    bool Name() override { return owner_.options[scanType_][#Name]; }   \
    void Setter(bool value) override {                                  \
        owner_.Record(Prefix() + #Name " <- " + std::to_string(value)); \
        owner_.options[scanType_][#Name] = value;                       \
    }

class FakeOptions : public CorvaneScanner::IOptions {
  public:
    FakeOptions(FakeScanner& owner, CorvaneCommon::ScanType::Enum scanType)
        : owner_(owner), scanType_(scanType), scanPaths_(DllHelper::Create<FakeScanPaths>(owner, scanType)) {}
    // Expands to a getter and a setter for each row of the settings table. Setting an option X of
    // the custom scan to true records "Options(2).X <- 1". Changes are accepted for all scan
    // types, whereas the real module refuses them for the quick scan, for example.
    CORVANE_SCANNER_SETTINGS(SCANNER_RPC_FAKE_OPTION, _)
    boost::intrusive_ptr<CorvaneScanner::IScanPaths> ScanPaths() override { return scanPaths_; }

  private:
    std::string Prefix() const { return "Options(" + std::to_string(scanType_) + ")."; }

    FakeScanner& owner_;
    const CorvaneCommon::ScanType::Enum scanType_;
    const boost::intrusive_ptr<CorvaneScanner::IScanPaths> scanPaths_;
};

#undef SCANNER_RPC_FAKE_OPTION

class FakeScannerObject : public CorvaneScanner::IScanner {
  public:
    explicit FakeScannerObject(FakeScanner& owner) : owner_(owner) {
        // The scan types listed here are the ones Options() knows; a new type must be added or
        // asking for it throws.
        for (const CorvaneCommon::ScanType::Enum scanType :
             {CorvaneCommon::ScanType::Quick, CorvaneCommon::ScanType::Full, CorvaneCommon::ScanType::Custom,
              CorvaneCommon::ScanType::ContextMenu})
            options_[scanType] = DllHelper::Create<FakeOptions>(owner, scanType);
    }
    // There is no scan thread, so Stop raises no signal and Join returns at once.
    void Stop() override { owner_.Record("Scanner.Stop"); }
    void Join() override { owner_.Record("Scanner.Join"); }
    boost::intrusive_ptr<CorvaneScanner::IScannerSignals> ScannerSignals() override {
        return owner_.scannerHasSignals ? owner_.scannerSignals : nullptr;
    }
    boost::intrusive_ptr<CorvaneScanner::IOptions> Options(CorvaneCommon::ScanType::Enum scanType) override {
        const auto found = options_.find(scanType);
        // Looked up with find so that an unknown type is refused instead of being added with a
        // null pointer. Type 4 gives "Unknown scan type. Scan Type: 4".
        if (found == options_.end())
            BOOST_THROW_EXCEPTION(
                ExceptionHelper::Exception("Unknown scan type. Scan Type: " + std::to_string(scanType)));
        return found->second;
    }
    void Start(CorvaneCommon::ScanMode::Enum scanMode, CorvaneCommon::ScanType::Enum scanType,
               std::uint32_t processId) override {
        owner_.Record("Scanner.Start " + std::to_string(scanMode) + " " + std::to_string(scanType) + " " +
                      std::to_string(processId));
        // Runs after the entry is recorded, the reverse of the scan-paths hook, so the journal
        // shows the start even while the hook blocks or after it throws.
        if (owner_.onStart) owner_.onStart();
    }
    void Pause() override { owner_.Record("Scanner.Pause"); }
    void Resume() override { owner_.Record("Scanner.Resume"); }
    void Reset() override { owner_.Record("Scanner.Reset"); }
    std::uint32_t Owner() override { return owner_.runOwner; }

  private:
    FakeScanner& owner_;
    std::map<CorvaneCommon::ScanType::Enum, boost::intrusive_ptr<CorvaneScanner::IOptions>> options_;
};

class FakeCleanerObject : public CorvaneScanner::ICleaner {
  public:
    explicit FakeCleanerObject(FakeScanner& owner) : owner_(owner) {}
    void Stop() override { owner_.Record("Cleaner.Stop"); }
    void Join() override { owner_.Record("Cleaner.Join"); }
    boost::intrusive_ptr<CorvaneScanner::ICleanerSignals> CleanerSignals() override {
        return owner_.cleanerHasSignals ? owner_.cleanerSignals : nullptr;
    }
    // Unlike the scanner's Start, this has no hook; it records the report id, then the process id.
    void Start(std::uint64_t reportId, std::uint32_t processId) override {
        owner_.Record("Cleaner.Start " + std::to_string(reportId) + " " + std::to_string(processId));
    }
    void Pause() override { owner_.Record("Cleaner.Pause"); }
    void Resume() override { owner_.Record("Cleaner.Resume"); }
    std::uint32_t Owner() override { return owner_.cleanOwner; }
    void ConfirmEmailClean(bool confirmed) override {
        // The flag is written as a number, so a confirmation reads "Cleaner.ConfirmEmailClean 1".
        owner_.Record("Cleaner.ConfirmEmailClean " + std::to_string(confirmed));
    }

  private:
    FakeScanner& owner_;
};

// Creates its scanner and cleaner once, so repeated calls to Scanner() or Cleaner() return the
// same objects.
class FakeScannerDirector : public CorvaneScanner::IDirector {
  public:
    explicit FakeScannerDirector(FakeScanner& owner)
        : owner_(owner),
          scanner_(DllHelper::Create<FakeScannerObject>(owner)),
          cleaner_(DllHelper::Create<FakeCleanerObject>(owner)) {}
    // The handler is dropped and never called. The empty connection returned is not connected, and
    // disconnecting it does nothing.
    boost::signals2::connection ConnectDefinitionsOutOfDate(const boost::function<void()>&) override {
        return boost::signals2::connection();
    }
    void Reset() override { owner_.Record("Director.Reset"); }
    void StartVersionCheck() override { owner_.Record("Director.StartVersionCheck"); }
    bool IsUpToDate() override { return true; }
    boost::intrusive_ptr<CorvaneScanner::IScanner> Scanner() override { return scanner_; }
    boost::intrusive_ptr<CorvaneScanner::ICleaner> Cleaner() override { return cleaner_; }
    // Overwrites both arguments whatever they held, with the test's values as they stand.
    void DatabaseInfo(std::uint32_t& number, std::wstring& releaseTime) override {
        number = owner_.signatures;
        releaseTime = owner_.releaseTime;
    }
    CorvaneScanner::State::Enum CurrentState() override {
        return static_cast<CorvaneScanner::State::Enum>(owner_.state.load());
    }

  private:
    FakeScanner& owner_;
    const boost::intrusive_ptr<CorvaneScanner::IScanner> scanner_;
    const boost::intrusive_ptr<CorvaneScanner::ICleaner> cleaner_;
};

}  // namespace Detail

inline FakeScanner::FakeScanner()
    : scannerSignals(DllHelper::Create<FakeScannerSignals>()),
      cleanerSignals(DllHelper::Create<FakeCleanerSignals>()) {}

// Defined down here because creating the director needs its complete class, which in turn uses
// FakeScanner's members.
inline boost::intrusive_ptr<CorvaneScanner::IDirector> FakeScanner::Director() {
    return DllHelper::Create<Detail::FakeScannerDirector>(*this);
}

}  // namespace ScannerRpcTests
