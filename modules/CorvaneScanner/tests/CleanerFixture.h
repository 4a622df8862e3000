#pragma once

#include "CorvaneAntiMalwareEngine/IDirector.h"
#include "CorvaneQuarantine/IDirector.h"
#include "CorvaneScanner/ICleanerSignals.h"
#include "CorvaneScannerHistory/IInfectedObject.h"
#include "ScannerFixture.h"

#include <boost/filesystem/path.hpp>
#include <boost/signals2/connection.hpp>

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ScannerTests {

// ---- An engine whose reports the test writes ---------------------------------------------------------------------

// One object the engine reports while it scans a file.
struct ScriptedObject {
    CorvaneAntiMalwareEngine::ObjectStatus::Enum status;
    // Empty for the scanned file itself.
    std::wstring innerObject;
    std::wstring parentContainers;
};

// What every scanner of a scripted engine shares: what a scan reports, what the engine makes of an action, and
// what the cleaner asked of it.
struct ScriptedEngineControl : EngineControl {
    // The objects a scan of the path reports, in order; by default the file itself, clean.
    std::function<std::vector<ScriptedObject>(const std::wstring& path)> objects;
    // What the engine reports next for a detection it was told to act on (nothing: it reports nothing more).
    std::function<std::optional<CorvaneAntiMalwareEngine::ObjectStatus::Enum>(
        CorvaneAntiMalwareEngine::ScanAction::Enum)>
        outcome;
    // Every scan fails with an engine error.
    bool failScans = false;

    // The paths scanned, with the device and inode of the descriptor the engine was handed.
    struct Scan {
        std::wstring path;
        dev_t device;
        ino_t inode;
    };
    std::vector<Scan> scans;
    // The answers to detections: the object ("path" or "path|inner") and the action.
    std::vector<std::pair<std::wstring, CorvaneAntiMalwareEngine::ScanAction::Enum>> answers;

    std::vector<Scan> Scans();
    std::vector<std::pair<std::wstring, CorvaneAntiMalwareEngine::ScanAction::Enum>> Answers();
};

boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> MakeScriptedEngine(
    std::shared_ptr<ScriptedEngineControl> control);

// ---- A quarantine whose store the test controls ----------------------------------------------------------------

// The store takes a file as the real one does: from the held folder, only while its entry is the opened file.
struct ScriptedQuarantineControl {
    struct Record {
        std::wstring path;
        std::wstring threatName;
        std::int32_t objectStatus;
    };
    std::mutex mutex;
    // The store refuses every file, which then stays where it was.
    bool refuse = false;
    std::vector<Record> records;

    std::vector<Record> Records();
};

boost::intrusive_ptr<CorvaneQuarantine::IDirector> MakeScriptedQuarantine(
    std::shared_ptr<ScriptedQuarantineControl> control);

// ---- What the cleaner told -------------------------------------------------------------------------------------

class CleanerSignalRecorder {
  public:
    explicit CleanerSignalRecorder(const boost::intrusive_ptr<CorvaneScanner::ICleanerSignals>& signals);
    std::vector<std::string> Names() const;
    std::size_t Count(const std::string& name) const;
    bool WaitFor(const std::string& name, std::size_t count = 1) const;
    // The number of runs that ended (stopped, done, failed, or only asked for the mail confirmation).
    std::size_t Ends() const;
    std::uint64_t EndReportId() const;
    // Whom the last mail confirmation was for.
    std::uint32_t ConfirmationOwner() const;
    std::size_t ProgressCount() const;
    // Runs on the signalling thread for every signal, with its name.
    void OnSignal(std::function<void(const std::string&)> handler);

  private:
    void Add(const std::string& name, std::uint64_t id = 0);

    mutable std::mutex mutex_;
    std::vector<std::string> names_;
    std::uint64_t endReportId_ = 0;
    std::uint32_t confirmationOwner_ = 0;
    std::size_t progress_ = 0;
    std::function<void(const std::string&)> handler_;
    std::vector<boost::signals2::scoped_connection> connections_;
};

// ---- Reports made by the test ------------------------------------------------------------------------------------

struct Detection {
    boost::filesystem::path path;
    CorvaneAntiMalwareEngine::ScanAction::Enum action = CorvaneAntiMalwareEngine::ScanAction::QuarMoveArch;
    CorvaneAntiMalwareEngine::ObjectStatus::Enum status = CorvaneAntiMalwareEngine::ObjectStatus::Infected;
    std::wstring innerObject = std::wstring();
    std::wstring parentContainers = std::wstring();
};

// A finished, listed report holding these detections (threat name "Fake.Threat"), and its detections in order.
struct MadeReport {
    boost::intrusive_ptr<CorvaneScannerHistory::IReport> report;
    std::vector<boost::intrusive_ptr<CorvaneScannerHistory::IInfectedObject>> objects;
    std::uint64_t Id() const { return report->Id(); }
};
MadeReport MakeReport(const boost::intrusive_ptr<CorvaneScannerHistory::IDirector>& history,
                      const std::vector<Detection>& detections);

// The wide text of a path's bytes, as the scan records it.
std::wstring WidePath(const boost::filesystem::path& path);

// ---- The fixture -----------------------------------------------------------------------------------------------

// The scanner module with the real scan history, a scripted engine and no quarantine; the cleaner's signals are
// recorded from the director's creation on.
class CleanerFixture : public ScannerFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // On the clock given (the system's unless a test moves time).
    void MakeDirector(boost::shared_ptr<const TimeHelper::Clock> clock = TimeHelper::Clock::System());
    CorvaneScanner::Detail::CleanerImpl<CorvaneScanner::ICleaner>& Cleaner() { return *director_->CleanerForTesting(); }
    // Starts a clean of the report and waits until the run has ended; the signals of all runs so far.
    std::vector<std::string> RunClean(std::uint64_t reportId, const CorvaneScanner::Caller* caller = nullptr);

    std::shared_ptr<ScriptedEngineControl> scripted_ = std::make_shared<ScriptedEngineControl>();
    std::unique_ptr<CleanerSignalRecorder> cleanerRecorder_;
};

// The same with the real scan engine and the real quarantine (module and store), loaded as the kernel loads them;
// the test runs in its own folder, which holds the engine folder.
class RealCleanerFixture : public CleanerFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The quarantine's records: original path and threat name.
    std::vector<std::pair<std::wstring, std::wstring>> QuarantineRecords();

    boost::shared_ptr<DllHelper::Dll> quarantineLibrary_;
    boost::intrusive_ptr<CorvaneQuarantine::IDirector> quarantine_;
};

}  // namespace ScannerTests
