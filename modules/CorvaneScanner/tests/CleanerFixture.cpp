/*
 * Stands in for the engine and the quarantine store in cleaner tests, and records what the cleaner
 * does with them. A test sets up a control object, which the fake built on it shares and locks,
 * and afterwards reads from it the scans, answers or records. A recorder connected to the
 * cleaner's signals lets the test wait for a clean to end. MakeReport supplies the detections to
 * be cleaned, and the fixtures tie these together, one with the scripted engine and one with the
 * real libraries.
 */
#include "CleanerFixture.h"

#include "FileIdentityOf.h"

#include <fcntl.h>
#include <unistd.h>

#include "CorvaneAntiMalwareEngine/IParameters.h"
#include "CorvaneEngineFakes/FakeDirector.h"
#include "CorvaneQuarantine/IParameters.h"
#include "CorvaneScannerHistory/IInfectedObjects.h"
#include "CorvaneScannerHistory/IReports.h"
#include "DllHelper/DllObject.h"
#include "DllHelper/Module.h"
#include "ExceptionHelper/Exception.h"
#include "StringHelper/StringHelper.h"
#include "VendorSdk/QuarantineStoreHandle.h"

#include <boost/filesystem/operations.hpp>
#include <boost/signals2/signal.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ScannerTests {

using namespace CorvaneAntiMalwareEngine;

// ---- Scripted engine --------------------------------------------------------------------------------------------

std::vector<ScriptedEngineControl::Scan> ScriptedEngineControl::Scans() {
    // The lists are returned as copies made under the lock, since a scan on another thread may be
    // adding to them.
    std::lock_guard<std::mutex> lock(mutex);
    return scans;
}

std::vector<std::pair<std::wstring, ScanAction::Enum>> ScriptedEngineControl::Answers() {
    std::lock_guard<std::mutex> lock(mutex);
    return answers;
}

namespace {

bool IsDetection(ObjectStatus::Enum status) {
    return status == ObjectStatus::Infected || status == ObjectStatus::Suspicious;
}

// Plays a script instead of looking into files: each scripted object is raised as progress, and
// the action that comes back is kept as the answer. Scans by path fail the test;
// ScanObjectByHandle is the one entry that works.
class ScriptedScanner : public FakeScannerBase {
  public:
    explicit ScriptedScanner(std::shared_ptr<ScriptedEngineControl> control)
        : FakeScannerBase(control, L"scripted"), control_(std::move(control)) {}

    bool ScanObject(ObjectType::Enum, const std::wstring&, std::int32_t, ObjectStatus::Enum&, ThreatType::Enum&,
                    std::wstring&, std::int32_t, bool) override {
        // ADD_FAILURE marks the test as failed but lets the code run on, so a result has to be
        // returned as well.
        ADD_FAILURE() << "the cleaner scans by path";
        return false;
    }
    bool ScanObject(ObjectType::Enum, const std::wstring&, std::int32_t, std::int32_t, bool) override {
        ADD_FAILURE() << "the cleaner scans by path";
        return false;
    }
    bool ScanObject(ObjectType::Enum, const std::wstring&, std::int32_t, bool) override {
        ADD_FAILURE() << "the cleaner scans by path";
        return false;
    }

    // Records the scan, waits at the gate, then reports the script's objects one by one. The
    // status and threat name handed back come from the last of them.
    bool ScanObjectByHandle(void* handle, const std::wstring& path, std::int32_t, ObjectStatus::Enum& status,
                            ThreatType::Enum& threatType, std::wstring& threatName, std::int32_t,
                            bool throwOnError) override {
        // The handle carries a file descriptor as a pointer-sized number. Device and inode tell a
        // test which file was really opened, whatever the path names by then.
        struct stat opened {};
        ::fstat(static_cast<int>(reinterpret_cast<std::intptr_t>(handle)), &opened);
        std::function<std::vector<ScriptedObject>(const std::wstring&)> script;
        std::function<std::optional<ObjectStatus::Enum>(ScanAction::Enum)> outcome;
        bool fail = false;
        {
            // The scan is recorded before the gate, so a test can see it while it is held there.
            // The script is read after the gate, so changes made during the hold still count.
            // Copies are taken because the callbacks below run without the lock: Report takes the
            // same mutex, which can't be locked twice by one thread.
            std::unique_lock<std::mutex> lock(control_->mutex);
            control_->scans.push_back({path, opened.st_dev, opened.st_ino});
            control_->PassGate(lock);
            script = control_->objects;
            outcome = control_->outcome;
            fail = control_->failScans;
        }
        // A failing scan reports no object, but it is already in the list of scans.
        if (fail) {
            if (throwOnError)
                BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't scan object by handle. Error: Failed"));
            return false;
        }
        // No script at all means one clean object, which is reported; a script that returns an
        // empty list means no report and a clean result.
        const std::vector<ScriptedObject> objects =
            script ? script(path) : std::vector<ScriptedObject>{{ObjectStatus::Clean, L"", L""}};
        // Taken by value, since the outcome changes the status of this copy and not of the list.
        for (ScriptedObject object : objects) {
            ScanAction::Enum action = Report(path, object);
            // As the engine does: it acts on the answer for a detection and reports the object again.
            if (IsDetection(object.status) && outcome) {
                // An empty outcome leaves it at one report. An Infected object whose outcome is
                // Clean is reported twice, and so adds two answers, the second for the Clean
                // status.
                if (const auto next = outcome(action)) {
                    object.status = *next;
                    Report(path, object);
                }
            }
        }
        // The list still has the statuses from before any outcome. A script of Infected then Clean
        // ends as Clean with no threat name; a single Infected object ends as Infected even if its
        // outcome was Clean.
        status = objects.empty() ? ObjectStatus::Clean : objects.back().status;
        threatType = ThreatType::Virus;
        threatName = IsDetection(status) ? L"Fake.Threat" : L"";
        return true;
    }

  private:
    // Raises progress without the lock, since its handlers may call back into the test, and locks
    // just to store the answer. An object "b.txt" inside "a.zip" is stored as "a.zip|b.txt", an
    // object without an inner name under the path alone.
    ScanAction::Enum Report(const std::wstring& path, const ScriptedObject& object) {
        const ScanAction::Enum action = RaiseProgress(path, object.status, object.innerObject, object.parentContainers);
        std::lock_guard<std::mutex> lock(control_->mutex);
        control_->answers.emplace_back(object.innerObject.empty() ? path : path + L"|" + object.innerObject, action);
        return action;
    }

    std::shared_ptr<ScriptedEngineControl> control_;
};

class ScriptedEngineDirector : public CorvaneEngineFakes::FakeDirector {
  public:
    explicit ScriptedEngineDirector(std::shared_ptr<ScriptedEngineControl> control) : control_(std::move(control)) {}
    // Each call makes a new scanner, but they share one control, so their scans and answers land
    // in the same lists.
    boost::intrusive_ptr<IScanner> Scanner() override { return DllHelper::Create<ScriptedScanner>(control_); }

  private:
    std::shared_ptr<ScriptedEngineControl> control_;
};

}  // namespace

boost::intrusive_ptr<IDirector> MakeScriptedEngine(std::shared_ptr<ScriptedEngineControl> control) {
    return DllHelper::Create<ScriptedEngineDirector>(std::move(control));
}

// ---- Scripted quarantine ----------------------------------------------------------------------------------------

std::vector<ScriptedQuarantineControl::Record> ScriptedQuarantineControl::Records() {
    std::lock_guard<std::mutex> lock(mutex);
    return records;
}

namespace {

// A store that takes files through the C-style handle and keeps a record of each in place of its
// content. The other director calls do nothing, apart from Add, which fails the test.
class ScriptedQuarantine : public CorvaneQuarantine::IDirector {
  public:
    explicit ScriptedQuarantine(std::shared_ptr<ScriptedQuarantineControl> control) : control_(std::move(control)) {
        handle_.size = sizeof(QuarantineStoreHandle);
        // A raw pointer, kept valid by control_. The handle itself is a member, so whoever holds
        // the pointer from Handle must not outlive this object.
        handle_.context = control_.get();
        handle_.AddFileAt = &ScriptedQuarantine::AddFileAt;
        handle_.AddFileCopy = nullptr;
    }
    void DeleteAllRecords(std::uint32_t) override {}
    void* Handle() override { return &handle_; }
    void Stop() override {}
    void Join() override {}
    boost::intrusive_ptr<CorvaneQuarantine::ISignals> Signals() override { return nullptr; }
    void TotalRecordsCount() override {}
    void QueryRecords(std::uint32_t, std::uint32_t,
                      std::vector<boost::intrusive_ptr<CorvaneQuarantine::IRecord>>&) override {}
    void RestoreRecords(const CorvaneQuarantine::RestoreRequests&) override {}
    void DeleteRecords(const std::vector<std::wstring>&) override {}
    bool Add(const boost::filesystem::path& path, const std::wstring&, std::int32_t) override {
        ADD_FAILURE() << "the cleaner hands the store the file it holds, never a path: " << path;
        return false;
    }
    void RestoreRecordsAsCaller(const CorvaneQuarantine::RestoreRequests&, const CorvaneQuarantine::Caller&) override {}
    std::int32_t CheckRestore(const std::wstring&, const std::wstring&, const CorvaneQuarantine::Caller&) override {
        return 0;
    }

  private:
    // Static, so that it fits a plain function pointer; the control comes back through `context`.
    // Returns 0 when the file was taken and -1 when it was not.
    static std::int32_t AddFileAt(void* context, std::int32_t folder, const char* name, std::int32_t file,
                                  const char16_t* originalPath, const char16_t* threatName, std::int32_t objectStatus) {
        auto& control = *static_cast<ScriptedQuarantineControl*>(context);
        std::lock_guard<std::mutex> lock(control.mutex);
        // Refuses before anything is touched, so the file stays in its folder.
        if (control.refuse) return -1;
        struct stat entry {};
        struct stat opened {};
        // The name must still lead to the file that is open: a file or symlink put in its place
        // has another inode and is turned down. The unlink comes last in the chain, so a mismatch
        // leaves the folder as it was.
        if (::fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) != 0 || ::fstat(file, &opened) != 0 ||
            entry.st_dev != opened.st_dev || entry.st_ino != opened.st_ino || ::unlinkat(folder, name, 0) != 0)
            return -1;
        // Reached only once the entry is gone, so a record means that the file was removed.
        control.records.push_back(
            {StringHelper::FromUtf16(originalPath), StringHelper::FromUtf16(threatName), objectStatus});
        return 0;
    }

    std::shared_ptr<ScriptedQuarantineControl> control_;
    QuarantineStoreHandle handle_{};
};

}  // namespace

boost::intrusive_ptr<CorvaneQuarantine::IDirector> MakeScriptedQuarantine(
    std::shared_ptr<ScriptedQuarantineControl> control) {
    return DllHelper::Create<ScriptedQuarantine>(std::move(control));
}

// ---- Cleaner signals --------------------------------------------------------------------------------------------

CleanerSignalRecorder::CleanerSignalRecorder(const boost::intrusive_ptr<CorvaneScanner::ICleanerSignals>& signals) {
    connections_.emplace_back(signals->CleanStarted([this] { Add("CleanStarted"); }));
    // Progress is counted apart and left out of the names, so that a test can compare Names with
    // an exact sequence however often progress is raised.
    connections_.emplace_back(signals->CleanProgressChanged([this](boost::intrusive_ptr<CorvaneScanner::IProgress>) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++progress_;
    }));
    connections_.emplace_back(signals->CleanPaused([this] { Add("CleanPaused"); }));
    connections_.emplace_back(signals->CleanResumed([this] { Add("CleanResumed"); }));
    connections_.emplace_back(signals->CleanStopped([this](std::uint64_t id) { Add("CleanStopped", id); }));
    connections_.emplace_back(signals->CleanDone([this](std::uint64_t id) { Add("CleanDone", id); }));
    connections_.emplace_back(signals->CleanFailed([this] { Add("CleanFailed"); }));
    connections_.emplace_back(signals->EmailCleanConfirmation([this](std::uint32_t owner) {
        {
            // The owner is stored before the name, so a test that waits for the name finds the
            // owner set. The lock ends with this block because Add takes the same mutex.
            std::lock_guard<std::mutex> lock(mutex_);
            confirmationOwner_ = owner;
        }
        Add("EmailCleanConfirmation");
    }));
}

// Stores the signal first and then calls the test's handler, outside the lock, so that the handler
// may itself call Names, Count or OnSignal.
void CleanerSignalRecorder::Add(const std::string& name, std::uint64_t id) {
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        names_.push_back(name);
        // An id of 0 leaves the last stored one in place.
        if (id != 0) endReportId_ = id;
        handler = handler_;
    }
    if (handler) handler(name);
}

// Replaces the earlier handler; signals that came before are not repeated to the new one.
void CleanerSignalRecorder::OnSignal(std::function<void(const std::string&)> handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
}

std::vector<std::string> CleanerSignalRecorder::Names() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return names_;
}

std::size_t CleanerSignalRecorder::Count(const std::string& name) const {
    // Works on the copy from Names, which does the locking; holding mutex_ here too would
    // deadlock.
    const auto names = Names();
    return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
}

bool CleanerSignalRecorder::WaitFor(const std::string& name, std::size_t count) const {
    // At least `count`, as more may arrive between two looks. The qualified name is needed because
    // this member hides the free function.
    return ScannerTests::WaitFor([&] { return Count(name) >= count; });
}

// A request for confirmation counts as an end too: RunClean stops waiting on it.
std::size_t CleanerSignalRecorder::Ends() const {
    return Count("CleanStopped") + Count("CleanDone") + Count("CleanFailed") + Count("EmailCleanConfirmation");
}

std::uint32_t CleanerSignalRecorder::ConfirmationOwner() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return confirmationOwner_;
}

std::uint64_t CleanerSignalRecorder::EndReportId() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return endReportId_;
}

std::size_t CleanerSignalRecorder::ProgressCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return progress_;
}

// ---- Reports ----------------------------------------------------------------------------------------------------

std::wstring WidePath(const boost::filesystem::path& path) { return StringHelper::ToWide(path.string()); }

// Builds a finished report with one infected object per detection. `objects` is in the order of
// `detections`, so a test can match them by index.
MadeReport MakeReport(const boost::intrusive_ptr<CorvaneScannerHistory::IDirector>& history,
                      const std::vector<Detection>& detections) {
    MadeReport made;
    made.report = history->Reports()->Add();
    made.report->ScanMode(CorvaneCommon::ScanMode::Manual);
    made.report->ScanType(CorvaneCommon::ScanType::Custom);
    made.report->StartTime(L"20240102T030405");
    for (const Detection& detection : detections) {
        const auto object = made.report->InfectedObjects()->Add();
        object->ObjectType(ObjectType::File);
        object->ObjectPath(WidePath(detection.path));
        object->ParentContainers(detection.parentContainers);
        object->InnerObject(detection.innerObject);
        object->ObjectStatus(detection.status);
        object->ThreatType(ThreatType::Virus);
        object->ThreatName(L"Fake.Threat");
        object->ScanAction(detection.action);
        // The file the scan would have found there now, as the scanner records it.
        const int file = ::open(detection.path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        // A path with no file gives an object without an identity, which still goes into the
        // report. O_PATH needs no read access to the file, and with O_NOFOLLOW a symlink is
        // identified as itself, not as its target.
        if (file >= 0) {
            object->Identity(CorvaneScanner::Detail::FileIdentityOf(file));
            ::close(file);
        }
        made.objects.push_back(object);
    }
    made.report->EndTime(L"20240102T030410");
    made.report->Locked(false);
    return made;
}

// ---- Fixtures ---------------------------------------------------------------------------------------------------

void CleanerFixture::SetUp() {
    ScannerFixture::SetUp();
    parameters_->AntiMalwareEngine(MakeScriptedEngine(scripted_));
}

void CleanerFixture::TearDown() {
    // A test that failed half-way may have left a clean held at the engine's gate.
    scripted_->Release();
    // A test may end without a director. The gate is opened first, since Join would otherwise wait
    // for a clean that is held there.
    if (director_) {
        Cleaner().Stop();
        Cleaner().Join();
    }
    // Dropped after Join, as the connected handlers use the recorder through `this`.
    cleanerRecorder_.reset();
    ScannerFixture::TearDown();
}

void CleanerFixture::MakeDirector(boost::shared_ptr<const TimeHelper::Clock> clock) {
    // The base makes director_, whose signals the recorder needs. It connects here, before the
    // test can start a clean, so that the first signal is not missed.
    ScannerFixture::MakeDirector(std::move(clock));
    cleanerRecorder_ = std::make_unique<CleanerSignalRecorder>(director_->Cleaner()->CleanerSignals());
}

// Starts a clean, as the given caller if there is one, and waits for it to end. The names returned
// are those since MakeDirector, so a second run's list includes the first's.
std::vector<std::string> CleanerFixture::RunClean(std::uint64_t reportId, const CorvaneScanner::Caller* caller) {
    // Read before the start, so that a quick end is not missed. After one finished clean this is
    // 1, and the second run waits for 2.
    const std::size_t ends = cleanerRecorder_->Ends();
    if (caller)
        director_->Cleaner()->StartAsCaller(reportId, 77, *caller);
    else
        director_->Cleaner()->Start(reportId, 77);
    // EXPECT and not ASSERT, which can't be used in a function that returns a value; after a
    // timeout the join below still takes place.
    EXPECT_TRUE(ScannerTests::WaitFor([&] { return cleanerRecorder_->Ends() > ends; }));
    director_->Cleaner()->Join();
    return cleanerRecorder_->Names();
}

// Swaps the scripted engine for the real engine and quarantine modules, laid out in the test's own
// folder.
void RealCleanerFixture::SetUp() {
    CleanerFixture::SetUp();
    // The working folder belongs to the whole process, so TearDown moves it back.
    ASSERT_EQ(::chdir(folder_.Path().c_str()), 0);
    const boost::filesystem::path engine = folder_.Path() / "engine";
    // This also makes the engine folder that the links below are put in. Definitions are written
    // to loc1 alone, the location the engine is given.
    for (const char* location : {"loc1", "loc2", "loc3"})
        boost::filesystem::create_directories(engine / "definitions" / location);
    boost::filesystem::create_symlink(SCAN_ENGINE_LIBRARY, engine / "libscan.so");
    boost::filesystem::create_symlink(QUARANTINE_STORE_LIBRARY, engine / "libbdquar.so");
    WriteDefinitions(engine / "definitions" / "loc1");

    // The quarantine first: the engine is given its store.
    quarantineLibrary_ = boost::make_shared<DllHelper::Dll>(QUARANTINE_LIBRARY);
    quarantine_ = DllHelper::CreateModule<CorvaneQuarantine::IParameters, CorvaneQuarantine::IDirector>(
        quarantineLibrary_, [this](CorvaneQuarantine::IParameters& parameters) { parameters.Logger(logger_); });
    // Stops the set-up here, before the engine would be handed a missing store.
    ASSERT_TRUE(quarantine_ && quarantine_->Handle());

    modules_.engineLibrary = boost::make_shared<DllHelper::Dll>(ANTIMALWARE_ENGINE_LIBRARY);
    modules_.engine =
        DllHelper::CreateModule<IParameters, IDirector>(modules_.engineLibrary, [this](IParameters& parameters) {
            parameters.Logger(logger_);
            parameters.DefinitionsLocation(CorvaneCommon::DefinitionsLocationType::loc1);
            parameters.QuarantineHandle(quarantine_->Handle());
        });

    // Takes the place of the scripted engine that CleanerFixture::SetUp put there, so it has to
    // come after that call.
    parameters_->AntiMalwareEngine(modules_.engine);
    parameters_->Quarantine(quarantine_);
}

void RealCleanerFixture::TearDown() {
    // Goes first because it stops and joins the clean, which may still be using the engine and the
    // store.
    CleanerFixture::TearDown();
    // The engine holds the store's handle: it goes first.
    modules_.engine.reset();
    quarantine_.reset();
    ASSERT_EQ(::chdir(CorvaneTestSupport::TestRunRoot().c_str()), 0);
}

std::vector<std::pair<std::wstring, std::wstring>> RealCleanerFixture::QuarantineRecords() {
    std::vector<boost::intrusive_ptr<CorvaneQuarantine::IRecord>> records;
    quarantine_->QueryRecords(0, 1000, records);
    std::vector<std::pair<std::wstring, std::wstring>> found;
    for (const auto& record : records) found.emplace_back(WidePath(record->Path()), record->ThreatName());
    // Sorted by path, then threat name, so that tests don't depend on the order in which the store
    // lists its records.
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace ScannerTests
