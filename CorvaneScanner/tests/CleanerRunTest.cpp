// Clean runs over reports the test writes, with an engine whose reports the test scripts and the real scan history.

#include "CleanerFixture.h"
#include "CorvaneScannerHistory/IInfectedObjects.h"
#include "DllHelper/Dll.h"
#include "PendingDeletions.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ScannerTests {
namespace {

namespace fs = boost::filesystem;
using CorvaneAntiMalwareEngine::ObjectStatus;
using CorvaneAntiMalwareEngine::ScanAction;
using CorvaneScanner::State;

class CleanerRunTest : public CleanerFixture {
  protected:
    void SetUp() override {
        CleanerFixture::SetUp();
        tree_ = folder_.Path() / "tree";
    }

    // Every scripted scan reports the file itself with this verdict.
    void Verdict(ObjectStatus::Enum status) {
        scripted_->objects = [status](const std::wstring&) { return std::vector<ScriptedObject>{{status, L"", L""}}; };
    }

    fs::path tree_;
};

TEST_F(CleanerRunTest, AMailStoreIsCleanedOnlyOnceTheUserAgreed) {
    Write(tree_ / "Inbox.PST", "mail");
    Write(tree_ / "Archive.ost", "mail");
    const MadeReport mail = MakeReport(modules_.history, {{tree_ / "Inbox.PST", ScanAction::QuarMoveArch}});
    MakeDirector();

    EXPECT_EQ(RunClean(mail.Id()), std::vector<std::string>{"EmailCleanConfirmation"});
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Found emails count = 1"), 1u);
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Requesting user confirmation."), 1u);
    EXPECT_TRUE(scripted_->Scans().empty());
    EXPECT_FALSE(mail.report->Locked());
    EXPECT_EQ(mail.objects[0]->ObjectStatus(), ObjectStatus::Infected);
    EXPECT_EQ(director_->CurrentState(), State::Idle);

    Cleaner().ConfirmEmailClean(true);
    auto names = RunClean(mail.Id());
    EXPECT_EQ(names, (std::vector<std::string>{"EmailCleanConfirmation", "CleanStarted", "CleanDone"}));
    ASSERT_EQ(scripted_->Scans().size(), 1u);
    EXPECT_EQ(scripted_->Scans()[0].path, WidePath(tree_ / "Inbox.PST"));

    // The consent holds for every later run of this cleaner.
    const MadeReport other = MakeReport(modules_.history, {{tree_ / "Archive.ost", ScanAction::Delete}});
    names = RunClean(other.Id());
    EXPECT_EQ(std::count(names.begin(), names.end(), "EmailCleanConfirmation"), 1);
    EXPECT_EQ(names.back(), "CleanDone");

    // Until it is taken back.
    Cleaner().ConfirmEmailClean(false);
    const MadeReport again = MakeReport(modules_.history, {{tree_ / "Archive.ost", ScanAction::Delete}});
    EXPECT_EQ(RunClean(again.Id()).back(), "EmailCleanConfirmation");
}

TEST_F(CleanerRunTest, AMailStoreThatIsNotToBeTouchedNeedsNoConsent) {
    Write(tree_ / "Inbox.pst", "mail");
    MakeDirector();
    for (const ScanAction::Enum action : {ScanAction::None, ScanAction::Abort, ScanAction::Skip}) {
        SCOPED_TRACE(action);
        const MadeReport report = MakeReport(modules_.history, {{tree_ / "Inbox.pst", action}});
        EXPECT_EQ(RunClean(report.Id()).back(), "CleanDone");
    }
    EXPECT_EQ(cleanerRecorder_->Count("EmailCleanConfirmation"), 0u);
    EXPECT_TRUE(fs::exists(tree_ / "Inbox.pst"));
}

TEST_F(CleanerRunTest, ASecondStartWhileOneRunsIsDroppedAndAMissingReportFails) {
    Write(tree_ / "a.bin", "x");
    const MadeReport report = MakeReport(modules_.history, {{tree_ / "a.bin", ScanAction::QuarMoveArch}});
    MakeDirector();
    scripted_->Hold();
    director_->Cleaner()->Start(report.Id(), 77);
    ASSERT_TRUE(scripted_->WaitHeld(1));
    EXPECT_EQ(director_->CurrentState(), State::Cleaning);
    // The report being cleaned is not listed meanwhile.
    EXPECT_TRUE(ListedReports(modules_.history).empty());
    director_->Cleaner()->Start(report.Id(), 77);
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Cleaner is busy"), 1u);
    scripted_->Release();
    ASSERT_TRUE(cleanerRecorder_->WaitFor("CleanDone"));
    director_->Cleaner()->Join();
    EXPECT_EQ(cleanerRecorder_->Names(), (std::vector<std::string>{"CleanStarted", "CleanDone"}));
    EXPECT_EQ(cleanerRecorder_->EndReportId(), report.Id());
    EXPECT_EQ(ListedReports(modules_.history).size(), 1u);
    EXPECT_EQ(scripted_->Scans().size(), 1u);

    EXPECT_EQ(RunClean(report.Id() + 100).back(), "CleanFailed");
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"Couldn't find report").size(), 1u);
    EXPECT_EQ(director_->CurrentState(), State::Idle);
}

TEST_F(CleanerRunTest, PauseHoldsTheRunAtTheNextReportAndStopEndsItThere) {
    for (const char* name : {"a.bin", "b.bin", "c.bin"}) Write(tree_ / name, "x");
    const MadeReport report = MakeReport(modules_.history, {{tree_ / "a.bin", ScanAction::QuarMoveArch},
                                                            {tree_ / "b.bin", ScanAction::QuarMoveArch},
                                                            {tree_ / "c.bin", ScanAction::QuarMoveArch}});
    Verdict(ObjectStatus::Infected);
    scripted_->outcome = [](ScanAction::Enum action) -> std::optional<ObjectStatus::Enum> {
        if (action == ScanAction::QuarMoveArch) return ObjectStatus::Moved;
        return std::nullopt;
    };
    MakeDirector();

    scripted_->Hold();
    director_->Cleaner()->Start(report.Id(), 77);
    ASSERT_TRUE(scripted_->WaitHeld(1));
    director_->Cleaner()->Pause();
    // Nothing pauses before the engine reports an object.
    EXPECT_EQ(cleanerRecorder_->Count("CleanPaused"), 0u);
    scripted_->Release();
    ASSERT_TRUE(cleanerRecorder_->WaitFor("CleanPaused"));
    EXPECT_TRUE(WaitFor([&] { return director_->CurrentState() == State::CleanPaused; }));

    // The next file is held at the gate while the run resumes, so the second pause comes at its report.
    scripted_->Hold();
    director_->Cleaner()->Resume();
    ASSERT_TRUE(cleanerRecorder_->WaitFor("CleanResumed"));
    ASSERT_TRUE(scripted_->WaitHeld(1));
    director_->Cleaner()->Pause();
    scripted_->Release();
    ASSERT_TRUE(cleanerRecorder_->WaitFor("CleanPaused", 2));
    director_->Cleaner()->Stop();
    ASSERT_TRUE(cleanerRecorder_->WaitFor("CleanStopped"));
    director_->Cleaner()->Join();

    EXPECT_EQ(cleanerRecorder_->Names(),
              (std::vector<std::string>{"CleanStarted", "CleanPaused", "CleanResumed", "CleanPaused", "CleanStopped"}));
    EXPECT_EQ(cleanerRecorder_->EndReportId(), report.Id());
    EXPECT_EQ(director_->CurrentState(), State::Idle);
    // The report that still came for the stopped file asked the engine to stop; no further file was taken.
    EXPECT_GE(scripted_->stopScans, 1);
    EXPECT_EQ(scripted_->Scans().size(), 2u);
    EXPECT_EQ(report.objects[0]->ObjectStatus(), ObjectStatus::Moved);
    EXPECT_EQ(report.objects[1]->ObjectStatus(), ObjectStatus::Moved);
    EXPECT_EQ(report.objects[2]->ObjectStatus(), ObjectStatus::Infected);
    EXPECT_FALSE(report.report->Locked());
}

// The engine is handed the recorded action for a detection, and what it reports after acting is recorded as it
// is; the cleaner acts itself only on a file the engine no longer finds infected.
TEST_F(CleanerRunTest, EachReportedObjectGetsItsRecordedAction) {
    struct Case {
        const char* name;
        ObjectStatus::Enum verdict;
        ScanAction::Enum action;
        ObjectStatus::Enum expected;
        ScanAction::Enum answered;
    };
    const std::vector<Case> cases = {
        {"suspicious-moved", ObjectStatus::Suspicious, ScanAction::QuarMoveArch, ObjectStatus::Moved,
         ScanAction::QuarMoveArch},
        {"infected-delete", ObjectStatus::Infected, ScanAction::Delete, ObjectStatus::DeletedReboot,
         ScanAction::Delete},
        {"infected-disinfect", ObjectStatus::Infected, ScanAction::Disinfect, ObjectStatus::Disinfected,
         ScanAction::Disinfect},
        {"infected-default", ObjectStatus::Infected, ScanAction::Default, ObjectStatus::Infected, ScanAction::Default},
        // No quarantine module: a file the engine finds clean stays where it is, and listed.
        {"clean-quarantine", ObjectStatus::Clean, ScanAction::QuarMoveArch, ObjectStatus::Infected, ScanAction::None},
    };
    std::vector<Detection> detections;
    std::map<std::wstring, ObjectStatus::Enum> verdicts;
    for (const Case& item : cases) {
        Write(tree_ / item.name, "x");
        detections.push_back({tree_ / item.name, item.action});
        verdicts[WidePath(tree_ / item.name)] = item.verdict;
    }
    // An archive whose member was recorded: the member is matched by its inner name, the archive itself by
    // nothing, so the engine is told nothing for it.
    Write(tree_ / "archive.zip", "x");
    detections.push_back({tree_ / "archive.zip", ScanAction::QuarMoveArch, ObjectStatus::Infected, L"eicar.com",
                          WidePath(tree_ / "archive.zip")});
    const MadeReport report = MakeReport(modules_.history, detections);

    scripted_->objects = [&](const std::wstring& path) {
        if (path == WidePath(tree_ / "archive.zip"))
            return std::vector<ScriptedObject>{{ObjectStatus::Infected, L"eicar.com", path},
                                               {ObjectStatus::Infected, L"", L""}};
        return std::vector<ScriptedObject>{{verdicts.at(path), L"", L""}};
    };
    scripted_->outcome = [](ScanAction::Enum action) -> std::optional<ObjectStatus::Enum> {
        switch (action) {
            case ScanAction::QuarMoveArch:
                return ObjectStatus::Moved;
            case ScanAction::Delete:
                return ObjectStatus::DeletedReboot;
            case ScanAction::Disinfect:
                return ObjectStatus::Disinfected;
            default:
                return std::nullopt;
        }
    };
    MakeDirector();
    EXPECT_EQ(RunClean(report.Id()).back(), "CleanDone");

    std::map<std::wstring, ScanAction::Enum> answers;
    for (const auto& [object, action] : scripted_->Answers())
        if (!answers.count(object)) answers[object] = action;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(report.objects[i]->ObjectStatus(), cases[i].expected);
        if (cases[i].verdict != ObjectStatus::Clean) {
            EXPECT_EQ(answers[WidePath(tree_ / cases[i].name)], cases[i].answered);
        }
        EXPECT_TRUE(fs::exists(tree_ / cases[i].name));
    }
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"no quarantine"), 1u);
    EXPECT_EQ(report.objects.back()->ObjectStatus(), ObjectStatus::Moved);
    EXPECT_EQ(answers[WidePath(tree_ / "archive.zip") + L"|eicar.com"], ScanAction::QuarMoveArch);
    EXPECT_EQ(answers[WidePath(tree_ / "archive.zip")], ScanAction::None);

    // Every file was scanned once, through a descriptor of that very file, with the cleaning options.
    const auto scans = scripted_->Scans();
    EXPECT_EQ(scans.size(), cases.size() + 1);
    for (const auto& scan : scans) {
        struct stat status {};
        ASSERT_EQ(::stat(StringHelper::ToNarrow(scan.path).c_str(), &status), 0);
        EXPECT_EQ(scan.inode, status.st_ino);
        EXPECT_EQ(scan.device, status.st_dev);
    }
    for (const char* option : {"ScanPacked", "ScanArchives", "ScanEmail", "DeepScan", "SmartScan",
                               "ReportCleanArchiveMembers", "CbkFileOnlyStatus", "ReportFlagRegistry"})
        EXPECT_TRUE(scripted_->options[option]) << option;
    for (const char* option : {"FollowLinks", "ScanProc", "ScanCookies", "ScanReg"})
        EXPECT_FALSE(scripted_->options[option]) << option;
}

// Whatever is at a detection's path now that is not the file the scan found (nothing, a link, a FIFO) is left as it
// is, and the detection shows that nothing was done: not deleted or moved, whatever the action was.
TEST_F(CleanerRunTest, AnObjectThatCannotBeOpenedAsTheFileItWasIsNotTouched) {
    Write(folder_.Path() / "outside" / "target.bin", "keep");
    fs::create_directories(tree_);
    fs::create_symlink(folder_.Path() / "outside" / "target.bin", tree_ / "link.bin");
    ASSERT_EQ(::mkfifo((tree_ / "fifo.bin").c_str(), 0600), 0);
    fs::create_directories(tree_ / "folder.bin");
    std::vector<Detection> detections;
    for (const ScanAction::Enum action : {ScanAction::QuarMoveArch, ScanAction::QuarMove, ScanAction::Delete,
                                          ScanAction::Disinfect, ScanAction::Default})
        detections.push_back({tree_ / "gone" / ("missing-" + std::to_string(action)), action});
    for (const char* name : {"link.bin", "fifo.bin", "folder.bin"})
        detections.push_back({tree_ / name, ScanAction::Delete});
    detections.push_back({"relative/path.bin", ScanAction::Delete});
    detections.push_back({tree_ / ".." / "outside" / "target.bin", ScanAction::Delete});
    const MadeReport report = MakeReport(modules_.history, detections);
    Verdict(ObjectStatus::Clean);
    MakeDirector();

    EXPECT_EQ(RunClean(report.Id()).back(), "CleanDone");
    for (std::size_t i = 0; i < report.objects.size(); ++i)
        EXPECT_EQ(report.objects[i]->ObjectStatus(), ObjectStatus::ScanFailed) << detections[i].path;
    const auto infected = report.report->InfectedObjects();
    EXPECT_EQ(infected->FailedCount(), detections.size());
    EXPECT_EQ(infected->DeletedCount() + infected->QuarantinedCount() + infected->NonProcessedCount(), 0u);
    EXPECT_TRUE(scripted_->Scans().empty());
    EXPECT_EQ(CorvaneTestSupport::ReadFile(folder_.Path() / "outside" / "target.bin"), "keep");
    EXPECT_TRUE(fs::is_symlink(tree_ / "link.bin"));
    EXPECT_TRUE(fs::exists(tree_ / "fifo.bin"));
    EXPECT_TRUE(fs::is_directory(tree_ / "folder.bin"));
}

// A file that cannot be deleted now is listed for the service's next start, which deletes it.
TEST_F(CleanerRunTest, AFileThatCannotBeDeletedNowGoesAtTheNextStart) {
    Write(tree_ / "locked.bin", "x");
    Write(tree_ / "second.bin", "x");
    const MadeReport report = MakeReport(
        modules_.history, {{tree_ / "locked.bin", ScanAction::Delete}, {tree_ / "second.bin", ScanAction::Delete}});
    Verdict(ObjectStatus::Clean);
    MakeDirector();
    Cleaner().UnlinkForTesting([](int, const char*, int) {
        errno = EBUSY;
        return -1;
    });

    EXPECT_EQ(RunClean(report.Id()).back(), "CleanDone");
    EXPECT_EQ(report.objects[0]->ObjectStatus(), ObjectStatus::DeletedReboot);
    EXPECT_EQ(report.objects[1]->ObjectStatus(), ObjectStatus::DeletedReboot);
    EXPECT_TRUE(report.report->RebootNeeded());
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Object removed. Reboot needed"), 2u);
    EXPECT_TRUE(fs::exists(tree_ / "locked.bin"));

    // Only the service's user may read or write the list.
    const fs::path list = CorvaneScanner::Detail::PendingDeletions::DefaultPath();
    struct stat status {};
    ASSERT_EQ(::lstat(list.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(status.st_uid, ::geteuid());

    // One of them was replaced by another file meanwhile: that one is left alone.
    fs::remove(tree_ / "second.bin");
    Write(tree_ / "second.bin", "a new file");

    // The start step as the kernel runs it: the module library's entry point.
    const auto library = boost::make_shared<DllHelper::Dll>(SCANNER_LIBRARY);
    const DllHelper::Detail::DllFunction<void(const boost::shared_ptr<Logger::ILogger>&)> deletePendingFiles(
        library, "DeletePendingFiles");
    deletePendingFiles(logger_);
    EXPECT_FALSE(fs::exists(tree_ / "locked.bin"));
    EXPECT_EQ(CorvaneTestSupport::ReadFile(tree_ / "second.bin"), "a new file");
    EXPECT_EQ(CorvaneScanner::Detail::PendingDeletions().CountForTesting(), 0u);
}

TEST_F(CleanerRunTest, EngineErrorsAreLoggedAndTheRunGoesOn) {
    Write(tree_ / "a.bin", "x");
    Write(tree_ / "b.bin", "x");
    const MadeReport report = MakeReport(
        modules_.history, {{tree_ / "a.bin", ScanAction::Delete}, {tree_ / "b.bin", ScanAction::QuarMoveArch}});
    scripted_->failScans = true;
    MakeDirector();
    EXPECT_EQ(RunClean(report.Id()).back(), "CleanDone");
    EXPECT_EQ(scripted_->Scans().size(), 2u);
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"Couldn't scan object by handle. Error: Failed").size(), 2u);
    // Nothing is known of them: they stay to be cleaned again.
    EXPECT_EQ(report.report->InfectedObjects()->NonProcessedCount(), 2u);
}

}  // namespace
}  // namespace ScannerTests
