// What a program of an unprivileged user gets when it asks the service to write where it may not: the export and
// the restore act with that user's identity, so they fail there and write nothing. And who may lower protection:
// `nobody` is refused, `nobody` holding the administrators' group is not. Needs root, to start the program as
// `nobody`.

#include "FakeNetworkProtection.h"
#include "FakeRealTimeProtection.h"
#include "FakeWebProtection.h"
#include "ProtectionFakes.h"
#include "Rpc/RpcAvcEngine.h"
#include "Rpc/RpcHandles.h"
#include "Rpc/RpcNetworkProtection.h"
#include "Rpc/RpcNotificationCenter.h"
#include "Rpc/RpcPinCode.h"
#include "Rpc/RpcWebProtection.h"
#include "ScanningTestSupport.h"
#include "modules/CorvaneRealTimeProtectionHistory/src/DirectorImpl.h"
#include "modules/CorvaneRealTimeProtectionHistory/src/ParametersImpl.h"
#include "outside/CorvaneParentalControl/src/DirectorImpl.h"
#include "outside/CorvaneParentalControl/src/ParametersImpl.h"

#include "CorvaneEngineFakes/FakeObjectDetails.h"
#include "CorvaneQuarantine/Error.h"
#include "CorvaneServiceKernel/IRpcPinCode.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneTestSupport/LineReader.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SmallFileSystem.h"
#include "CorvaneTestSupport/TestClock.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "StringHelper/StringHelper.h"
#include "modules/CorvanePinCode/src/PinHash.h"

#include <boost/filesystem/operations.hpp>

#include <grp.h>
#include <signal.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

namespace ScanningTests {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class UnprivilegedCallerTest : public ScanningFixture {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "only root can start a program as another user";
        const struct passwd* nobody = ::getpwnam("nobody");
        if (!nobody) GTEST_SKIP() << "no user nobody";
        uid_ = nobody->pw_uid;
        gid_ = nobody->pw_gid;
        // A build tree inside a private folder (a clone in a 0700 temporary folder) hides the client from `nobody`.
        if (!NobodyCanRun(CORVANE_SCANNING_TEST_CLIENT))
            GTEST_SKIP() << "user nobody cannot reach " << CORVANE_SCANNING_TEST_CLIENT;
        ASSERT_EQ(::chmod(target_.Path().c_str(), 0755), 0);
        ASSERT_TRUE(boost::filesystem::create_directory(theirs_));
        ASSERT_EQ(::chown(theirs_.c_str(), uid_, gid_), 0);
    }

    bool NobodyCanRun(const char* program) const {
        const gid_t groups[] = {gid_};
        const uid_t uid = uid_;
        const gid_t gid = gid_;
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgroups(1, groups) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(2);
            ::_exit(::access(program, X_OK) == 0 ? 0 : 1);
        }
        int status = 0;
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // Runs the test client as `nobody` (its own group, and `extraGroups` as supplementary groups of that process
    // alone) and returns its exit status.
    // With `output`, the client's standard output is kept there.
    int RunAsNobody(const std::vector<std::string>& arguments, const std::vector<gid_t>& extraGroups = {},
                    std::string* output = nullptr) {
        std::vector<gid_t> groups = {gid_};
        groups.insert(groups.end(), extraGroups.begin(), extraGroups.end());
        return RunAs(uid_, gid_, groups, arguments, output);
    }

    int RunAsRoot(const std::vector<std::string>& arguments) { return RunAs(0, 0, {0}, arguments); }

    int RunAs(uid_t uid, gid_t gid, const std::vector<gid_t>& groups, const std::vector<std::string>& arguments,
              std::string* output = nullptr) {
        std::vector<std::string> words = {CORVANE_SCANNING_TEST_CLIENT};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        int pipe[2] = {-1, -1};
        if (output && ::pipe(pipe) != 0) return -1;
        const pid_t child = ::fork();
        if (child == 0) {
            if (output && ::dup2(pipe[1], STDOUT_FILENO) < 0) ::_exit(126);
            if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(126);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (output) {
            ::close(pipe[1]);
            char buffer[4096];
            for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof(buffer))) > 0;)
                output->append(buffer, static_cast<std::size_t>(got));
            ::close(pipe[0]);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::vector<std::string> Names(const boost::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : boost::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    uid_t uid_ = 0;
    gid_t gid_ = 0;
    // The caller may not write in the first folder (root's, 0755) and may in the second (its own).
    CorvaneTestSupport::TemporaryFolder target_;
    const boost::filesystem::path theirs_ = target_.Path() / "theirs";
};

TEST_F(UnprivilegedCallerTest, AnExportIsWrittenAsTheCallerOnlyWhereTheCallerMayWrite) {
    const auto history = UseScannerHistory();
    const auto report = history->Reports()->Add();
    report->EndTime(L"20240103T101010");
    report->Locked(false);
    Serve();
    const std::string id = std::to_string(report->Id());

    // A refused export answers an error (the client exits with its id), never success.
    EXPECT_EQ(RunAsNobody({"export", id, (target_.Path() / "report.xml").string()}), RCF::RcfError_UserException);
    EXPECT_THAT(Names(target_.Path()), ElementsAre("theirs")) << "nothing written where the caller may not write";
    EXPECT_EQ(CountLinesContaining(L"Permission denied", Logger::LevelError), 1u);

    // Not even through a link the caller planted in its own folder towards a place only the service may write.
    const boost::filesystem::path planted = theirs_ / "planted.xml";
    boost::filesystem::create_symlink(target_.Path() / "service-only.xml", planted);
    EXPECT_EQ(RunAsNobody({"export", id, planted.string()}), 0) << "the link itself is replaced";
    EXPECT_FALSE(boost::filesystem::exists(target_.Path() / "service-only.xml"));

    const boost::filesystem::path written = theirs_ / "report.xml";
    EXPECT_EQ(RunAsNobody({"export", id, written.string()}), 0);
    struct stat status {};
    ASSERT_EQ(::lstat(written.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, uid_) << "the caller's file";
    EXPECT_EQ(status.st_gid, gid_);
    EXPECT_THAT(CorvaneTestSupport::ReadFile(written), HasSubstr("20240103T101010"));
}

// No user holds the scanner: every scan of a user who is no administrator gives way, and an administrator's start
// takes the scanner from such a run; a run that does not give way (an administrator's, the scheduler's) holds, and
// a start it holds back, or one the module turned down, answers why. A user takes the scanner from no one: a user's
// start while a scan runs waits its turn in the module, and the user is told so; a clean still refuses it.
TEST_F(UnprivilegedCallerTest, AnAdministratorsScanTakesTheScannerFromAUsersScanAndAUserFromNoOne) {
    modules_->SetScanner(scanner_.Director());
    Serve();
    EXPECT_EQ(RunAsNobody({"scan", "Start", "1"}), 0);
    ASSERT_EQ(scanner_.Starts().size(), 1u);
    EXPECT_EQ(scanner_.Starts()[0].how, "StartGivingWay");
    EXPECT_EQ(scanner_.Starts()[0].owner, uid_);

    scanner_.SetState(CorvaneScanner::State::Scanning);
    scanner_.SetGivesWay(true);
    std::string answered;
    EXPECT_EQ(RunAsNobody({"scan", "Start", "1"}, {}, &answered), RCF::RcfError_UserException)
        << "a user takes it from no one";
    EXPECT_EQ(answered, "sub-system error " + std::to_string(Kernel::ScanWaitsItsTurnError) + "\n")
        << "a program tells the waiting start from a refusal without reading its text";
    EXPECT_EQ(CountLinesContaining(L"Scan waits its turn: another scan has the scanner: yours waits its turn and "
                                   L"starts by itself when it comes",
                                   Logger::LevelInfo),
              1u)
        << "the log says it waits";
    EXPECT_EQ(CountLinesContaining(L"Scan not started", Logger::LevelInfo), 0u)
        << "a waiting start is no refusal in the log either";
    ASSERT_EQ(scanner_.Starts().size(), 2u);
    EXPECT_EQ(scanner_.Starts()[1].how, "StartInTurn waits");
    EXPECT_EQ(scanner_.Starts()[1].owner, uid_);
    scanner_.SetState(CorvaneScanner::State::Cleaning);
    answered.clear();
    EXPECT_EQ(RunAsNobody({"scan", "Start", "1"}, {}, &answered), RCF::RcfError_UserException);
    EXPECT_EQ(answered, "sub-system error 0\n") << "a refusal is no waiting start";
    EXPECT_EQ(scanner_.Starts().size(), 2u) << "a clean refuses the start as before";
    scanner_.SetState(CorvaneScanner::State::Scanning);

    HostingTests::ClientProgram<Kernel::RpcScannerData> root;
    root.Identify();
    root.client.StartScanner(CorvaneCommon::ScanType::Quick, OwnProcessId());
    ASSERT_EQ(scanner_.Starts().size(), 3u);
    EXPECT_EQ(scanner_.Starts()[2].how, "TakeOver");
    EXPECT_EQ(scanner_.Starts()[2].owner, 0u);

    const auto refusal = [&] {
        try {
            root.client.StartScanner(CorvaneCommon::ScanType::Quick, OwnProcessId());
        } catch (const RCF::RemoteException& error) {
            return std::to_string(error.getErrorId()) + " " + error.getErrorString();
        }
        return std::string("started");
    };
    scanner_.SetGivesWay(false);
    EXPECT_EQ(refusal(), "38 a scan is running");
    scanner_.SetState(CorvaneScanner::State::Idle);
    scanner_.SetTakesStarts(false);
    EXPECT_EQ(refusal(), "38 a scan is running") << "a start the module turned down is no start";
    EXPECT_EQ(scanner_.Starts().size(), 3u);
}

// The data folder on a small file system of its own, filled down to a little more than the reserve the service keeps
// there (16 MiB): what a user who is no administrator would have written there is refused by the rows that keep the
// reserve, each with the reason and one log line naming its method: the export, written there first, and the scan's
// start, whose report it holds. Root's export is written and root's scan starts.
TEST_F(UnprivilegedCallerTest, PastTheDataFoldersReserveAUsersExportAndScanAreRefusedWithTheReasonAndRootsGoThrough) {
    constexpr std::uint64_t MiB = 1024 * 1024;
    const CorvaneTestSupport::SmallFileSystem small(CorvaneCommon::DataFolder(), 48 * MiB);
    if (!small.Mounted()) GTEST_SKIP() << small.Why();
    small.Run([&](const boost::filesystem::path& data) {
        const auto history = UseScannerHistory();
        const auto report = history->Reports()->Add();
        report->EndTime(L"20240103T101010");
        report->Locked(false);
        modules_->SetScanner(scanner_.Director());
        Serve();
        const std::string id = std::to_string(report->Id());
        {
            std::ofstream filler((data / "filler").string(), std::ios::binary);
            const std::string block(64 * 1024, 'x');
            const auto available = [&] {
                struct statvfs space {};
                return ::statvfs(data.c_str(), &space) == 0 ? std::uint64_t(space.f_bavail) * space.f_frsize : 0;
            };
            while (available() > 16 * MiB + 512 * 1024 && filler.write(block.data(), block.size())) filler.flush();
        }
        EXPECT_EQ(RunAsNobody({"export", id, (theirs_ / "report.xml").string()}), RCF::RcfError_UserException);
        EXPECT_FALSE(boost::filesystem::exists(theirs_ / "report.xml"));
        EXPECT_EQ(RunAsNobody({"scan", "Start", "0"}), RCF::RcfError_UserException);
        EXPECT_TRUE(scanner_.Starts().empty());
        for (const wchar_t* refused : {L"Refused IRpcScannerHistory::ExportReport from process",
                                       L"Refused IRpcScanner::StartScanner from process"})
            EXPECT_EQ(CountLinesContaining(refused, Logger::LevelWarning), 1u) << refused;
        EXPECT_EQ(CountLinesContaining(L"the service's data disk is nearly full: its last 16 MiB are kept for "
                                       L"administrators' changes and detections",
                                       Logger::LevelWarning),
                  2u);
        EXPECT_EQ(RunAsRoot({"export", id, (target_.Path() / "roots.xml").string()}), 0);
        EXPECT_TRUE(boost::filesystem::exists(target_.Path() / "roots.xml"));
        EXPECT_EQ(RunAsRoot({"scan", "Start", "0"}), 0);
        EXPECT_EQ(scanner_.Starts().size(), 1u);
        handles_.reset();
    });
}

// Real-time protection's history past nobody's bound: nobody is shown its own record and its own summary of the
// detections counted without their paths, never root's detection nor another user's summary; root sees all four.
TEST_F(UnprivilegedCallerTest, AUsersSummaryOfDetectionsIsShownToThatUserAndTheAdministratorsAlone) {
    namespace History = CorvaneRealTimeProtectionHistory;
    const auto history = DllHelper::Create<History::Detail::DirectorImpl<History::IDirector>>(
        DllHelper::Create<History::Detail::ParametersImpl<History::IParameters>>(), TimeHelper::Clock::System(),
        History::Detail::OwnerBounds{1, 1 << 20});
    modules_->SetRealTimeProtectionHistory(history);
    const auto detected = [&](const boost::filesystem::path& path, std::uint32_t owner, const wchar_t* threat) {
        CorvaneEngineFakes::ObjectDetailsValues values;
        values.path = path.wstring();
        values.status = CorvaneAntiMalwareEngine::ObjectStatus::Infected;
        values.threatName = threat;
        history->AddRecord(DllHelper::Create<CorvaneEngineFakes::FakeObjectDetails>(values),
                           CorvaneAntiMalwareEngine::ScanAction::QuarMove, owner);
    };
    const boost::filesystem::path own = theirs_ / "own.com";
    detected(own, uid_, L"Own.Threat");
    detected(theirs_ / "second.com", uid_, L"Nobodys.Last");
    detected("/root/secret.com", 0, L"Roots.Threat");
    detected("/home/other/first.com", 1000, L"Other.Threat");
    detected("/home/other/second.com", 1000, L"Others.Last");
    Serve();

    std::string output;
    ASSERT_EQ(RunAsNobody({"reading", "realtime-history"}, {}, &output), 0);
    EXPECT_EQ(output, "record |Nobodys.Last\nrecord " + own.string() + "|Own.Threat\ncount 2\n");
    output.clear();
    ASSERT_EQ(RunAs(0, 0, {0}, {"realtime-history", "TotalRecordsCount"}, &output), 0);
    EXPECT_EQ(output, "5\n") << "an administrator is shown every record";
}

TEST_F(UnprivilegedCallerTest, ARestoreGoesToTheModuleWithTheCallersIdentity) {
    const auto quarantine = DllHelper::Create<FakeQuarantine>();
    modules_->SetQuarantine(quarantine);
    UsePinCode();
    Serve();

    EXPECT_EQ(RunAsNobody({"restore", "id-1", (target_.Path() / "restored").string()}), 0);
    ASSERT_TRUE(quarantine->journal.WaitFor(1));
    EXPECT_THAT(quarantine->journal.Entries(),
                ElementsAre("RestoreRecordsAsCaller 1 as " + std::to_string(uid_) + ":" + std::to_string(gid_)))
        << "never a restore as the service";
    const std::vector<CorvaneQuarantine::Caller> callers = quarantine->Callers();
    ASSERT_EQ(callers.size(), 1u);
    EXPECT_EQ(callers[0].groups, std::vector<std::uint32_t>{gid_});
}

// A restore the store would refuse is refused on the call, with the reason, and nothing is queued: an unknown
// record and a destination the caller may not make answer 38, a record the caller may not have back 13, and one
// refused pair refuses the whole request.
TEST_F(UnprivilegedCallerTest, ARefusedRestoreAnswersWhyAndQueuesNothing) {
    const auto quarantine = DllHelper::Create<FakeQuarantine>();
    quarantine->CheckResult(L"unknown", CorvaneQuarantine::Error::NotFound);
    quarantine->CheckResult(L"malformed", CorvaneQuarantine::Error::InvalidParameter);
    quarantine->CheckResult(L"closed", CorvaneQuarantine::Error::AccessDenied);
    quarantine->CheckResult(L"into-etc", CorvaneQuarantine::Error::DestinationRefused);
    quarantine->CheckResult(L"taken", CorvaneQuarantine::Error::AlreadyExists);
    modules_->SetQuarantine(quarantine);
    UsePinCode();
    Serve();

    const std::string destination = (target_.Path() / "restored").string();
    const struct {
        std::vector<std::string> words;
        int expected;
    } cases[] = {
        {{"restore", "unknown", destination}, RCF::RcfError_UserException},
        {{"restore", "malformed", destination}, RCF::RcfError_UserException},
        {{"restore", "closed", destination}, RCF::RcfError_AccessDenied},
        {{"restore", "into-etc", "/etc/restored"}, RCF::RcfError_UserException},
        {{"restore", "taken", destination}, RCF::RcfError_UserException},
        {{"restore", "fine", destination, "unknown", destination}, RCF::RcfError_UserException},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words[1]);
        EXPECT_EQ(RunAsNobody(c.words), c.expected);
    }
    EXPECT_TRUE(quarantine->journal.Entries().empty()) << "nothing queued";
    EXPECT_EQ(RefusalsOf(L"IRpcQuarantine::RestoreRecords"), 1u) << "the refusal of the caller is logged once";
    for (const CorvaneQuarantine::Caller& caller : quarantine->CheckedCallers()) {
        EXPECT_EQ(caller.uid, uid_);
        EXPECT_FALSE(caller.administrator);
    }

    // What the store would do is queued, as the caller.
    EXPECT_EQ(RunAsNobody({"restore", "fine", destination}), 0);
    ASSERT_TRUE(quarantine->journal.WaitFor(1));
    EXPECT_THAT(quarantine->journal.Entries(),
                ElementsAre("RestoreRecordsAsCaller 1 as " + std::to_string(uid_) + ":" + std::to_string(gid_)));
}

// The warnings that protection is off or out of date make the status every desktop shows, for every user of the
// machine: hiding one is kept to administrators. Undoing an answer, resolving, and the other kinds stay open.
TEST_F(UnprivilegedCallerTest, OnlyAnAdministratorMayHideAWarningThatProtectionIsDown) {
    Serve();
    const auto center = handles_->notificationCenterRpc->Impl();
    ASSERT_TRUE(center->Actual(Kernel::NotificationType::NoDefinitions));
    ASSERT_EQ(center->ProtectionStatus(), Kernel::ProtectionStatus::Inactive);
    const std::vector<std::string> hidden = {"1", "2", "3", "4", "5", "8"};
    for (const std::string& type : hidden) {
        for (const char* action : {"2", "3", "4"}) {
            SCOPED_TRACE("type " + type + " action " + action);
            EXPECT_EQ(RunAsNobody({"notification", type, action}), RCF::RcfError_AccessDenied);
        }
    }
    EXPECT_EQ(center->ProtectionStatus(), Kernel::ProtectionStatus::Inactive);
    EXPECT_FALSE(center->Ignored(Kernel::NotificationType::NoDefinitions));
    EXPECT_FALSE(center->Postponed(Kernel::NotificationType::RealTimeProtectionDisabled));
    EXPECT_EQ(RefusalsOf(L"IRpcNotificationCenter::Action"), hidden.size() * 3);

    // Open to every user: the undoing action, resolving (it starts an update), and hiding the other kinds.
    EXPECT_EQ(RunAsNobody({"notification", "1", "0"}), 0);
    EXPECT_EQ(RunAsNobody({"notification", "1", "1"}), 0);
    for (const char* type : {"0", "9", "10", "11", "12"})
        EXPECT_EQ(RunAsNobody({"notification", type, "3"}), 0) << type;
    EXPECT_TRUE(center->Ignored(Kernel::NotificationType::ThreatsBlocked));

    EXPECT_EQ(RunAsRoot({"notification", "1", "3"}), 0);
    EXPECT_EQ(RunAsRoot({"notification", "4", "4"}), 0);
    EXPECT_TRUE(center->Ignored(Kernel::NotificationType::NoDefinitions));
    EXPECT_TRUE(center->Dismissed(Kernel::NotificationType::RealTimeProtectionDisabled));
}

// A group of the host that `nobody` is not in (`users` where there is one), to name as the administrators' group;
// only the test's own child process takes it, and the group database stays as it is.
std::optional<std::pair<std::string, gid_t>> GroupNobodyLacks(gid_t nobodysGroup) {
    if (const struct group* users = ::getgrnam("users"); users && users->gr_gid != nobodysGroup)
        return std::make_pair(std::string(users->gr_name), users->gr_gid);
    std::optional<std::pair<std::string, gid_t>> found;
    ::setgrent();
    while (const struct group* entry = ::getgrent()) {
        if (entry->gr_gid != 0 && entry->gr_gid != nobodysGroup && (!entry->gr_mem || !entry->gr_mem[0])) {
            found = std::make_pair(std::string(entry->gr_name), entry->gr_gid);
            break;
        }
    }
    ::endgrent();
    return found;
}

// Every request of the scanning interfaces that lowers protection, with the state it would change, served on the
// real scan history, ignore list, scan scheduler and PIN lock and on fakes for the rest.
class AdministratorRightsTest : public UnprivilegedCallerTest {
  protected:
    void SetUp() override {
        UnprivilegedCallerTest::SetUp();
        if (IsSkipped()) return;
        const auto group = GroupNobodyLacks(gid_);
        if (!group) GTEST_SKIP() << "no group that user nobody lacks";
        administrators_ = *group;

        history_ = UseScannerHistory();
        report_ = history_->Reports()->Add();
        report_->EndTime(L"20240103T101010");
        report_->Locked(false);
        // Nobody's own scan of a file of nobody's: the actions on its detections are nobody's to choose.
        report_->Owner(uid_);
        const boost::filesystem::path found = theirs_ / "found.com";
        CorvaneTestSupport::WriteFile(found, "x");
        const auto object = report_->InfectedObjects()->Add();
        object->ObjectPath(StringHelper::ToWide(found.string()));
        object->ObjectStatus(CorvaneAntiMalwareEngine::ObjectStatus::Infected);
        object->ScanAction(CorvaneAntiMalwareEngine::ScanAction::QuarMove);
        detection_ = object->Id();
        ignoreList_ = UseIgnoreList();
        quarantine_ = DllHelper::Create<FakeQuarantine>();
        quarantine_->Hold({{L"root's", "/root/a.exe", L"Threat.A", 0}, {L"nobody's", "/tmp/b.exe", L"Threat.B", uid_}});
        modules_->SetQuarantine(quarantine_);
        scheduler_ = MakeScannerScheduler();
        scheduler_->Enable(true);
        scheduler_->Period(CorvaneScannerScheduler::Period::Daily);
        scheduler_->ScanType(CorvaneCommon::ScanType::Full);
        scheduler_->EnableWeekDay(1, true);
        scheduler_->EnableMonthDay(1, true);
        modules_->SetScannerScheduler(scheduler_);
        updateScheduler_ = DllHelper::Create<FakeUpdateScheduler>();
        updateScheduler_->options->Enable(true);
        modules_->SetDefinitionsUpdaterScheduler(updateScheduler_);
        UsePinCode();
        Serve();
    }

    // The requests that lower protection, each as the test client's words; the scan actions come before the
    // deletion of their report.
    std::vector<std::vector<std::string>> Lowering() const {
        const std::string report = std::to_string(report_->Id());
        const std::string detection = std::to_string(detection_);
        return {{"scan-action", detection, "1"},   // None
                {"scan-action", detection, "11"},  // Skip
                {"report-scan-action", report, "11"},
                {"delete-reports", report},
                {"delete-all-reports"},
                {"delete-records", "root's"},
                {"delete-all-records"},
                {"exclude-path", "/srv/blind-spot"},
                {"exclude-extension", "exe"},
                {"schedule", "Enable", "0"},
                {"schedule", "WeekDay", "1", "0"},
                {"schedule", "MonthDay", "1", "0"},
                {"schedule", "Period", "2"},    // monthly
                {"schedule", "ScanType", "2"},  // custom
                {"update-schedule", "Enable", "0"},
                {"update-schedule", "Interval", "48"},
                {"clear-scan-paths", "0"},
                {"clear-scan-paths", "1"}};
    }

    // What those requests would change, part by part, as it stands now.
    std::map<std::string, std::string> State() {
        std::map<std::string, std::string> state;
        state["reports"] = std::to_string(history_->Reports()->Count());
        state["paths"] = std::to_string(ignoreList_->ExcludePaths()->Count());
        state["extensions"] = std::to_string(ignoreList_->ExcludeExtensions()->Count());
        state["schedule"] = std::to_string(scheduler_->Enabled());
        state["period"] = std::to_string(scheduler_->Period());
        state["scan type"] = std::to_string(scheduler_->ScanType());
        std::vector<std::int32_t> days;
        scheduler_->QueryWeekDays(days);
        state["week days"] = Ids(days);
        days.clear();
        scheduler_->QueryMonthDays(days);
        state["month days"] = Ids(days);
        state["updates"] = std::to_string(updateScheduler_->options->Enabled());
        state["interval"] = std::to_string(updateScheduler_->options->Interval());
        for (const std::string& entry : quarantine_->journal.Entries())
            state["quarantine"] += entry.substr(0, entry.find(' ')) + ";";
        return state;
    }

    // What a request the rules let through answers: done (0), or, for the scan lists, which this fixture serves
    // without a scanner, "feature not available" (the change is not answered as made when nothing can make it).
    static int LetThrough(const std::vector<std::string>& request) {
        return request[0] == "clear-scan-paths" ? RCF::RcfError_FeatureNotAvailable : 0;
    }

    CorvaneAntiMalwareEngine::ScanAction::Enum Action() const {
        return report_->InfectedObjects()->Find(detection_)->ScanAction();
    }

    std::pair<std::string, gid_t> administrators_;
    boost::intrusive_ptr<CorvaneScannerHistory::IDirector> history_;
    boost::intrusive_ptr<CorvaneScannerHistory::IReport> report_;
    std::uint64_t detection_ = 0;
    boost::intrusive_ptr<CorvaneIgnoreList::IDirector> ignoreList_;
    boost::intrusive_ptr<FakeQuarantine> quarantine_;
    boost::intrusive_ptr<CorvaneScannerScheduler::IDirector> scheduler_;
    boost::intrusive_ptr<FakeUpdateScheduler> updateScheduler_;
};

TEST_F(AdministratorRightsTest, AUserIsRefusedWhatLowersProtectionAndAMemberOfTheAdministratorsGroupIsNot) {
    const CorvaneTestSupport::ScopedEnvironment setting("CORVANE_ADMINISTRATOR_GROUP", administrators_.first);
    const std::map<std::string, std::string> before = State();
    for (const std::vector<std::string>& request : Lowering()) {
        SCOPED_TRACE(request[0] + (request.size() > 1 ? " " + request[1] : std::string()));
        EXPECT_EQ(RunAsNobody(request), RCF::RcfError_AccessDenied);
    }
    // A number that names no action is refused to everyone, before the caller is looked at; deleting an exclusion is
    // an administrator's too (the exclusions are an administrator's choice).
    EXPECT_EQ(RunAsNobody({"scan-action", std::to_string(detection_), "99"}), RCF::RcfError_UserException);
    EXPECT_EQ(RunAsNobody({"include-path", "4711"}), RCF::RcfError_AccessDenied);
    // Queued changes run in order on the PIN lock's worker: one more change behind them shows none was queued.
    ASSERT_EQ(RunAsNobody({"schedule", "Enable", "1"}), 0);
    ASSERT_TRUE(WaitUntil([&] { return CountLinesContaining(L"PinCode::Execute - Enable", Logger::LevelDebug) == 1; }));
    EXPECT_EQ(State(), before) << "nothing a refused request asked for was done";
    EXPECT_EQ(Action(), CorvaneAntiMalwareEngine::ScanAction::QuarMove);
    EXPECT_EQ(RefusalsLogged(L"Refused IRpc", Logger::LevelWarning), Lowering().size() + 1) << "one line each";
    EXPECT_EQ(RefusalsOf(L"IRpcIgnoreList::AddExcludePaths"), 1u);
    EXPECT_EQ(RefusalsLogged(L" of user " + std::to_wstring(uid_), Logger::LevelWarning), Lowering().size() + 1);

    for (const std::vector<std::string>& request : Lowering()) {
        SCOPED_TRACE(request[0] + (request.size() > 1 ? " " + request[1] : std::string()));
        EXPECT_EQ(RunAsNobody(request, {administrators_.second}), LetThrough(request));
        if (request[0] == "report-scan-action") {
            EXPECT_EQ(Action(), CorvaneAntiMalwareEngine::ScanAction::Skip);
        }
    }
    ASSERT_TRUE(WaitUntil([&] { return quarantine_->journal.Entries().size() == 2; }));
    ASSERT_TRUE(WaitUntil([&] { return updateScheduler_->options->Interval() == 48; }));
    const std::map<std::string, std::string> after = State();
    for (const auto& [part, value] : before) EXPECT_NE(after.at(part), value) << part << " is as it was";
    EXPECT_EQ(after.at("quarantine"), "DeleteRecords;DeleteAllRecords;");
    EXPECT_EQ(RefusalsLogged(L"Refused IRpc", Logger::LevelWarning), Lowering().size() + 1);
}

TEST_F(AdministratorRightsTest, RaisingProtectionAndTheUsersOwnQuarantinedFilesStayOpenToEveryUser) {
    const CorvaneTestSupport::ScopedEnvironment setting("CORVANE_ADMINISTRATOR_GROUP", administrators_.first);
    const std::string detection = std::to_string(detection_);
    const std::vector<std::vector<std::string>> open = {
        {"scan-action", detection, "5"},                             // Delete
        {"report-scan-action", std::to_string(report_->Id()), "7"},  // QuarMove
        {"delete-records", "nobody's"},
        {"delete-records", "no such record"},
        {"schedule", "Enable", "1"},
        {"schedule", "WeekDay", "2", "1"},
        {"schedule", "Period", "0"},
        {"schedule", "ScanType", "1"},
        {"update-schedule", "Enable", "1"},
        {"update-schedule", "Interval", "12"},
        {"clear-scan-paths", "2"},
    };
    for (const std::vector<std::string>& request : open) {
        SCOPED_TRACE(request[0] + (request.size() > 1 ? " " + request[1] : std::string()));
        EXPECT_EQ(RunAsNobody(request), LetThrough(request));
    }
    ASSERT_TRUE(WaitUntil([&] { return quarantine_->journal.Entries().size() == 2; }));
    EXPECT_THAT(quarantine_->journal.Entries(), ElementsAre("DeleteRecords 1", "DeleteRecords 1"));
    ASSERT_TRUE(WaitUntil([&] { return updateScheduler_->options->Interval() == 12; }));
    EXPECT_EQ(Action(), CorvaneAntiMalwareEngine::ScanAction::QuarMove);
    EXPECT_EQ(RefusalsLogged(L"Refused IRpc", Logger::LevelWarning), 0u);
}

// The detections of another user's scan report name files: a user outside the administrators' group is shown, and
// counted, only those whose path still names the file the scan recorded and which it could read, and may not export
// a report that names another; a member of the group is shown all. The actions on them are the owner's.
TEST_F(AdministratorRightsTest, AScanReportShowsAUserOnlyTheDetectionsOfFilesItCouldRead) {
    report_->Owner(0);
    const CorvaneTestSupport::ScopedEnvironment setting("CORVANE_ADMINISTRATOR_GROUP", administrators_.first);
    const boost::filesystem::path closed = target_.Path() / "closed";
    ASSERT_TRUE(boost::filesystem::create_directory(closed));
    ASSERT_EQ(::chmod(closed.c_str(), 0700), 0);
    const boost::filesystem::path secret = closed / "root-secret.com";
    const boost::filesystem::path own = theirs_ / "own.com";
    for (const boost::filesystem::path& file : {secret, own}) {
        CorvaneTestSupport::WriteFile(file, "x");
        const auto object = report_->InfectedObjects()->Add();
        object->ObjectPath(StringHelper::ToWide(file.string()));
        object->ThreatName(L"Threat");
        object->ObjectStatus(CorvaneAntiMalwareEngine::ObjectStatus::Infected);
        struct stat status {};
        ASSERT_EQ(::stat(file.c_str(), &status), 0);
        CorvaneScannerHistory::FileIdentity identity;
        identity.Device = status.st_dev;
        identity.Inode = status.st_ino;
        object->Identity(identity);
    }
    const std::string report = std::to_string(report_->Id());
    EXPECT_EQ(RunAsNobody({"scan-action", std::to_string(detection_), "5"}), RCF::RcfError_AccessDenied);
    EXPECT_EQ(RunAsNobody({"report-scan-action", report, "5"}), RCF::RcfError_AccessDenied);
    EXPECT_EQ(Action(), CorvaneAntiMalwareEngine::ScanAction::QuarMove) << "root's choice stays";

    std::string output;
    ASSERT_EQ(RunAsNobody({"reading", "scan-report", report}, {}, &output), 0);
    EXPECT_EQ(output, "object " + own.string() + "|Threat\ncount 1\n")
        << "neither root's file nor the detection without a path";
    // The export names what nobody is shown and counts the rest.
    EXPECT_EQ(RunAsNobody({"export", report, (theirs_ / "report.xml").string()}), 0);
    {
        std::ifstream in((theirs_ / "report.xml").string());
        std::stringstream exported;
        exported << in.rdbuf();
        EXPECT_NE(exported.str().find(own.string()), std::string::npos) << exported.str();
        EXPECT_EQ(exported.str().find(secret.string()), std::string::npos) << exported.str();
        EXPECT_NE(exported.str().find("NotShown=\"2\""), std::string::npos) << exported.str();
    }
    // What became of the threats nobody is not shown is counted, as what became of those it is shown: root's two
    // wait, nobody's own too; once one of root's is deleted, the count says so.
    output.clear();
    ASSERT_EQ(RunAsNobody({"reading", "scan-record", report}, {}, &output), 0);
    EXPECT_NE(output.find("fates 1 0 0 0 0 0 not-judged 0 not-shown 2 0 0 0 0 0\n"), std::string::npos) << output;
    report_->InfectedObjects()->Find(detection_)->ObjectStatus(CorvaneAntiMalwareEngine::ObjectStatus::Deleted);
    output.clear();
    ASSERT_EQ(RunAsNobody({"reading", "scan-record", report}, {}, &output), 0);
    EXPECT_NE(output.find("not-shown 2 0 0\nfates 1 0 0 0 0 0 not-judged 0 not-shown 1 0 1 0 0 0\n"), std::string::npos)
        << output;
    // A file of the same name in place of the recorded one is another file. It is made beside the recorded one and
    // renamed over it: made after the recorded one was removed, it would often get that inode number back, and a
    // device and inode cannot tell such a file from the one recorded.
    const boost::filesystem::path replacement = theirs_ / "own.com.new";
    CorvaneTestSupport::WriteFile(replacement, "y");
    boost::filesystem::rename(replacement, own);
    output.clear();
    ASSERT_EQ(RunAsNobody({"reading", "scan-report", report}, {}, &output), 0);
    EXPECT_EQ(output, "count 0\n");

    output.clear();
    ASSERT_EQ(RunAsNobody({"reading", "scan-report", report}, {administrators_.second}, &output), 0);
    EXPECT_NE(output.find(secret.string()), std::string::npos) << output;
    EXPECT_NE(output.find("count 3\n"), std::string::npos) << output;
}

// A report says who started its scan, so that a page showing another user's scan says whose it is; why a scan failed
// may name a file of its starter's, so another user reads only that it could not go on, as that user's program heard
// it live. The starter and an administrator read the reason.
TEST_F(AdministratorRightsTest, AReportNamesItsStarterAndTellsWhyItFailedOnlyToItsStarterAndAdministrators) {
    const std::wstring reason = L"boost::filesystem::status: Permission denied: \"/root/private/plans.odt\"";
    report_->Failure(reason);
    const auto recordOf = [this](std::uint32_t owner, const std::vector<gid_t>& groups) {
        report_->Owner(owner);
        std::string output;
        EXPECT_EQ(RunAsNobody({"reading", "scan-record", std::to_string(report_->Id())}, groups, &output), 0);
        const std::size_t from = output.find("started-by ");
        return from == std::string::npos ? output : output.substr(from);
    };
    const std::string plans = "failure " + StringHelper::ToNarrow(reason) + "\n";
    EXPECT_EQ(recordOf(0, {}), "started-by 0\nfailure the scan could not go on\ncount 1\n");
    EXPECT_EQ(recordOf(CorvaneScanner::ServiceOwner, {}),
              "started-by " + std::to_string(CorvaneScanner::ServiceOwner) + "\nfailure the scan could not go on\ncount 1\n");
    EXPECT_EQ(recordOf(uid_, {}), "started-by " + std::to_string(uid_) + "\n" + plans + "count 1\n");
    const CorvaneTestSupport::ScopedEnvironment setting("CORVANE_ADMINISTRATOR_GROUP", administrators_.first);
    EXPECT_EQ(recordOf(0, {administrators_.second}), "started-by 0\n" + plans + "count 1\n");
}

// A quick or full scan of root's that ran to its end looked at the whole computer: it is nobody's last scan too, of
// its type and of all; root's custom scan and a stopped full scan are not. The report nobody's summary shows stays
// one of nobody's own or the service's.
TEST_F(AdministratorRightsTest, AComputerScanOfAnyUserIsEveryUsersLastScanAndAnotherUsersCustomScanIsNot) {
    report_->Owner(0);
    report_->ScanType(CorvaneCommon::ScanType::Custom);
    report_->EndTime(L"20240109T090000");
    const auto add = [this](CorvaneCommon::ScanType::Enum type, const wchar_t* end, bool stopped) {
        const auto report = history_->Reports()->Add();
        report->Owner(0);
        report->ScanType(type);
        report->StartTime(L"20240101T000000");
        report->EndTime(end);
        if (stopped) report->ScanStopped();
        report->Locked(false);
    };
    add(CorvaneCommon::ScanType::Quick, L"20240105T080000", false);
    add(CorvaneCommon::ScanType::Full, L"20240107T080000", true);
    const auto nobodyReads = [this](const std::vector<std::string>& arguments) {
        std::string output;
        EXPECT_EQ(RunAsNobody(arguments, {}, &output), 0);
        return output;
    };
    EXPECT_EQ(nobodyReads({"scan", "LastScan"}), "20240105T080000\n");
    EXPECT_EQ(nobodyReads({"scan", "LastScan", "0"}), "20240105T080000\n");
    EXPECT_EQ(nobodyReads({"scan", "LastScan", "1"}), "-\n") << "a stopped full scan";
    EXPECT_EQ(nobodyReads({"scan", "LastScan", "2"}), "-\n") << "root's custom scan";
    EXPECT_EQ(nobodyReads({"scan", "LastReportId"}), "0\n");
}

// A user's last report is that user's own newest, however its scan ended (a program that follows its own scan finds
// the scan's end there while other users' scans come and go), never another user's newer one, nor a scan under way.
TEST_F(AdministratorRightsTest, TheCallersLastReportIsItsOwnNewestHoweverItEnded) {
    report_->InfectedObjects()->Find(detection_)->ObjectStatus(CorvaneAntiMalwareEngine::ObjectStatus::Deleted);
    report_->ScanType(CorvaneCommon::ScanType::Custom);
    report_->End(CorvaneScannerHistory::ScanEnd::GaveWay);
    report_->ScanStopped();
    const auto add = [this](std::uint32_t owner, const wchar_t* end) {
        const auto report = history_->Reports()->Add();
        report->Owner(owner);
        report->ScanType(CorvaneCommon::ScanType::Custom);
        report->StartTime(L"20240101T000000");
        report->EndTime(end);
        report->Locked(false);
        return report;
    };
    add(0, L"20240104T080000");
    const auto running = add(uid_, L"");
    const auto nobodyReads = [this] {
        std::string output;
        EXPECT_EQ(RunAsNobody({"scan", "LastReportId"}, {}, &output), 0);
        return output;
    };
    EXPECT_EQ(nobodyReads(), std::to_string(report_->Id()) + "\n") << "the scan that gave way is nobody's last";
    running->Failure(L"the scan's report could not be stored: the service's data disk is full");
    running->End(CorvaneScannerHistory::ScanEnd::EndedEarly);
    running->EndTime(L"20240105T080000");
    running->ScanStopped();
    EXPECT_EQ(nobodyReads(), std::to_string(running->Id()) + "\n") << "the failed scan is nobody's last now";
}

// The real-time scan action: a user may choose only what takes a detected file away with this engine (moving it
// into the quarantine, deleting it); every other action is an administrator's, and a number that names no action is
// an error for everyone (38, before the caller is looked at). The getter answers the action in force.
TEST_F(UnprivilegedCallerTest, OnlyActionsThatTakeADetectionAwayAreOpenToEveryUser) {
    const auto group = GroupNobodyLacks(gid_);
    if (!group) GTEST_SKIP() << "no group that user nobody lacks";
    const CorvaneTestSupport::ScopedEnvironment setting("CORVANE_ADMINISTRATOR_GROUP", group->first);
    const auto protection = DllHelper::Create<FakeRealTimeProtection>();
    modules_->SetRealTimeProtection(protection);
    UsePinCode();
    Serve();
    for (const char* action : {"0", "1", "2", "3", "4", "6", "8", "9", "10", "11"}) {
        SCOPED_TRACE(action);
        EXPECT_EQ(RunAsNobody({"realtime", "ScanAction", action}), RCF::RcfError_AccessDenied);
    }
    for (const char* action : {"12", "99", "-1"}) {
        SCOPED_TRACE(action);
        EXPECT_EQ(RunAsNobody({"realtime", "ScanAction", action}), RCF::RcfError_UserException);
    }
    EXPECT_EQ(RefusalsOf(L"IRpcRealTimeProtection::ScanAction"), 10u);
    EXPECT_EQ(RunAsNobody({"realtime", "ScanAction", "5"}), 0);
    ASSERT_TRUE(protection->journal.WaitFor(1));
    EXPECT_EQ(protection->ScanAction(), CorvaneAntiMalwareEngine::ScanAction::Delete);
    EXPECT_EQ(RunAsNobody({"realtime", "ScanAction", "7"}), 0);
    // An administrator may choose any action, but no number outside the table.
    EXPECT_EQ(RunAsNobody({"realtime", "ScanAction", "99"}, {group->second}), RCF::RcfError_UserException);
    EXPECT_EQ(RunAsNobody({"realtime", "ScanAction", "-1"}, {group->second}), RCF::RcfError_UserException);
    EXPECT_EQ(RunAsNobody({"realtime", "ScanAction", "3"}, {group->second}), 0);
    ASSERT_TRUE(protection->journal.WaitFor(3));
    EXPECT_THAT(protection->journal.Entries(), ElementsAre("ScanAction 5", "ScanAction 7", "ScanAction 3"));
}

// Stopping definitions updates keeps the machine on old definitions: an administrator's, as lowering protection.
// The PIN stays the administrator's. A user who confirmed the PIN makes the changes it guards (here the lock switched
// on directly), never the PIN, the recovery address or the set-up flag, directly or behind the lock; one who has not
// confirmed it is refused a direct change the PIN guards (the rows' PinConfirmed). The administrator's PIN and
// address stay as they were, and the administrator still changes them.
TEST_F(UnprivilegedCallerTest, AUserWhoKnowsThePinChangesWhatItGuardsButNeitherThePinNorTheAddress) {
    CorvanePinCode::Detail::PinHash::SetIterationsForTesting(1000);
    UsePinCode();
    Serve();
    HostingTests::ClientProgram<Kernel::RpcPinCodeData> root;
    root.Identify();
    root.client.SetPinWithoutPinRequest(L"2468");
    root.client.ForcePinCode(L"2468");
    root.client.RetrievalEmailWithoutPinRequest(L"owner@example.org");
    root.client.EnableWithoutPinRequest(false);
    ASSERT_TRUE(root.client.PinCodeExists());
    ASSERT_FALSE(root.client.Enabled());

    EXPECT_EQ(RunAsNobody({"pin", "EnableWithoutPinRequest", "1"}), RCF::RcfError_AccessDenied) << "not confirmed";
    EXPECT_EQ(RefusalsLogged(L"Refused IRpcPinCode::EnableWithoutPinRequest from process ", Logger::LevelWarning), 1u);
    EXPECT_EQ(RefusalsLogged(L"a PIN is set and the caller has not confirmed it", Logger::LevelWarning), 1u);
    ASSERT_EQ(RunAsNobody({"pin", "EnterPinCode", "2468"}), 0);
    std::string confirmed;
    ASSERT_EQ(RunAsNobody({"pin", "PinCodeConfirmed"}, {}, &confirmed), 0);
    ASSERT_EQ(confirmed, "1\n");
    EXPECT_EQ(RunAsNobody({"pin", "EnableWithoutPinRequest", "1"}), 0) << "a change the PIN guards";
    EXPECT_TRUE(root.client.Enabled());

    const std::vector<std::vector<std::string>> lock = {
        {"pin", "CurrentPinCode", "5678"},
        {"pin", "CurrentPinCode", ""},
        {"pin", "SetPinWithoutPinRequest", "5678"},
        {"pin", "RetrievalEmail", "mine@example.net"},
        {"pin", "RetrievalEmailWithoutPinRequest", "mine@example.net"},
        {"pin", "PinSetupCompleted", "0"},
    };
    for (const std::vector<std::string>& request : lock) {
        SCOPED_TRACE(request[1] + " " + request[2]);
        EXPECT_EQ(RunAsNobody(request), RCF::RcfError_AccessDenied);
    }
    EXPECT_EQ(CountLinesContaining(L"PinCode::Request - ", Logger::LevelDebug), 0u) << "nothing was queued";
    EXPECT_EQ(RefusalsLogged(L"Refused IRpcPinCode::", Logger::LevelWarning), lock.size() + 1);

    root.client.ResetEnteredPin();
    root.client.EnterPinCode(L"5678");
    EXPECT_FALSE(root.client.PinCodeConfirmed()) << "the PIN nobody chose was not stored";
    root.client.EnterPinCode(L"2468");
    EXPECT_TRUE(root.client.PinCodeConfirmed()) << "the administrator's PIN still works";
    EXPECT_EQ(root.client.RetrievalEmail(), L"owner@example.org");
    EXPECT_TRUE(root.client.PinSetupCompleted());
    root.client.CurrentPinCode(L"1357");
    ASSERT_TRUE(WaitUntil([&] { return CountLinesContaining(L"PinCode::Execute - CurrentPinCode", 1000) == 1; }));
    root.client.ResetEnteredPin();
    root.client.EnterPinCode(L"1357");
    EXPECT_TRUE(root.client.PinCodeConfirmed()) << "the administrator replaces it";
    CorvanePinCode::Detail::PinHash::SetIterationsForTesting(0);
}

// A program of another user, in a process of its own, that listens for callbacks (the test client's "pin-listen",
// which also asks for the PIN lock's offers when told, or "reading-listen"); its lines come back through a pipe.
// Killed when it goes.
class ListenerAs {
  public:
    ListenerAs(uid_t uid, gid_t gid, const char* command) {
        int input[2], output[2];
        if (::pipe(input) != 0 || ::pipe(output) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            const gid_t groups[] = {gid};
            ::dup2(input[0], 0);
            ::dup2(output[1], 1);
            if (::setgroups(1, groups) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
            ::execl(CORVANE_SCANNING_TEST_CLIENT, CORVANE_SCANNING_TEST_CLIENT, command, nullptr);
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        control_ = input[1];
        lines_.Reset(output[0]);
        report_ = output[0];
    }
    ~ListenerAs() {
        if (control_ >= 0) ::close(control_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (report_ >= 0) ::close(report_);
    }
    std::uint32_t ProcessId() const { return static_cast<std::uint32_t>(pid_); }
    // Makes the call and waits for the program's word that it returned.
    bool Ask(const std::string& call) {
        const std::string line = call + "\n";
        return ::write(control_, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && Next() == "asked";
    }
    // The lines it wrote so far that name `callback`, the ones of other kinds dropped.
    std::size_t Count(const std::string& callback) {
        for (std::string line; !(line = lines_.NextLine(std::chrono::milliseconds(0))).empty();) heard_.push_back(line);
        return static_cast<std::size_t>(std::count(heard_.begin(), heard_.end(), callback));
    }
    std::string Next() {
        const std::string line = lines_.NextLine(std::chrono::seconds(20));
        if (line != "asked" && line != "ready") heard_.push_back(line);
        return line;
    }

  private:
    pid_t pid_ = -1;
    int control_ = -1;
    int report_ = -1;
    CorvaneTestSupport::LineReader lines_;
    std::vector<std::string> heard_;
};

// The set-up offer carries the users who asked for it from the PIN lock to the programs: nobody asking twice within
// the delay, and another user once in between, each get it once, and root's program, which asked for nothing, gets
// none (the relay once found no requester left for nobody's second request and sent that offer to every program).
// Root's own request reaches root's program, and the one the kernel asks for itself (after a reset) every program.
TEST_F(UnprivilegedCallerTest, EachSetUpOfferReachesTheProgramsOfTheUsersWhoAskedForItOnce) {
    using namespace std::chrono_literals;
    const auto clock = boost::make_shared<CorvaneTestSupport::TestClock>();
    const auto pinCode = DllHelper::Create<CorvanePinCode::Detail::DirectorImpl>(
        DllHelper::Create<CorvanePinCode::Detail::ParametersImpl>(), clock);
    modules_->SetPinCode(pinCode);
    Serve();
    HostingTests::ClientProgram<Kernel::RpcPinCodeData> root;
    std::atomic<int> offers{0};
    root.receiver.on<Kernel::IRpcPinCodeSignal::Method::PinCodeSetupRequested>([&offers] { ++offers; });
    Connect(root, handles_->pinCodeRpc);
    // Another user than nobody, in a group of its own: no administrator.
    const uid_t other = uid_ - 1;
    ListenerAs nobody(uid_, gid_, "pin-listen");
    ListenerAs others(other, other, "pin-listen");
    ASSERT_EQ(nobody.Next(), "ready");
    ASSERT_EQ(others.Next(), "ready");
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<std::uint32_t> recorded = handles_->pinCodeRpc->Impl()->RecordedProcessIdsForTesting();
        return std::count(recorded.begin(), recorded.end(), nobody.ProcessId()) == 1 &&
               std::count(recorded.begin(), recorded.end(), others.ProcessId()) == 1;
    }));
    const std::string offer = "PinCodeSetupRequested";
    const auto heard = [&](std::size_t byNobody, std::size_t byOthers) {
        return WaitUntil([&] { return nobody.Count(offer) >= byNobody && others.Count(offer) >= byOthers; });
    };

    ASSERT_TRUE(nobody.Ask("RequestPinCodeSetup"));
    clock->Advance(10s);
    ASSERT_TRUE(others.Ask("RequestPinCodeSetup"));
    clock->Advance(10s);
    ASSERT_TRUE(nobody.Ask("RequestPinCodeSetup"));
    // Past every offer those three requests make: the first, and one more a delay after it.
    // Each move of the clock taken by the PIN lock's worker before the next: it has read the clock after the move.
    for (int step = 0; step < 4; ++step) {
        clock->Advance(std::chrono::duration_cast<std::chrono::seconds>(CorvanePinCode::SetupDelay));
        ASSERT_TRUE(clock->LookedAgain(clock->Looks()));
    }
    ASSERT_TRUE(heard(1, 1)) << "each asker's program gets the offer";
    // Nothing more is to come: what would have come is sent as the module raises it.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(nobody.Count(offer), 1u) << "nobody asked twice within the delay: one offer";
    EXPECT_EQ(others.Count(offer), 1u);
    EXPECT_EQ(offers.load(), 0) << "no request of nobody's or the other user's reached root's program";

    root.client.RequestPinCodeSetup();
    clock->Advance(61s);
    EXPECT_TRUE(WaitUntil([&] { return offers.load() == 1; })) << "root's own request";
    pinCode->RequestPinCodeSetup();
    clock->Advance(61s);
    EXPECT_TRUE(WaitUntil([&] { return offers.load() == 2; })) << "the kernel's request reaches every program";
    EXPECT_TRUE(heard(2, 2));
    // Nothing more happens within a while: a third offer, were one coming, would follow the two heard.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(nobody.Count(offer), 2u);
    EXPECT_EQ(others.Count(offer), 2u);
}

// Behaviour monitoring's alerts name a program's file: nobody's program hears of its own, never of root's private
// one, as with real-time protection's detections.
TEST_F(UnprivilegedCallerTest, ABehaviourAlertReachesOnlyTheProgramsOfUsersWhoMaySeeItsFile) {
    const auto avc = DllHelper::Create<FakeAvcEngine>();
    modules_->SetAvcEngine(avc);
    Serve();
    const boost::filesystem::path privateFolder = target_.Path() / "root-only";
    ASSERT_TRUE(boost::filesystem::create_directory(privateFolder));
    ASSERT_EQ(::chmod(privateFolder.c_str(), 0700), 0);
    const boost::filesystem::path roots = privateFolder / "roots-program";
    const boost::filesystem::path nobodys = theirs_ / "nobodys-program";
    for (const auto& file : {roots, nobodys}) CorvaneTestSupport::WriteFile(file, "program");
    ASSERT_EQ(::chown(nobodys.c_str(), uid_, gid_), 0);
    ListenerAs nobody(uid_, gid_, "reading-listen");
    ASSERT_EQ(nobody.Next(), "ready");
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<std::uint32_t> recorded = handles_->avcEngineRpc->Impl()->RecordedProcessIdsForTesting();
        return std::count(recorded.begin(), recorded.end(), nobody.ProcessId()) == 1;
    }));
    using Action = CorvaneAvcEngine::ExploitAction;
    for (const auto& file : {roots, nobodys}) {
        avc->signals->exploitAlert(7, file, L"Heap spray", file, file, true, false, Action::KillProcess);
        avc->signals->killed(7, file);
    }
    EXPECT_TRUE(WaitUntil([&] { return nobody.Count("avc InfectedProcessKilled " + nobodys.string()) == 1; }));
    EXPECT_EQ(nobody.Count("avc ExploitAlert " + nobodys.string()), 1u);
    EXPECT_EQ(nobody.Count("avc ExploitAlert " + roots.string()), 0u) << "root's program named to nobody";
    EXPECT_EQ(nobody.Count("avc InfectedProcessKilled " + roots.string()), 0u);
}

TEST_F(UnprivilegedCallerTest, OnlyAnAdministratorMayStopADefinitionsUpdate) {
    const auto group = GroupNobodyLacks(gid_);
    if (!group) GTEST_SKIP() << "no group that user nobody lacks";
    const CorvaneTestSupport::ScopedEnvironment setting("CORVANE_ADMINISTRATOR_GROUP", group->first);
    const auto updater = DllHelper::Create<FakeDefinitionsUpdater>();
    modules_->SetDefinitionsUpdater(updater);
    Serve();
    EXPECT_EQ(RunAsNobody({"definitions", "Start"}), 0);
    for (int attempt = 0; attempt < 3; ++attempt) EXPECT_EQ(RunAsNobody({"definitions", "Stop"}), 13);
    EXPECT_EQ(RefusalsOf(L"IRpcDefinitionsUpdater::Stop"), 3u);
    EXPECT_EQ(RunAsNobody({"definitions", "Stop"}, {group->second}), 0);
    EXPECT_THAT(updater->journal.Entries(), ElementsAre("Start 0", "Stop")) << "the refused stops reached nothing";
}

// E-mail protection, behaviour monitoring and threat sharing: switching off is kept to administrators, switching on
// is open to every user.
TEST_F(UnprivilegedCallerTest, OnlyAnAdministratorMaySwitchOffEmailProtectionBehaviourMonitoringOrThreatSharing) {
    const auto group = GroupNobodyLacks(gid_);
    if (!group) GTEST_SKIP() << "no group that user nobody lacks";
    const CorvaneTestSupport::ScopedEnvironment setting("CORVANE_ADMINISTRATOR_GROUP", group->first);
    const auto email = DllHelper::Create<FakeEmailProtection>();
    modules_->SetEmailProtection(email);
    const auto avc = DllHelper::Create<FakeAvcEngine>();
    modules_->SetAvcEngine(avc);
    const auto sharing = DllHelper::Create<FakeHalvenet>();
    modules_->SetHalvenet(sharing);
    UsePinCode();
    Serve();
    const std::vector<std::pair<std::string, const Journal*>> switches = {
        {"EmailProtection", &email->journal}, {"AvcEngine", &avc->journal}, {"Halvenet", &sharing->journal}};
    for (const auto& [feature, journal] : switches) {
        SCOPED_TRACE(feature);
        EXPECT_EQ(RunAsNobody({"switch", feature, "0"}), RCF::RcfError_AccessDenied);
        EXPECT_EQ(RunAsNobody({"switch", feature, "1"}), 0);
        EXPECT_EQ(RunAsNobody({"switch", feature, "0"}, {group->second}), 0);
        ASSERT_TRUE(journal->WaitFor(2));
    }
    EXPECT_THAT(email->journal.Entries(), ElementsAre("EmailProtectionEnable 1", "EmailProtectionEnable 0"))
        << "the refused request queued nothing";
    EXPECT_THAT(avc->journal.Entries(), ElementsAre("Enable 1", "Enable 0"));
    EXPECT_THAT(sharing->journal.Entries(), ElementsAre("Enable 1", "Enable 0"));
    for (const wchar_t* method : {L"IRpcEmailProtection::Enable", L"IRpcAvcEngine::Enable", L"IRpcHalvenet::Enable"})
        EXPECT_EQ(RefusalsOf(method), 1u);
}

// Web protection: switching it or one of its checks off is kept to administrators; switching on and adding a
// parental-control preset stay open to every user.
TEST_F(UnprivilegedCallerTest, OnlyAnAdministratorMaySwitchOffWebProtectionOrOneOfItsChecks) {
    const auto group = GroupNobodyLacks(gid_);
    if (!group) GTEST_SKIP() << "no group that user nobody lacks";
    const struct group* own = ::getgrgid(gid_);
    if (!own) GTEST_SKIP() << "user nobody's group has no name";
    const std::string nobodysGroup = own->gr_name;
    boost::filesystem::remove_all(CorvaneCommon::DataFolder() / "Options");
    const auto web = DllHelper::Create<FakeWebProtection>(true);
    modules_->SetWebProtection(web);
    const boost::intrusive_ptr<CorvaneParentalControl::IDirector> parental =
        DllHelper::Create<CorvaneParentalControl::Detail::DirectorImpl>(
            boost::intrusive_ptr<CorvaneParentalControl::IParameters>(
                DllHelper::Create<CorvaneParentalControl::Detail::ParametersImpl>()));
    modules_->SetParentalControl(parental);
    UsePinCode();
    Serve();
    const std::vector<std::string> lowering = {"Enable",
                                               "PhishingDetectionEnable",
                                               "AdultContentDetectionEnable",
                                               "MalwareScannerEnable",
                                               "MalwareUrlsDetectionEnable",
                                               "ScanArchivesEnable",
                                               "ScanPackedEnable",
                                               "DeepScanEnable"};
    {
        const CorvaneTestSupport::ScopedEnvironment setting("CORVANE_ADMINISTRATOR_GROUP", group->first);
        for (const std::string& method : lowering) {
            SCOPED_TRACE(method);
            EXPECT_EQ(RunAsNobody({"web", method, "0"}), RCF::RcfError_AccessDenied);
            EXPECT_EQ(RefusalsOf(L"IRpcWebProtection::" + StringHelper::ToWide(method)), 1u);
        }
        EXPECT_EQ(CountLinesContaining(L"PinCode::Request - ", Logger::LevelDebug), 0u) << "nothing was queued";
        EXPECT_EQ(RunAsNobody({"web", "ScanArchivesEnable", "1"}), 0);
    }
    {
        const CorvaneTestSupport::ScopedEnvironment setting("CORVANE_ADMINISTRATOR_GROUP", nobodysGroup);
        EXPECT_EQ(RunAsNobody({"web", "PhishingDetectionEnable", "0"}), 0);
    }
    ASSERT_TRUE(web->journal.WaitFor(2));
    EXPECT_THAT(web->journal.Entries(), ElementsAre("ScanArchives 1", "PhishingDetectionEnable 0"))
        << "the refused requests queued nothing";
    EXPECT_EQ(RefusalsLogged(L"Refused IRpc", Logger::LevelWarning), lowering.size());
}

// The anti-spam level: a lower one is an administrator's, and a number no level has is refused to everyone (38).
// The fake's level is the highest.
TEST_F(UnprivilegedCallerTest, OnlyAnAdministratorMayLowerTheAntiSpamLevel) {
    const auto group = GroupNobodyLacks(gid_);
    if (!group) GTEST_SKIP() << "no group that user nobody lacks";
    const CorvaneTestSupport::ScopedEnvironment setting("CORVANE_ADMINISTRATOR_GROUP", group->first);
    const auto email = DllHelper::Create<FakeEmailProtection>();
    modules_->SetEmailProtection(email);
    UsePinCode();
    Serve();
    for (const char* level : {"0", "1"}) {
        SCOPED_TRACE(level);
        EXPECT_EQ(RunAsNobody({"email", "AggresivityLevel", level}), RCF::RcfError_AccessDenied);
    }
    for (const char* level : {"3", "-1"}) {
        SCOPED_TRACE(level);
        EXPECT_EQ(RunAsNobody({"email", "AggresivityLevel", level}), RCF::RcfError_UserException);
    }
    EXPECT_EQ(RunAsNobody({"email", "AggresivityLevel", "2"}), 0);
    EXPECT_EQ(RunAsNobody({"email", "AggresivityLevel", "0"}, {group->second}), 0);
    ASSERT_TRUE(email->journal.WaitFor(2));
    EXPECT_THAT(email->journal.Entries(), ElementsAre("AntiSpam.AggresivityLevel 2", "AntiSpam.AggresivityLevel 0"));
    EXPECT_EQ(RefusalsOf(L"IRpcEmailProtection::AggresivityLevel"), 2u);
}

// Parental control on the real module: it decides every user's pages and its presets are chosen by name, so every
// change of it is an administrator's, also one that filters more (a stricter preset, a category switched on, an
// exclusion cleared) or adds a preset: nothing of it is queued for anyone else.
TEST_F(UnprivilegedCallerTest, EveryChangeOfParentalControlIsAnAdministrators) {
    namespace Parental = CorvaneParentalControl;
    const auto group = GroupNobodyLacks(gid_);
    if (!group) GTEST_SKIP() << "no group that user nobody lacks";
    const CorvaneTestSupport::ScopedEnvironment setting("CORVANE_ADMINISTRATOR_GROUP", group->first);
    boost::filesystem::remove_all(CorvaneCommon::DataFolder() / "Options");
    modules_->SetWebProtection(DllHelper::Create<FakeWebProtection>(true));
    const boost::intrusive_ptr<Parental::IDirector> parental = DllHelper::Create<Parental::Detail::DirectorImpl>(
        boost::intrusive_ptr<Parental::IParameters>(DllHelper::Create<Parental::Detail::ParametersImpl>()));
    modules_->SetParentalControl(parental);
    UsePinCode();
    Serve();
    const auto presets = parental->Presets();
    const auto options = parental->Options();
    const std::wstring teen = L"49aa38d3-9291-4a96-9335-c990d7a64800";
    const std::wstring adults = L"0054c7e9-5d63-4dfc-9e4b-750a2eec065b";
    const std::wstring restrictive = L"9fab67eb-6f55-4ccc-b66b-673a5c3d811a";
    const auto narrow = [](const std::wstring& text) { return StringHelper::ToNarrow(text); };
    presets->Find(teen)->ExcludeUrls()->Add({L"a.example"});
    const Parental::Categories teenCategories = presets->Find(teen)->Categories();
    const std::wstring teenName = presets->Find(teen)->Name();
    std::vector<boost::intrusive_ptr<Parental::IPreset>> before;
    presets->Query(before);

    const std::vector<std::vector<std::string>> changes = {
        {"CurrentPreset", narrow(adults)},
        {"CurrentPreset", narrow(restrictive)},
        {"UpdatePresetCategories", narrow(teen), "3", "0"},
        {"UpdatePresetCategories", narrow(teen), "50", "1"},
        {"UpdatePreset", narrow(teen), std::string(100, '1')},
        {"UpdatePresetName", narrow(teen), "Unrestricted"},
        {"AddPreset", "nobody's"},
        {"RemovePreset", narrow(adults)},
        {"AddExcludeUrls", narrow(teen), "b.example"},
        {"ClearExcludeUrls", narrow(teen)},
    };
    for (const std::vector<std::string>& change : changes) {
        SCOPED_TRACE(change.front() + " " + (change.size() > 1 ? change[1] : ""));
        std::vector<std::string> words = {"web"};
        words.insert(words.end(), change.begin(), change.end());
        EXPECT_EQ(RunAsNobody(words), RCF::RcfError_AccessDenied);
    }
    EXPECT_EQ(CountLinesContaining(L"PinCode::Request - ", Logger::LevelDebug), 0u) << "nothing was queued";
    EXPECT_EQ(RefusalsLogged(L"Refused IRpcWebProtection::", Logger::LevelWarning), changes.size());
    EXPECT_EQ(options->CurrentPreset(), teen);
    EXPECT_EQ(presets->Find(teen)->Categories(), teenCategories);
    EXPECT_EQ(presets->Find(teen)->Name(), teenName);
    EXPECT_TRUE(presets->Find(teen)->ExcludeUrls()->Exists(L"a.example"));
    EXPECT_FALSE(presets->Find(teen)->ExcludeUrls()->Exists(L"b.example"));
    std::vector<boost::intrusive_ptr<Parental::IPreset>> after;
    presets->Query(after);
    EXPECT_EQ(after.size(), before.size());

    // A member of the administrators' group may do each.
    const std::vector<gid_t> administrator = {group->second};
    EXPECT_EQ(RunAsNobody({"web", "CurrentPreset", narrow(adults)}, administrator), 0);
    EXPECT_TRUE(WaitUntil([&] { return options->CurrentPreset() == adults; }));
    EXPECT_EQ(RunAsNobody({"web", "UpdatePresetCategories", narrow(teen), "3", "0"}, administrator), 0);
    EXPECT_TRUE(WaitUntil([&] { return !presets->Find(teen)->Categories().test(3); }));
    EXPECT_EQ(RunAsNobody({"web", "ClearExcludeUrls", narrow(teen)}, administrator), 0);
    EXPECT_TRUE(WaitUntil([&] { return presets->Find(teen)->ExcludeUrls()->Count() == 0; }));
    EXPECT_EQ(RunAsNobody({"web", "UpdatePresetName", narrow(teen), "Renamed"}, administrator), 0);
    EXPECT_TRUE(WaitUntil([&] { return presets->Find(teen)->Name() == L"Renamed"; }));
    EXPECT_EQ(RefusalsLogged(L"Refused IRpcWebProtection::", Logger::LevelWarning), changes.size());
}

TEST_F(AdministratorRightsTest, OnlyTheGroupTheSettingNamesCountsAndAnUnknownNameMakesNoOneAMember) {
    {
        // By default the administrators are the members of `sudo`.
        const CorvaneTestSupport::ScopedEnvironment unset("CORVANE_ADMINISTRATOR_GROUP", std::nullopt);
        EXPECT_EQ(RunAsNobody({"exclude-extension", "a"}, {administrators_.second}), RCF::RcfError_AccessDenied);
        if (const struct group* sudo = ::getgrnam("sudo"); sudo && sudo->gr_gid != gid_) {
            EXPECT_EQ(RunAsNobody({"exclude-extension", "b"}, {sudo->gr_gid}), 0);
        }
    }
    const CorvaneTestSupport::ScopedEnvironment unknown("CORVANE_ADMINISTRATOR_GROUP", "corvane-test-no-such-group");
    EXPECT_EQ(RunAsNobody({"exclude-extension", "c"}, {administrators_.second}), RCF::RcfError_AccessDenied);
    EXPECT_EQ(RunAsNobody({"exclude-extension", "d"}, {administrators_.second}), RCF::RcfError_AccessDenied);
    EXPECT_EQ(CountLinesContaining(L"corvane-test-no-such-group is unknown to the system", Logger::LevelError), 1u)
        << "logged once, not at every check";
}

// The firewall's requests that lower protection, on a recording firewall behind the real PIN lock.
class FirewallAdministratorRightsTest : public UnprivilegedCallerTest {
  protected:
    void SetUp() override {
        UnprivilegedCallerTest::SetUp();
        if (IsSkipped()) return;
        const auto group = GroupNobodyLacks(gid_);
        if (!group) GTEST_SKIP() << "no group that user nobody lacks";
        administrators_ = *group;
        firewall_ = DllHelper::Create<FakeFirewall>();
        modules_->SetNetworkProtection(firewall_);
        UsePinCode();
        Serve();
    }

    // Runs an open request behind the others: once its change arrived, every change queued before it has run.
    void Settle(const std::string& expected) {
        ASSERT_EQ(RunAsNobody({"firewall", "EnableIsc", "1"}), 0);
        ASSERT_TRUE(WaitUntil([&] {
            const std::vector<std::string> entries = firewall_->journal.Entries();
            return !entries.empty() && entries.back() == "EnableIsc 1";
        }));
        std::string changes;
        for (const std::string& entry : firewall_->journal.Entries())
            if (entry != "EnableIsc 1") changes += (changes.empty() ? "" : ";") + entry.substr(0, entry.find(' '));
        EXPECT_EQ(changes, expected);
    }

    static std::vector<std::vector<std::string>> Lowering() {
        return {{"firewall", "Enable", "0"},
                {"firewall", "EnableBlockPortScans", "0"},
                {"firewall", "EnableMonitorProcessChanges", "0"},
                {"firewall", "EnableIsc", "0"},
                {"firewall", "DefaultAction", "1"},
                {"firewall", "DefaultAction", "0"},
                {"firewall", "SetProfile"},
                {"firewall", "AddRule"},
                {"firewall", "EditRule", "0"},
                {"firewall", "RemoveRule", "0"},
                {"firewall", "SetPendingRuleAction", "/usr/bin/tool", "1"}};
    }

    std::pair<std::string, gid_t> administrators_;
    boost::intrusive_ptr<FakeFirewall> firewall_;
};

TEST_F(FirewallAdministratorRightsTest, AUserMayOnlyRaiseTheFirewallAndAMemberOfTheAdministratorsGroupMayChangeIt) {
    const CorvaneTestSupport::ScopedEnvironment setting("CORVANE_ADMINISTRATOR_GROUP", administrators_.first);
    for (const std::vector<std::string>& request : Lowering()) {
        SCOPED_TRACE(request[1] + (request.size() > 2 ? " " + request[2] : std::string()));
        EXPECT_EQ(RunAsNobody(request), RCF::RcfError_AccessDenied);
    }
    EXPECT_EQ(RefusalsLogged(L"Refused IRpcNetworkProtection::", Logger::LevelWarning), Lowering().size())
        << "one line each";
    EXPECT_EQ(RefusalsOf(L"IRpcNetworkProtection::SetPendingRuleAction"), 1u);
    EXPECT_EQ(CountLinesContaining(L"PinCode::Request - ", Logger::LevelDebug), 0u) << "nothing was queued";

    for (const std::vector<std::string>& request :
         std::vector<std::vector<std::string>>{{"firewall", "Enable", "1"},
                                               {"firewall", "EnableBlockPortScans", "1"},
                                               {"firewall", "EnableMonitorProcessChanges", "1"},
                                               {"firewall", "Enabled"}}) {
        SCOPED_TRACE(request[1]);
        EXPECT_EQ(RunAsNobody(request), 0);
    }
    Settle("Enable;EnableBlockPortScans;EnableMonitorProcessChanges");

    for (const std::vector<std::string>& request : Lowering()) {
        SCOPED_TRACE(request[1] + (request.size() > 2 ? " " + request[2] : std::string()));
        EXPECT_EQ(RunAsNobody(request, {administrators_.second}), 0);
    }
    // A profile and a rule are checked when asked for and made again from the record when the change runs.
    Settle(
        "Enable;EnableBlockPortScans;EnableMonitorProcessChanges;Enable;EnableBlockPortScans;"
        "EnableMonitorProcessChanges;EnableIsc;DefaultAction;DefaultAction;CreateProfile;ProfileRefusal;CreateProfile;"
        "Profile;CreateRule;RuleRefusal;CreateRule;AddRule;CreateRule;RuleRefusal;CreateRule;EditRule;RemoveRule;"
        "SetPendingRuleAction");
    EXPECT_EQ(RefusalsLogged(L"Refused IRpc", Logger::LevelWarning), Lowering().size());
}

// A rule and a pending question name the program they are for: a user who is no administrator is shown every rule,
// but not the path of a program it could not read, and no question about one; a member of the administrators' group
// is shown them all.
TEST_F(FirewallAdministratorRightsTest, ARuleOrAQuestionNamesToAUserOnlyAProgramItCouldRead) {
    const CorvaneTestSupport::ScopedEnvironment setting("CORVANE_ADMINISTRATOR_GROUP", administrators_.first);
    const boost::filesystem::path closed = target_.Path() / "closed";
    ASSERT_TRUE(boost::filesystem::create_directory(closed));
    ASSERT_EQ(::chmod(closed.c_str(), 0700), 0);
    const std::string hidden = (closed / "root-tool").string();
    const std::string open = (target_.Path() / "open-tool").string();
    for (const std::string& path : {hidden, open}) {
        std::ofstream(path) << "#!/bin/sh\n";
        ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
        const boost::intrusive_ptr<Firewall::IRule> rule = firewall_->NewRule();
        rule->Process()->Path(StringHelper::ToWide(path));
        firewall_->AddRule(rule);
    }
    const auto shown = [&](const std::string& method, const std::vector<gid_t>& groups) {
        std::string output;
        EXPECT_EQ(RunAsNobody({"firewall", method}, groups, &output), 0) << method;
        return output;
    };
    EXPECT_EQ(shown("QueryRules", {}), "rule \nrule " + open + "\n");
    EXPECT_EQ(shown("QueryRules", {administrators_.second}), "rule " + hidden + "\nrule " + open + "\n");

    firewall_->QueuePending(StringHelper::ToWide(hidden));
    EXPECT_EQ(shown("GetPendingRule", {}), "");
    EXPECT_EQ(shown("GetPendingRule", {administrators_.second}), "pending " + hidden + "\n");
    firewall_->SetPendingRuleAction(StringHelper::ToWide(hidden), true);
    firewall_->QueuePending(StringHelper::ToWide(open));
    EXPECT_EQ(shown("GetPendingRule", {}), "pending " + open + "\n");
}

}  // namespace
}  // namespace ScanningTests
