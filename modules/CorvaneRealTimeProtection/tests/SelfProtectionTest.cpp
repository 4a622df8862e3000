// Self-protection of the service's process and the product's folder, against the injector build of the
// minifilter library.

#include "InjectorTable.h"
#include "RealTimeProtectionTestSupport.h"
#include "SelfProtection.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include <unistd.h>

namespace RealTimeProtectionTests {
namespace {

using CorvaneRealTimeProtection::SelfProtection;
using CorvaneRealTimeProtection::Detail::ProtectItself;
using Strings = std::vector<std::string>;

class SelfProtectionTest : public ModuleTest {
  protected:
    SelfProtectionTest() {
        // A machine whose only mounts are the root and one disk.
        CorvaneTestSupport::WriteFile(mounts_,
                                      "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                      "22 21 8:2 / /srv/disk rw - ext4 /dev/sda2 rw\n");
        mountsEnvironment_.emplace("CORVANE_MOUNT_TABLE", mounts_.string());
    }
    void InstallInstaller(const std::string& location) { InstallProducts({{"CorvaneInstaller", location, {}}}); }
    Strings Calls() {
        const Strings calls = injector_.Calls();
        injector_.ClearCalls();
        return calls;
    }

    const boost::filesystem::path mounts_ = folder_.Path() / "mountinfo";
    std::optional<CorvaneTestSupport::ScopedEnvironment> mountsEnvironment_;
    InjectorTable injector_;
    std::unique_ptr<SelfProtection> selfProtection_;
    const std::string pid_ = std::to_string(::getpid());
};

TEST_F(SelfProtectionTest, WithoutTheInstallerOnlyTheProcessIsProtected) {
    ProtectItself(true, injector_.Shared(), selfProtection_);
    EXPECT_EQ(Calls(), Strings{"43=" + pid_});
    EXPECT_EQ(logger_->Lines().size(), 2u);
    EXPECT_EQ(Logged(Logger::LevelInfo, L"self protection status=1"), 1u);
    EXPECT_EQ(Logged(Logger::LevelInfo, L"protect process. pid=" + std::to_wstring(::getpid()) + L". protect=1"), 1u);
}

TEST_F(SelfProtectionTest, TheFolderThreeStepsAboveTheInstallersLocationIsProtectedAndLetGo) {
    InstallInstaller("/opt/a/b/c/");
    ProtectItself(true, injector_.Shared(), selfProtection_);
    EXPECT_EQ(Calls(), (Strings{"43=" + pid_, "19=1", "82 /opt/a/ (16)"}));
    EXPECT_EQ(injector_.List(GZFLT_OPTION_ADD_PROTECTED_FOLDER), Strings{"/opt/a/"});
    EXPECT_EQ(Logged(Logger::LevelInfo, L"Protect \"/opt/a\""), 1u);
    EXPECT_EQ(Logged(Logger::LevelInfo, L"protect path. path=\"/opt/a\". protect=1"), 1u);

    ProtectItself(false, injector_.Shared(), selfProtection_);
    EXPECT_EQ(Calls(), (Strings{"44=" + pid_, "19=0", "83 /opt/a/ (16)"}));
    EXPECT_TRUE(injector_.List(GZFLT_OPTION_ADD_PROTECTED_FOLDER).empty());

    // A location without the separator takes one more step, and quotes and ampersands are marked in the log.
    InstallInstaller("/opt/x&\"y/b/c/d");
    ProtectItself(true, injector_.Shared(), selfProtection_);
    EXPECT_EQ(Calls(), (Strings{"43=" + pid_, "19=1", "82 /opt/x&\"y/ (22)"}));
    EXPECT_EQ(Logged(Logger::LevelInfo, L"Protect \"/opt/x&&&\"y\""), 1u);
}

TEST_F(SelfProtectionTest, ARefusedProcessIsLoggedAndTheFolderIsStillProtected) {
    InstallInstaller("/opt/a/b/c/");
    injector_.FailNext(8, -EIO);
    ProtectItself(true, injector_.Shared(), selfProtection_);
    EXPECT_EQ(Calls(), (Strings{"43=" + pid_, "19=1", "82 /opt/a/ (16)"}));
    EXPECT_EQ(Logged(Logger::LevelWarning, L"couldn't set process protection. result=-5"), 1u);
    EXPECT_EQ(injector_.List(GZFLT_OPTION_ADD_PROTECTED_FOLDER), Strings{"/opt/a/"});

    // A refused switch still lets the folder go.
    injector_.FailNext(8, 0);
    injector_.FailNext(9, -EIO);
    ProtectItself(false, injector_.Shared(), selfProtection_);
    EXPECT_EQ(Logged(Logger::LevelInfo, L"couldn't set file self-protection value. result=-5"), 1u);
}

TEST_F(SelfProtectionTest, TheRootOrAMountPointIsNeverHandedToTheMinifilter) {
    for (const char* location : {"/a/b/", "/a/b", "/srv/disk/b/c/d", "/srv/disk/b/c/", "c/d/"}) {
        InstallInstaller(location);
        logger_->Clear();
        ProtectItself(true, injector_.Shared(), selfProtection_);
        EXPECT_EQ(Calls(), Strings{"43=" + pid_}) << location;
        EXPECT_EQ(Logged(Logger::LevelError, L"protect path refused"), 1u) << location;
    }
    // A mount table that cannot be read cannot tell: the folder is left alone.
    mountsEnvironment_.emplace("CORVANE_MOUNT_TABLE", (folder_.Path() / "missing").string());
    InstallInstaller("/opt/a/b/c/");
    ProtectItself(true, injector_.Shared(), selfProtection_);
    EXPECT_EQ(Calls(), Strings{"43=" + pid_});
}

}  // namespace
}  // namespace RealTimeProtectionTests
