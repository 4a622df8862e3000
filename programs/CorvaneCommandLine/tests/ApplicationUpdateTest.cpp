// updateapp against the scriptable stand-in of the application updater, loaded in this process from a test's
// copy of the install folder, and the checks before the web installer starts.
#include "Console.h"
#include "Slave.h"

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"
#include "Logger/LoggerHolder.h"
#include "PlatformShell/Shell.h"
#include "RecordingLogger.h"
#include "SigningAuthority.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

namespace {

namespace Slave = CorvaneCommandLine::Slave;
using CorvaneTestSupport::ScopedEnvironment;

// Elevation as the test scripts it: each request is recorded and answered with the set result.
class RecordingShell : public Platform::Shell::IShell {
  public:
    explicit RecordingShell(int result) : result_(result) {}
    int Open(const std::string&) override { return 0; }
    int RunAsAdministrator(const std::string& program, const std::vector<std::string>& arguments) override {
        std::lock_guard<std::mutex> lock(mutex_);
        elevated_.push_back(program + " [" + std::to_string(arguments.size()) + "]");
        return result_;
    }
    int Reboot() override { return 0; }
    std::vector<std::string> Elevated() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return elevated_;
    }

  private:
    const int result_;
    mutable std::mutex mutex_;
    std::vector<std::string> elevated_;
};

struct Result {
    bool checked = false;
    std::string output;
};

class ApplicationUpdate : public ::testing::Test {
  protected:
    ApplicationUpdate() {
        boost::filesystem::create_directories(install_);
        boost::filesystem::copy_file(CORVANE_FAKE_APPLICATION_UPDATER, install_ / "libCorvaneApplicationUpdater.so");
        Logger::LoggerHolder::Instance().Set(logger_);
        WriteProducts("");
    }
    ~ApplicationUpdate() override {
        Logger::LoggerHolder::Instance().Set(nullptr);
        Platform::Shell::SetShellForTesting(nullptr);
    }

    // The installed products: only the updater's, at that folder, when one is given.
    void WriteProducts(const std::string& updaterFolder) const {
        std::ofstream products(products_.string(), std::ios::trunc);
        products << R"({"products": [)";
        if (!updaterFolder.empty())
            products << R"({"ProductCode": "{U}", "ProductName": "CorvaneUpdater", "VersionString": "11.0.0.1",
                           "InstallLocation": ")"
                     << updaterFolder << R"("})";
        products << "]}";
    }

    Result Run(const std::string& script, const boost::filesystem::path& folder) const {
        const ScopedEnvironment update("CORVANE_FAKE_UPDATE", script);
        std::ostringstream output;
        CorvaneCommandLine::Console console(output);
        Slave::ApplicationUpdateSettings settings;
        settings.programFolder = folder;
        settings.pause = std::chrono::milliseconds(0);
        Result result;
        result.checked = Slave::UpdateApplication(console, settings);
        result.output = output.str();
        return result;
    }
    Result Run(const std::string& script) const { return Run(script, install_); }

    std::vector<std::string> Journal() const {
        std::vector<std::string> lines;
        std::ifstream file(journal_.string());
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }

    const CorvaneTestSupport::TemporaryFolder temporary_;
    const boost::filesystem::path install_ = temporary_.Path() / "install";
    const boost::filesystem::path products_ = temporary_.Path() / "InstalledProducts.json";
    const boost::filesystem::path journal_ = temporary_.Path() / "journal";
    const ScopedEnvironment productsSetting_{"CORVANE_INSTALLED_PRODUCTS", products_.string()};
    const ScopedEnvironment journalSetting_{"CORVANE_FAKE_UPDATE_JOURNAL", journal_.string()};
    const boost::shared_ptr<LoggerTests::RecordingLogger> logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
};

const std::string Found = "Update is available\n\n";

TEST_F(ApplicationUpdate, WritesWhatTheCheckFound) {
    const struct {
        std::string script;
        std::string output;
    } cases[] = {
        {"none", "No update is available\n"},
        // Both versions, only the candidate (a component not installed), none, and an id without a name.
        {"2:1.0.0.5:1.0.1.0;3::2.0.0.0;4::;99:10.0.0.5:10.0.0.6",
         Found + "Component name: AntimalwareEngine\nInstalled version: 1.0.0.5\nCandidat version: 1.0.1.0\n"
                 "Component name: FirewallEngine\nCandidat version: 2.0.0.0\n"
                 "Component name: OnlineThreatsEngine\n"
                 "Component name: \nInstalled version: 10.0.0.5\nCandidat version: 10.0.0.6\n"
                 "No app installed\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const Result result = Run(c.script);
        EXPECT_TRUE(result.checked);
        EXPECT_EQ(result.output, c.output);
    }
    EXPECT_EQ(logger_->Count(Logger::LevelError, L""), 0u);

    // Components without an address are no update.
    const ScopedEnvironment noAddress("CORVANE_FAKE_UPDATE_URL", "none");
    const Result withoutAddress = Run("2:1.0.0.5:1.0.1.0");
    EXPECT_TRUE(withoutAddress.checked);
    EXPECT_EQ(withoutAddress.output, "No update is available\n");
}

// The module is called, then its objects are released and the library unloaded, in that order.
TEST_F(ApplicationUpdate, CallsAndReleasesTheModuleInOrder) {
    Run("2:1.0.0.5:1.0.1.0");
    EXPECT_EQ(Journal(), (std::vector<std::string>{"CreateParameters", "Logger <- logger", "CreateDirector",
                                                   "CheckForNewVersion", "Join", "LastCheckCompleted", "UpdateInfo",
                                                   "~Director", "~Components", "~Component", "~Parameters", "unload"}));
}

// A check that could not run writes nothing at all, says why at 4000, and the command is not carried out.
TEST_F(ApplicationUpdate, ACheckThatCouldNotRunWritesNothing) {
    const CorvaneTestSupport::TemporaryFolder empty;
    const boost::filesystem::path withoutExport = temporary_.Path() / "without-create-director";
    boost::filesystem::create_directories(withoutExport);
    boost::filesystem::copy_file(CORVANE_FAKE_APPLICATION_UPDATER_WITHOUT_CREATE_DIRECTOR,
                                 withoutExport / "libCorvaneApplicationUpdater.so");
    const struct {
        const char* what;
        std::string script;
        boost::filesystem::path folder;
    } cases[] = {
        {"the module fails", "fail", install_},
        {"the update services were not reached", "incomplete", install_},
        {"no module", "none", empty.Path()},
        {"no CreateDirector", "none", withoutExport},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        logger_->Clear();
        const Result result = Run(c.script, c.folder);
        EXPECT_FALSE(result.checked);
        EXPECT_EQ(result.output, "");
        ASSERT_EQ(logger_->Count(Logger::LevelError, L""), 1u);
        EXPECT_EQ(logger_->Find(Logger::LevelError, L"")[0].function, "CorvaneCommandLine::Slave::NewVersionAvailable");
    }
}

// The web installer of the installed updater product, checked before anything starts it.
class WebInstaller : public ApplicationUpdate {
  protected:
    WebInstaller() {
        boost::filesystem::create_directories(updater_);
        authority_.WriteAnchor(anchor_);
        WriteProducts(updater_.string());
    }

    // The stand-in installer, signed by the maker (or by whom it is told), as only its owner may change it.
    void PlaceInstaller(const std::string& signer = "Tallomir", mode_t mode = 0755) const {
        boost::filesystem::copy_file(CORVANE_FAKE_WEB_INSTALLER, installer_);
        ::chmod(installer_.c_str(), mode);
        if (!signer.empty()) authority_.Issue(signer).Sign(installer_);
    }

    // The line the installer marked within a few seconds (it runs detached), nullopt when it left none. Its mark is
    // created before its line is written, so only the whole line says it ran and how.
    std::optional<std::string> Ran() const {
        return CorvaneTestSupport::WaitForLines(mark_, 1, std::chrono::seconds(5));
    }

    boost::shared_ptr<RecordingShell> UseShell(int result) const {
        auto shell = boost::make_shared<RecordingShell>(result);
        Platform::Shell::SetShellForTesting(std::shared_ptr<RecordingShell>(shell.get(), [shell](auto*) {}));
        return shell;
    }

    const std::string update_ = "2:1.0.0.5:1.0.1.0";
    const std::string listing_ =
        Found + "Component name: AntimalwareEngine\nInstalled version: 1.0.0.5\nCandidat version: 1.0.1.0\n";
    const boost::filesystem::path updater_ = temporary_.Path() / "updater";
    const boost::filesystem::path installer_ = updater_ / "CorvaneWebInstaller";
    const boost::filesystem::path anchor_ = temporary_.Path() / "anchor.pem";
    const boost::filesystem::path mark_ = temporary_.Path() / "installer-ran";
    const SigningTests::SigningAuthority authority_;
    const ScopedEnvironment anchorSetting_{"CORVANE_TRUST_ANCHOR", anchor_.string()};
    const ScopedEnvironment markSetting_{"CORVANE_FAKE_WEB_INSTALLER_MARK", mark_.string()};
};

TEST_F(WebInstaller, ASignedInstallerStartsPlainlyWithoutArguments) {
    PlaceInstaller();
    const auto shell = UseShell(0);
    const Result result = Run(update_);
    EXPECT_TRUE(result.checked);
    EXPECT_EQ(result.output, listing_ + "Running web installer...\n");
    EXPECT_EQ(Ran(), "ran with 0 arguments\n");
    EXPECT_TRUE(shell->Elevated().empty());
}

// A plain start that fails (here: the file may not be executed) falls back to elevation, by path, once the path
// is root's alone; a declined elevation is shown with its text.
TEST_F(WebInstaller, AFailedPlainStartFallsBackToElevation) {
    if (::geteuid() != 0) GTEST_SKIP() << "the installer's folders must belong to root";
    PlaceInstaller("Tallomir", 0644);
    const struct {
        int answer;
        std::string tail;
    } cases[] = {
        {0, ""},
        {ECANCELED, "Couldn't run web installer: Couldn't run as administrator. Path: " + installer_.string() +
                        ". Error: " + std::to_string(ECANCELED)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const auto shell = UseShell(c.answer);
        logger_->Clear();
        const Result result = Run(update_);
        EXPECT_EQ(result.output,
                  listing_ + "Running web installer...\nLaunching web installer as administrator" + c.tail);
        EXPECT_EQ(shell->Elevated(), std::vector<std::string>{installer_.string() + " [0]"});
        EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Couldn't create process"), 1u);
    }
    EXPECT_FALSE(boost::filesystem::exists(mark_));
}

// Elevation runs a path: a folder above it that others may change could swap the file after the check.
TEST_F(WebInstaller, NoElevationOfAnInstallerInAFolderOthersMayChange) {
    PlaceInstaller("Tallomir", 0644);
    ::chmod(updater_.c_str(), 0777);
    const auto shell = UseShell(0);
    const Result result = Run(update_);
    EXPECT_EQ(result.output, listing_ +
                                 "Running web installer...\nLaunching web installer as administrator"
                                 "Couldn't run web installer: " +
                                 (::geteuid() == 0 ? updater_.string() + " may be changed by others than root"
                                                   : installer_.string() + " does not belong to root"));
    EXPECT_TRUE(shell->Elevated().empty());
}

// An installer that fails its checks is never started, plainly or elevated.
TEST_F(WebInstaller, AnInstallerThatFailsItsChecksIsNeverStarted) {
    const auto shell = UseShell(0);
    const boost::filesystem::path real = temporary_.Path() / "real-installer";
    const struct {
        const char* what;
        std::function<void()> place;
        std::string reason;
    } cases[] = {
        {"missing", [] {}, installer_.string() + ": No such file or directory"},
        {"a link",
         [&] {
             boost::filesystem::copy_file(CORVANE_FAKE_WEB_INSTALLER, real);
             authority_.Issue("Tallomir").Sign(real);
             boost::filesystem::create_symlink(real, installer_);
         },
         installer_.string() + ": Too many levels of symbolic links"},
        {"a folder", [&] { boost::filesystem::create_directory(installer_); },
         installer_.string() + " is not a regular file"},
        {"writable by others", [&] { PlaceInstaller("Tallomir", 0757); },
         installer_.string() + " may be changed by others"},
        {"writable by its group", [&] { PlaceInstaller("Tallomir", 0775); },
         installer_.string() + " may be changed by others"},
        {"unsigned", [&] { PlaceInstaller(""); }, installer_.string() + " has an invalid digital signature"},
        {"signed by another publisher", [&] { PlaceInstaller("Brightwater Tools"); },
         installer_.string() + " has an invalid digital signature"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boost::filesystem::remove_all(updater_);
        boost::filesystem::remove_all(real);
        boost::filesystem::remove(real.string() + ".sig");
        boost::filesystem::create_directories(updater_);
        c.place();
        const Result result = Run(update_);
        EXPECT_TRUE(result.checked);
        EXPECT_EQ(result.output, listing_ + "Couldn't run web installer: " + c.reason);
    }
    EXPECT_EQ(Ran(), std::nullopt);
    EXPECT_TRUE(shell->Elevated().empty());
}

}  // namespace
