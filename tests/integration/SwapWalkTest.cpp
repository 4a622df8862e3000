// Every road of the real root service that opens a path nobody can change, walked with a swap: between the road's
// start and its open, a folder of the path is swapped for a link to root's private folder holding a FIFO of the
// file's name, and the file itself for a FIFO. The swap is made by a tracer that holds the service at its system
// calls (SyscallGate), so it lands at the chosen moment every time: where the road first names the object (its look
// then meets the swap, and the road tells the object as not scanned or not found), or between the road's look and
// its open (the open is then of what was looked at, or the road refuses what it finds). Each FIFO has a writer
// blocked in its open from before: it stays blocked, so no road opened a FIFO, and nothing past a link to root's
// folder was reached. The service runs as root from a copy of the install tree inside a file system that only a
// mount namespace of the test's own sees, with real-time protection watching it; every road is asked for by a
// program of nobody's. Two roads take their swap in the name itself: a name of nobody's own mount namespace (nobody
// binds its folder at root's private folder's path) on access, and a second name of root's file in nobody's folder
// on nobody's clean; neither reaches root's file.
#include "BrowserRoad.h"
#include "CorvaneServiceKernel/IRpcQuarantine.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtection.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneTestSupport/BlockedWriter.h"
#include "CorvaneTestSupport/ProcessTable.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SoapTestServer.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DemoClient.h"
#include "FeedbackForm.h"
#include "InstalledService.h"
#include "NobodysNamespace.h"
#include "RCF/RcfInitDeinit.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "StringHelper/StringHelper.h"
#include "SyscallGate.h"
#include "WatchedService.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace IntegrationTests;
namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
using CorvaneCommon::ScanType;
using ServiceProgramsTestSupport::WaitUntil;
using Moment = SyscallGate::Moment;

const std::string TestClient = SCANNING_TEST_CLIENT;
const char* const FeedbackClient = CORVANE_FEEDBACK_TEST_CLIENT;
const std::string Quick = std::to_string(static_cast<int>(ScanType::Quick));
const std::string FeedbackPath = "/feedback.asmx";

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    CorvaneTestSupport::WriteFile(path, text);
}

std::vector<std::string> NobodyReads(const std::vector<std::string>& command) {
    std::vector<std::string> words = {TestClient};
    words.insert(words.end(), command.begin(), command.end());
    return LinesOfProgramAsNobody(words);
}

// The first line a reading of nobody's starts with `prefix`, empty when there is none.
std::string LineOf(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0) return line;
    return std::string();
}

// One swap of a road: the file for a FIFO of its name (a second name of a FIFO kept in a private folder of root's), or
// the file's folder for a link to that private folder of root's, which holds a FIFO of the file's name; what was at
// the name goes to another private folder of root's. The FIFO's writer is blocked in its open from before the road
// starts; the swap is undone at the end.
class Swap {
  public:
    enum class What { File, Folder };
    Swap(const fs::path& closed, fs::path target, What what)
        : target_(std::move(target)),
          closed_(closed / std::to_string(++made_)),
          fifo_(closed_ / target_.filename()),
          moved_(closed.parent_path() / "moved" / closed_.filename() / target_.filename()),
          what_(what) {
        fs::create_directories(closed_);
        fs::create_directories(moved_.parent_path());
        EXPECT_EQ(::chmod(closed_.c_str(), 0700), 0) << closed_;
        EXPECT_EQ(::chmod(moved_.parent_path().parent_path().c_str(), 0700), 0);
        EXPECT_EQ(::mkfifo(fifo_.c_str(), 0666), 0) << fifo_;
        writer_.emplace(fifo_);
    }
    ~Swap() {
        boost::system::error_code ignored;
        const fs::path moved = Moved();
        if (what_ == What::Folder) {
            if (fs::is_symlink(target_.parent_path(), ignored)) fs::remove(target_.parent_path(), ignored);
            if (fs::exists(moved, ignored)) fs::rename(moved, target_.parent_path(), ignored);
        } else {
            if (fs::exists(moved, ignored))
                fs::rename(moved, target_, ignored);
            else if (fs::is_other(fs::symlink_status(target_, ignored)))
                fs::remove(target_, ignored);
        }
        writer_.reset();
        fs::remove_all(closed_, ignored);
    }

    // When the swap is made: at the moment given for the path whose last names are `name`.
    SyscallGate::Trigger At(Moment moment, const std::string& name, int occurrence = 1) const {
        SyscallGate::Trigger trigger{moment, name, {}, occurrence};
        using Kind = SyscallGate::Step::Kind;
        if (what_ == What::Folder)
            trigger.change = {{Kind::Rename, target_.parent_path().string(), Moved().string()},
                              {Kind::Link, closed_.string(), target_.parent_path().string()}};
        else if (fs::exists(fs::symlink_status(target_)))
            trigger.change = {{Kind::Rename, target_.string(), Moved().string()},
                              {Kind::HardLink, fifo_.string(), target_.string()}};
        else
            trigger.change = {{Kind::HardLink, fifo_.string(), target_.string()}};
        return trigger;
    }
    // Where the file or its folder went: a private folder of root's, outside the path any road walks.
    const fs::path& Moved() const { return moved_; }
    bool FifoOpened() const { return writer_->Released(); }
    const fs::path& Target() const { return target_; }

  private:
    fs::path target_;
    fs::path closed_;
    fs::path fifo_;
    fs::path moved_;
    What what_;
    std::optional<CorvaneTestSupport::BlockedWriter> writer_;
    static inline int made_ = 0;
};

// The gate's swaps all landed, and no FIFO was opened (given a while: a released writer says so at once).
void ExpectNoFifoOpened(SyscallGate& gate, const std::vector<const Swap*>& swaps, const std::string& road) {
    for (std::size_t index = 0; index < swaps.size(); ++index)
        EXPECT_TRUE(gate.Changed(index, std::chrono::seconds(30)))
            << road << ": the swap of " << swaps[index]->Target() << " never came to its moment";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (const Swap* swap : swaps)
        EXPECT_FALSE(swap->FifoOpened()) << road << ": the FIFO of " << swap->Target() << " was opened";
}

class SwapWalk {
  public:
    SwapWalk(const fs::path& watched, const struct passwd& nobody)
        : watched_(watched),
          nobody_(nobody),
          startup_(watched / "startup"),
          home_(startup_ / "home" / "nb"),
          mine_(watched / "nb"),
          closed_(watched / "closed"),
          table_(watched / "processes") {}

    void Run() {
        Prepare();
        if (::testing::Test::HasFatalFailure()) return;
        WatchedService service(watched_, "not used", false);
        ASSERT_TRUE(service.Start());
        pid_ = service.Pid();
        ASSERT_GT(pid_, 0);
        scanner_.emplace(RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcScanner>()));
        realtime_.emplace(RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcRealTimeProtection>()));
        quarantine_.emplace(RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Kernel::IRpcQuarantine>()));
        ASSERT_TRUE(IdentifiedOnceServed(*scanner_));
        ASSERT_TRUE(IdentifiedOnceServed(*realtime_));
        ASSERT_TRUE(IdentifiedOnceServed(*quarantine_));
        // The quick scan reads what the test planted: no folder of the machine's.
        scanner_->ClearScanPaths(ScanType::Quick);
        scanner_->AddScanPaths(ScanType::Quick, {StringHelper::ToWide((watched_ / "quick").string())});
        // Real-time protection watches only while its own road is walked: the other roads' files are written and
        // scanned meanwhile, and a detection's cleaning of them would name them before their road did.
        realtime_->Enable(false);
        CustomScanOfAFolder();
        CustomScanOfAFile();
        QuickScanEntriesAndPrograms();
        FeedbackLogCollection();
        Export();
        CleanerAndQuarantine();
        Restore();
        SecondName();
        OnAccessAndTheEnginesScanByPath();
        NamespacedName();
    }

  private:
    void Prepare() {
        for (const fs::path& folder : {mine_, closed_, watched_ / "quick"}) fs::create_directories(folder);
        ASSERT_EQ(::chmod(watched_.c_str(), 0755), 0);
        ASSERT_EQ(::chmod(mine_.c_str(), 0755), 0);
        ASSERT_EQ(::chmod(closed_.c_str(), 0700), 0);
        // Root's private test file, written before anything watches: root's own open of it later would be a
        // detection of root's.
        CorvaneDemoClient::WriteEicar(privateFile_);
        ASSERT_EQ(::chmod(privateFile_.parent_path().c_str(), 0700), 0);
        const struct timespec times[2] = {{1000000000, 0}, {0, UTIME_OMIT}};
        ASSERT_EQ(::utimensat(AT_FDCWD, privateFile_.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
        ASSERT_EQ(::lstat(privateFile_.c_str(), &privateStatus_), 0);
        // The start-up entries of nobody's home below a root of the test's own, the programs of a process table of its
        // own, and the feedback service on a loopback server.
        // The home the user database names lies below the start-up root.
        Write(startup_ / "etc" / "passwd",
              "nb:x:" + std::to_string(nobody_.pw_uid) + ":" + std::to_string(nobody_.pw_gid) + "::/home/nb:/bin/sh\n");
        fs::create_directories(home_);
        Set("CORVANE_STARTUP_ROOT", startup_.string());
        Set("CORVANE_PROC_ROOT", table_.Folder().string());
        const fs::path settings = watched_ / "WebServices.json";
        Write(settings, "{\"feedback\": {\"endpoint\": \"" + server_.Url(FeedbackPath) + "\"}}");
        ASSERT_EQ(::chmod(settings.c_str(), 0644), 0);
        Set("CORVANE_WEB_SERVICES", settings.string());
    }

    void Set(const char* name, const std::string& value) {
        environment_.push_back(std::make_unique<CorvaneTestSupport::ScopedEnvironment>(name, value));
    }

    // nobody's scan of its own path, waited for: the id of its report.
    std::string NobodysScan(const std::vector<std::string>& start) {
        const std::vector<std::string> before = NobodyReads({"scan", "LastReportId"});
        std::vector<std::string> command = {TestClient};
        command.insert(command.end(), start.begin(), start.end());
        EXPECT_EQ(RunProgramAsNobody(command), 0) << start.back();
        EXPECT_TRUE(WaitUntil(
            [&] {
                // Idle, or its threats waiting to be cleaned.
                const std::vector<std::string> state = NobodyReads({"scan", "CurrentState"});
                return NobodyReads({"scan", "LastReportId"}) != before &&
                       (state == std::vector<std::string>{"0"} || state == std::vector<std::string>{"3"});
            },
            std::chrono::minutes(3)));
        const std::vector<std::string> report = NobodyReads({"scan", "LastReportId"});
        return report.empty() ? std::string() : report.front();
    }

    // The scan roads, a walk: nobody's custom scan of its folder. Its folder swapped where the walk first names it is
    // never entered (a walk follows no link); its file swapped between the worker's look and open is read as it was
    // looked at. The report counts that file alone.
    void CustomScanOfAFolder() {
        const fs::path top = mine_ / "walk";
        Write(top / "walk-folder" / "walk-folder-file.txt", "nothing to see\n");
        Write(top / "walk-file.txt", "nothing to see either\n");
        GiveToNobody(top);
        const Swap folder(closed_, top / "walk-folder" / "walk-folder-file.txt", Swap::What::Folder);
        const Swap file(closed_, top / "walk-file.txt", Swap::What::File);
        std::string report;
        {
            SyscallGate gate(
                pid_, {folder.At(Moment::Naming, "walk-folder"), file.At(Moment::OpenAfterLook, "walk-file.txt")});
            ASSERT_TRUE(gate.Holding());
            report = NobodysScan({"scan", "Custom", top.string()});
            ExpectNoFifoOpened(gate, {&folder, &file}, "a custom scan's walk");
        }
        EXPECT_EQ(LineOf(NobodyReads({"reading", "scan-counts", report}), "counts ").rfind("counts 1 ", 0), 0u)
            << "the file read as it was looked at, and nothing past the link";
        reportOfNobody_ = report;
    }

    // The scan roads, a scan path: nobody's custom scan of a file of its own. Swapped for a FIFO where the run's start
    // first names it, or its folder for a link there, the start is refused with the path named: nothing of it can be
    // scanned.
    void CustomScanOfAFile() {
        for (const Swap::What what : {Swap::What::File, Swap::What::Folder}) {
            const std::string kind = what == Swap::What::File ? "file" : "folder";
            const fs::path target = mine_ / ("path-" + kind) / ("path-" + kind + "-target.txt");
            Write(target, "nothing to see\n");
            GiveToNobody(target.parent_path());
            const Swap swap(closed_, target, what);
            SyscallGate gate(pid_, {swap.At(Moment::Naming, target.filename().string())});
            ASSERT_TRUE(gate.Holding());
            std::string said;
            EXPECT_EQ(RunProgramAsNobody({"/bin/sh", "-c", TestClient + " scan Custom '" + target.string() + "' 2>&1"},
                                         &said),
                      38)
                << kind << ": " << said;
            EXPECT_NE(said.find(target.string()), std::string::npos) << kind << ": " << said;
            ExpectNoFifoOpened(gate, {&swap}, "a custom scan's path, its " + kind + " swapped");
        }
    }

    // The quick scan's entries and programs: nobody's autostart entries run programs of nobody's, and nobody's
    // processes map files of nobody's as code. The folder of one of each is swapped where the pass first names the
    // file (the entry's program is not reached through the link; the mapping is then reached through the process's
    // own link to it), the file of the other between the look and the open (read as it was looked at, or found gone
    // by the worker).
    void QuickScanEntriesAndPrograms() {
        const fs::path entryFolder = mine_ / "entry-folder" / "entry-folder-program";
        const fs::path entryFile = mine_ / "entry-file" / "entry-file-program";
        for (const fs::path& program : {entryFolder, entryFile}) {
            Write(program, "#!/bin/sh\nexit 0\n");
            ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
            Write(home_ / ".config" / "autostart" / (program.filename().string() + ".desktop"),
                  "[Desktop Entry]\nExec=" + program.string() + "\n");
        }
        const fs::path mapFolder = mine_ / "map-folder";
        const fs::path mapFile = mine_ / "map-file";
        for (const fs::path& folder : {mapFolder, mapFile}) Write(folder / "0", "#!/bin/sh\nexit 0\n");
        for (const fs::path& top : {mine_ / "entry-folder", mine_ / "entry-file", mapFolder, mapFile, home_})
            GiveToNobody(top);
        NobodyProgram mapsFolder(TestClient.c_str(), {"map", mapFolder.string(), "1", "x"});
        NobodyProgram mapsFile(TestClient.c_str(), {"map", mapFile.string(), "1", "x"});
        ASSERT_TRUE(mapsFolder.received.WaitFor("mapped"));
        ASSERT_TRUE(mapsFile.received.WaitFor("mapped"));
        table_.Add(mapsFolder.Pid());
        table_.Add(mapsFile.Pid());

        const Swap entryFolderSwap(closed_, entryFolder, Swap::What::Folder);
        const Swap entryFileSwap(closed_, entryFile, Swap::What::File);
        const Swap mapFolderSwap(closed_, mapFolder / "0", Swap::What::Folder);
        const Swap mapFileSwap(closed_, mapFile / "0", Swap::What::File);
        std::string report;
        {
            SyscallGate gate(pid_, {entryFolderSwap.At(Moment::Naming, "entry-folder/entry-folder-program"),
                                    entryFileSwap.At(Moment::OpenAfterLook, "entry-file-program"),
                                    mapFolderSwap.At(Moment::Naming, "map-folder/0"),
                                    mapFileSwap.At(Moment::OpenAfterLook, "map-file/0")});
            ASSERT_TRUE(gate.Holding());
            report = NobodysScan({"scan", "Start", Quick});
            ExpectNoFifoOpened(gate, {&entryFolderSwap, &entryFileSwap, &mapFolderSwap, &mapFileSwap},
                               "the quick scan's entries and programs");
        }
        EXPECT_FALSE(LineOf(NobodyReads({"reading", "scan-counts", report}), "counts ").empty());
    }

    // The support form's log collection. The service reads only its own logs folder, which no user can write, so
    // nobody can put anything there to swap; what nobody's form carries of nobody's is read by nobody's own program,
    // as nobody, from nobody's own state folder. That reading is walked, in the program: a log swapped for a FIFO
    // between the program's look and its open goes with the form as it was looked at, and the FIFO is never opened.
    void FeedbackLogCollection() {
        const fs::path state = watched_ / "state-nobody";
        const fs::path logs = state / "Tallomir" / "Corvane 11" / "Logs";
        const fs::path alone = logs / "feedback-file.log";
        Write(alone, "nobody's own\n");
        for (const fs::path& made : {state, state / "Tallomir", logs.parent_path(), logs, alone})
            ASSERT_EQ(::lchown(made.c_str(), nobody_.pw_uid, nobody_.pw_gid), 0) << made;
        const Swap file(closed_, alone, Swap::What::File);
        server_.Enqueue(FeedbackPath,
                        CorvaneTestSupport::SoapTestServer::Answer{
                            200,
                            {},
                            "application/soap+xml; charset=utf-8",
                            CorvaneTestSupport::SoapTestServer::Fixture(CORVANE_FEEDBACK_FIXTURES "/sent-true.xml")});
        std::optional<SyscallGate> gate;
        const auto follow = [&](pid_t client) {
            gate.emplace(client,
                         std::vector<SyscallGate::Trigger>{file.At(Moment::OpenAfterLook, "feedback-file.log")});
        };
        EXPECT_EQ(SendForm(FeedbackClient, &nobody_, follow, {"XDG_STATE_HOME=" + state.string()}), 0)
            << "Started, then Done";
        ASSERT_TRUE(gate && gate->Holding());
        ExpectNoFifoOpened(*gate, {&file}, "the support form's log collection");
        const auto requests = server_.Requests(FeedbackPath);
        ASSERT_EQ(requests.size(), 1u);
        const std::vector<std::string> attached = AttachedLogs(requests[0].body, watched_ / "form.zip");
        EXPECT_EQ(std::count(attached.begin(), attached.end(), "programs\\feedback-file.log"), 1)
            << "read as it was looked at";
    }

    // The export of a report to a path of nobody's. Its folder swapped where the export first names it: the export's
    // own process, with nobody's access alone, is refused root's folder behind the link. A FIFO at the file's name
    // can take no swap of the file: the export never looks at it or opens it by its name (it writes a new file of
    // another name and renames it over the name), so the FIFO put there before is replaced and never opened.
    void Export() {
        ASSERT_FALSE(reportOfNobody_.empty());
        const fs::path target = mine_ / "export-folder" / "export-folder.txt";
        fs::create_directories(target.parent_path());
        GiveToNobody(target.parent_path());
        const Swap folder(closed_, target, Swap::What::Folder);
        {
            SyscallGate gate(pid_, {folder.At(Moment::Naming, "export-folder")});
            ASSERT_TRUE(gate.Holding());
            EXPECT_NE(RunProgramAsNobody({TestClient, "export", reportOfNobody_, target.string()}), 0);
            ExpectNoFifoOpened(gate, {&folder}, "the export, its folder swapped");
        }
        EXPECT_FALSE(fs::exists(folder.Moved() / target.filename()));
        const fs::path placed = mine_ / "export-file" / "export-file.txt";
        fs::create_directories(placed.parent_path());
        GiveToNobody(placed.parent_path());
        const fs::path fifo = closed_ / placed.filename();
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
        {
            const CorvaneTestSupport::BlockedWriter writer(fifo);
            ASSERT_EQ(::link(fifo.c_str(), placed.c_str()), 0);
            EXPECT_EQ(RunProgramAsNobody({TestClient, "export", reportOfNobody_, placed.string()}), 0);
            // A FIFO opened releases its writer at once; that it stays blocked can only be seen after a while.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            EXPECT_FALSE(writer.Released()) << "the export opened the FIFO at its name";
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(placed))) << "the report took the name";
        }
        fs::remove(fifo);
    }

    // The cleaner and the quarantine's add: nobody's clean of its own report, each detection to the quarantine. The
    // folder of one is swapped where the cleaner first names it (the detection is failed, nothing is taken), the file
    // of another between the cleaner's look and its open (the cleaner holds what it looked at; the quarantine takes
    // only the entry that is that file, which it is not now). The third goes to the quarantine, for the restore. The
    // store's add by path (QuarAddFile, through the same look and open) is asked for by no road of a user's; the
    // store's own tests show it taking no link, FIFO or device.
    void CleanerAndQuarantine() {
        const fs::path top = mine_ / "cleaning";
        quarantined_ = top / "cleaned.com";
        const fs::path inFolder = top / "clean-folder" / "clean-folder.com";
        const fs::path alone = top / "clean-file.com";
        for (const fs::path& file : {quarantined_, inFolder, alone}) CorvaneDemoClient::WriteEicar(file);
        GiveToNobody(top);
        const std::string report = NobodysScan({"scan", "Custom", top.string()});
        ASSERT_EQ(LineOf(NobodyReads({"reading", "scan-record", report}), "fates "),
                  "fates 3 0 0 0 0 0 not-judged 0 "
                  "not-shown 0 0 0 0 0 0");
        EXPECT_EQ(
            RunProgramAsNobody({TestClient, "report-scan-action", report,
                                std::to_string(static_cast<int>(CorvaneAntiMalwareEngine::ScanAction::QuarMove))}),
            0);
        const Swap folder(closed_, inFolder, Swap::What::Folder);
        const Swap file(closed_, alone, Swap::What::File);
        {
            SyscallGate gate(
                pid_, {folder.At(Moment::Naming, "clean-folder"), file.At(Moment::OpenAfterLook, "clean-file.com")});
            ASSERT_TRUE(gate.Holding());
            EXPECT_EQ(RunProgramAsNobody({TestClient, "scan", "Clean", report}), 0);
            EXPECT_TRUE(WaitUntil(
                [&] {
                    const std::string fates = LineOf(NobodyReads({"reading", "scan-record", report}), "fates ");
                    return fates.rfind("fates 3 ", 0) != 0 &&
                           NobodyReads({"scan", "CurrentState"}) != std::vector<std::string>{"4"};
                },
                std::chrono::minutes(2)));
            ExpectNoFifoOpened(gate, {&folder, &file}, "the cleaner and the quarantine's add");
        }
        // The one left alone went to the quarantine; the two swapped were taken nowhere.
        EXPECT_FALSE(fs::exists(quarantined_));
        EXPECT_TRUE(fs::exists(folder.Moved() / inFolder.filename()));
        EXPECT_TRUE(fs::exists(file.Moved()));
        std::istringstream fates(LineOf(NobodyReads({"reading", "scan-record", report}), "fates "));
        std::string word;
        std::uint64_t waiting = 0, failed = 0, deleted = 0, quarantined = 0;
        fates >> word >> waiting >> failed >> deleted >> quarantined;
        EXPECT_EQ(quarantined, 1u) << fates.str();
        EXPECT_EQ(deleted, 0u) << fates.str();
    }

    // The quarantine's restore of nobody's record to a path of nobody's: its folder swapped where the restore first
    // names it, or a FIFO put at the file's name there (the restore makes a new file, O_EXCL: it has no look to come
    // between). Each is refused, the record kept.
    void Restore() {
        std::vector<Kernel::QuarantineRecord> records;
        quarantine_->QueryRecords(0, 100, records);
        std::string record;
        for (const Kernel::QuarantineRecord& each : records)
            if (StringHelper::ToNarrow(each.Path) == quarantined_.string()) record = StringHelper::ToNarrow(each.Id);
        ASSERT_FALSE(record.empty()) << "the cleaner quarantined " << quarantined_;
        for (const Swap::What what : {Swap::What::Folder, Swap::What::File}) {
            const std::string kind = what == Swap::What::File ? "file" : "folder";
            const fs::path target = mine_ / ("restore-" + kind) / ("restore-" + kind + ".com");
            fs::create_directories(target.parent_path());
            GiveToNobody(target.parent_path());
            const Swap swap(closed_, target, what);
            {
                SyscallGate gate(pid_, {swap.At(Moment::Naming, what == Swap::What::File ? target.filename().string()
                                                                                         : "restore-" + kind)});
                ASSERT_TRUE(gate.Holding());
                EXPECT_NE(RunProgramAsNobody({TestClient, "restore", record, target.string()}), 0) << kind;
                ExpectNoFifoOpened(gate, {&swap}, "the restore, its " + kind + " swapped");
            }
            records.clear();
            quarantine_->QueryRecords(0, 100, records);
            EXPECT_TRUE(std::any_of(
                records.begin(), records.end(),
                [&](const Kernel::QuarantineRecord& each) { return StringHelper::ToNarrow(each.Id) == record; }))
                << kind << ": the record is kept";
        }
    }

    // On access: nobody opens its own infected files, and the detections are cleaned, with Delete as the action.
    // Between the detection and its cleaning, one file's folder is swapped where the cleaning first names the file
    // (its look to reach the detected file again), another file between that look and its open, a third after the
    // cleaning reached it, where the engine looks whether the name still leads to the file it scans before it acts.
    // No FIFO is opened; the first two are not reached (the name leads to no detected file), the third is scanned
    // as it was reached and not deleted (the name leads to a FIFO by then).
    void OnAccessAndTheEnginesScanByPath() {
        realtime_->ScanAction(CorvaneAntiMalwareEngine::ScanAction::Delete);
        const fs::path inFolder = mine_ / "access-folder" / "access-folder.com";
        const fs::path checked = mine_ / "access-check" / "access-check.com";
        const fs::path scanned = mine_ / "access-engine" / "access-engine.com";
        // Written before real-time protection watches again: a file written meanwhile would be judged, and its
        // detection cleaned, when it is closed.
        for (const fs::path& file : {inFolder, checked, scanned}) {
            CorvaneDemoClient::WriteEicar(file);
            GiveToNobody(file.parent_path());
        }
        realtime_->Enable(true);
        ASSERT_TRUE(Refused(watched_ / "probes" / "1.com"));
        const Swap folder(closed_, inFolder, Swap::What::Folder);
        const Swap check(closed_, checked, Swap::What::File);
        const Swap engine(closed_, scanned, Swap::What::File);
        SyscallGate gate(pid_, {folder.At(Moment::Naming, "access-folder/access-folder.com"),
                                check.At(Moment::OpenAfterLook, "access-check.com"),
                                engine.At(Moment::Naming, "access-engine.com", 2)});
        ASSERT_TRUE(gate.Holding());
        for (const fs::path& file : {inFolder, checked, scanned})
            EXPECT_NE(RunProgramAsNobody({"/bin/cat", file.string()}), 0) << file << " is refused";
        ExpectNoFifoOpened(gate, {&folder, &check, &engine}, "on access and the engine's scan by path");
        EXPECT_TRUE(fs::exists(folder.Moved() / inFolder.filename()));
        EXPECT_TRUE(fs::exists(check.Moved()));
        EXPECT_TRUE(fs::exists(engine.Moved()));
    }

    // The second-name road: root's 0644 test file in root's folder, and a second name of it in nobody's folder made
    // by the test as root (where fs.protected_hardlinks is 0, a user may make one of any file it can see). nobody's
    // scan of its folder finds the file, and nobody's clean of it, with the quarantine as its action, leaves root's
    // file as it was, with both its names; the record says the action was not nobody's to take.
    void SecondName() {
        const fs::path roots = watched_ / "roots-second" / "eicar.com";
        const fs::path second = mine_ / "second" / "second-name.com";
        CorvaneDemoClient::WriteEicar(roots);
        ASSERT_EQ(::chmod(roots.parent_path().c_str(), 0755), 0);
        ASSERT_EQ(::chmod(roots.c_str(), 0644), 0);
        fs::create_directories(second.parent_path());
        GiveToNobody(second.parent_path());
        ASSERT_EQ(::link(roots.c_str(), second.c_str()), 0);
        struct stat before {};
        ASSERT_EQ(::lstat(roots.c_str(), &before), 0);
        const std::string content = CorvaneTestSupport::ReadFile(roots);
        const std::string report = NobodysScan({"scan", "Custom", second.parent_path().string()});
        ASSERT_FALSE(report.empty());
        EXPECT_EQ(
            RunProgramAsNobody({TestClient, "report-scan-action", report,
                                std::to_string(static_cast<int>(CorvaneAntiMalwareEngine::ScanAction::QuarMove))}),
            0);
        EXPECT_EQ(RunProgramAsNobody({TestClient, "scan", "Clean", report}), 0);
        const std::string failed =
            "object " + second.string() + "|" +
            std::to_string(static_cast<int>(CorvaneAntiMalwareEngine::ObjectStatus::ScanFailed)) + "|NotPermitted";
        EXPECT_TRUE(WaitUntil(
            [&] {
                return !LineOf(NobodyReads({"reading", "scan-fates", report}), failed).empty();
            },
            std::chrono::minutes(2)))
            << "the record says why";
        struct stat after {};
        ASSERT_EQ(::lstat(roots.c_str(), &after), 0) << "root's file stays in place";
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_nlink, 2u) << "with both its names";
        EXPECT_EQ(after.st_uid, 0u);
        EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
        EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
        EXPECT_EQ(CorvaneTestSupport::ReadFile(roots), content);
    }

    // The namespaced-name road: nobody, in a user and mount namespace of its own, binds its folder at the path of
    // root's private folder and writes the test file there under the name of root's test file; the service sees the
    // name nobody used (its descriptor's own). Whatever nobody's on-access action (the quarantine here), the
    // detection is nobody's, recorded as not cleaned with the other namespace's name, and root's file stays as it
    // was, unread and in place.
    void NamespacedName() {
        if (!NobodyMayUnshare()) {
            ADD_FAILURE() << "nobody may not make a user and mount namespace of its own here";
            return;
        }
        const fs::path own = mine_ / "namespaced";
        fs::create_directories(own);
        GiveToNobody(own);
        const fs::path source = watched_.parent_path() / "sources" / "test-file";
        CorvaneDemoClient::WriteEicar(source);
        for (const fs::path& path : {watched_.parent_path(), source.parent_path(), source})
            ASSERT_EQ(::chmod(path.c_str(), path == source ? 0644 : 0755), 0) << path;
        EXPECT_EQ(
            RunProgramAsNobody({TestClient, "realtime", "ScanAction",
                                std::to_string(static_cast<int>(CorvaneAntiMalwareEngine::ScanAction::QuarMove))}),
            0);
        ASSERT_TRUE(
            NobodyWritesThroughBinds({{own, privateFile_.parent_path()}}, {privateFile_.filename().string()}, source));
        EXPECT_TRUE(WaitUntil(
            [&] {
                const std::map<std::string, std::string> detections = NobodysDetections(TestClient);
                const auto found = detections.find(privateFile_.string());
                return found != detections.end() &&
                       found->second.rfind(
                           std::to_string(static_cast<int>(CorvaneAntiMalwareEngine::ObjectStatus::ScanFailed)) +
                               "|1|1|",
                           0) == 0;
            },
            std::chrono::minutes(1)))
            << "nobody's detection, recorded as not cleaned, by the other namespace's name";
        struct stat now {};
        ASSERT_EQ(::lstat(privateFile_.c_str(), &now), 0) << "root's file stays in place";
        EXPECT_EQ(now.st_ino, privateStatus_.st_ino);
        EXPECT_EQ(now.st_ctim.tv_sec, privateStatus_.st_ctim.tv_sec) << "unchanged";
        EXPECT_EQ(now.st_ctim.tv_nsec, privateStatus_.st_ctim.tv_nsec) << "unchanged";
        EXPECT_EQ(now.st_atim.tv_sec, privateStatus_.st_atim.tv_sec) << "unread";
        EXPECT_EQ(now.st_atim.tv_nsec, privateStatus_.st_atim.tv_nsec) << "unread";
        std::vector<Kernel::QuarantineRecord> records;
        quarantine_->QueryRecords(0, 100, records);
        for (const Kernel::QuarantineRecord& record : records)
            EXPECT_NE(StringHelper::ToNarrow(record.Path), privateFile_.string()) << "root's file is in no record";
    }

    fs::path watched_;
    const struct passwd& nobody_;
    fs::path startup_;
    fs::path home_;
    fs::path mine_;
    fs::path closed_;
    CorvaneTestSupport::ProcessTable table_;
    CorvaneTestSupport::SoapTestServer server_;
    std::vector<std::unique_ptr<CorvaneTestSupport::ScopedEnvironment>> environment_;
    const RCF::RcfInitDeinit framework_;
    std::optional<Kernel::RcfClient<Kernel::IRpcScanner>> scanner_;
    std::optional<Kernel::RcfClient<Kernel::IRpcRealTimeProtection>> realtime_;
    std::optional<Kernel::RcfClient<Kernel::IRpcQuarantine>> quarantine_;
    pid_t pid_ = 0;
    std::string reportOfNobody_;
    fs::path quarantined_;
    // Root's private test file, which the namespaced-name road leaves unread: its status as written, its access time
    // before its modification time, so a read would move it on.
    const fs::path privateFile_ = watched_ / "private" / "eicar.com";
    struct stat privateStatus_ {};
};

TEST(SwapWalk, NoRoadOpensAFifoOrFollowsALinkSwappedInBetweenItsStartAndItsOpen) {
    const struct passwd* nobody = ::getpwnam("nobody");
    if (!nobody || !NobodyMayRun(TestClient) || !NobodyMayRun(FeedbackClient))
        GTEST_SKIP() << "needs root and a user nobody who can run " << TestClient;
    InPrivateMount([&](const fs::path& watched) { SwapWalk(watched, *nobody).Run(); }, false,
                   std::chrono::seconds(840));
}

}  // namespace
