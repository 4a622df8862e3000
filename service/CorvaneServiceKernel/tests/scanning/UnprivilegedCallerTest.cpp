// What a program of an unprivileged user gets when it asks the service to write where it may not: the export and
// the restore act with that user's identity, so they fail there and write nothing. Needs root, to start the
// program as `nobody`.

#include "ScanningTestSupport.h"

#include <boost/filesystem/operations.hpp>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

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

    // Runs the test client as `nobody` (its own group only) and returns its exit status.
    int RunAsNobody(const std::vector<std::string>& arguments) {
        std::vector<std::string> words = {CORVANE_SCANNING_TEST_CLIENT};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        const gid_t groups[] = {gid_};
        const uid_t uid = uid_;
        const gid_t gid = gid_;
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgroups(1, groups) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
            ::execv(argv[0], argv.data());
            ::_exit(127);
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

    // A refused export answers an error (the client exits 1), never success.
    EXPECT_EQ(RunAsNobody({"export", id, (target_.Path() / "report.xml").string()}), 1);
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

}  // namespace
}  // namespace ScanningTests
