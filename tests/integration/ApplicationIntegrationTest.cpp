// The application-level interfaces of the real service, from a copy of the install tree, with two programs on the
// application interface (this test and a second process): the relays, the language, the incompatible products,
// the reset, gaming mode, and who may stop the service.
#include "CallbackRecorded.h"
#include "InstalledService.h"

#include "CorvaneServiceKernel/IRpcApplication.h"
#include "CorvaneServiceKernel/IRpcGamingMode.h"
#include "CorvaneServiceKernel/IRpcIgnoreList.h"
#include "CorvaneServiceKernel/IRpcIncompatibles.h"
#include "CorvaneServiceKernel/IRpcNetworkProtection.h"
#include "CorvaneServiceKernel/IRpcPinCode.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtection.h"
#include "CorvaneServiceKernel/IRpcReset.h"
#include "CorvaneTestSupport/NetworkNamespace.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "Logger/ILogger.h"
#include "RCF/ClientStub.h"
#include "RCF/Exception.h"
#include "RCF/RcfInitDeinit.h"
#include "RCF/RcfServer.h"
#include "RCF/ScriptedServant.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "StringHelper/StringHelper.h"
#include "WatchedService.h"
#include "sqlitepp/session.h"
#include "sqlitepp/statement.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace IntegrationTests {
namespace {

namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
using ServiceProgramsTestSupport::LogEntry;
using ServiceProgramsTestSupport::WaitUntil;
using ::testing::ElementsAre;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;
const char* const TestClient = CORVANE_APPLICATION_TEST_CLIENT;

// The second program: the test client listening, its lines read as they come.
class Listener {
  public:
    Listener() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 1);
            ::close(fds[0]);
            ::close(fds[1]);
            ::execl(TestClient, TestClient, "listen", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        reader_ = ReadLines(fds[0], received);
    }
    ~Listener() {
        if (pid_ > 0) {
            int status = 0;
            if (!WaitUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, std::chrono::seconds(10))) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
            }
        }
        if (reader_.joinable()) reader_.join();
    }

    pid_t Pid() const { return pid_; }

    // Ends the program at once, as a program that crashes leaves its connections.
    void Kill() {
        if (pid_ > 0) ::kill(pid_, SIGKILL);
    }

    Received received;

  private:
    pid_t pid_ = -1;
    std::thread reader_;
};

// The log of the service process that started last (the log written to last, to the nanosecond).
std::vector<LogEntry> ServiceLog() {
    std::vector<LogEntry> newest;
    struct timespec newestTime {};
    const fs::path logs = fs::path(std::getenv("CORVANE_COMMON_APPDATA")) / "Tallomir" / "Corvane 11" / "Logs";
    for (const auto& entry : fs::directory_iterator(logs)) {
        const std::string name = entry.path().filename().string();
        const std::size_t pid = name.find("PID");
        const std::string suffix = "_CorvaneService.log";
        if (pid == std::string::npos || name.size() < suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        struct stat status {};
        if (::stat(entry.path().c_str(), &status) != 0) continue;
        const struct timespec written = status.st_mtim;
        if (written.tv_sec < newestTime.tv_sec ||
            (written.tv_sec == newestTime.tv_sec && written.tv_nsec < newestTime.tv_nsec))
            continue;
        newestTime = written;
        newest = ServiceProgramsTestSupport::ReadProgramLog("CorvaneService",
                                                            static_cast<pid_t>(std::stoul(name.substr(pid + 3))));
    }
    return newest;
}

std::size_t Logged(const std::wstring& text, std::uint32_t level) {
    const std::vector<LogEntry> log = ServiceLog();
    return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [&](const LogEntry& entry) {
        return entry.level == level && entry.message.find(text) != std::wstring::npos;
    }));
}

template <class Interface>
Kernel::RcfClient<Interface> Client() {
    Kernel::RcfClient<Interface> client(RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Interface>()));
    client.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");
    return client;
}

bool ServiceAnswers() {
    try {
        Client<Kernel::IRpcApplication>();
        return true;
    } catch (const RCF::Exception&) {
        return false;
    }
}

// A program of the test's own user on the application interface: each callback it gets is a line of `received`,
// as the test client's listen writes them.
struct OwnProgram {
    OwnProgram() {
        receiver.on<Kernel::IRpcApplicationSignal::Method::Restore>(
            [this](const std::wstring& key) { received.Add("Restore " + StringHelper::ToNarrow(key)); });
        receiver.on<Kernel::IRpcApplicationSignal::Method::Close>([this] { received.Add("Close"); });
        receiver.on<Kernel::IRpcApplicationSignal::Method::RequestLocaleChange>(
            [this](std::uint64_t locale) { received.Add("RequestLocaleChange " + std::to_string(locale)); });
        receiver.on<Kernel::IRpcApplicationSignal::Method::ShowPageRequest>(
            [this](Kernel::Page::Enum page) { received.Add("ShowPageRequest " + std::to_string(page)); });
        receiver.on<Kernel::IRpcApplicationSignal::Method::ShowLightboxRequest>(
            [this](Kernel::Lightbox::Enum lightbox, bool show) {
                received.Add("ShowLightboxRequest " + std::to_string(lightbox) + " " + std::to_string(show));
            });
        callbackServer.bind<Kernel::IRpcApplicationSignal>(receiver);
        callbackServer.start();
        RCF::createCallbackConnection(client, callbackServer);
    }

    Received received;
    RCF::ScriptedServant<Kernel::IRpcApplicationSignal> receiver;
    RCF::RcfServer callbackServer{RCF::Win32NamedPipeEndpoint()};
    Kernel::RcfClient<Kernel::IRpcApplication> client = Client<Kernel::IRpcApplication>();
};

// The test client run as `nobody`, making one call (with `value` as its argument, when given); its exit status
// (13: refused).
int CallAsNobody(const char* method, const char* value = nullptr) {
    std::vector<std::string> words = {TestClient, "call", method};
    if (value) words.push_back(value);
    return RunProgramAsNobody(words);
}

std::string OwnGroupName() {
    const struct group* own = ::getgrgid(::getegid());
    return own ? own->gr_name : std::string();
}

class ApplicationIntegration : public ::testing::Test {
  protected:
    void SetUp() override {
        CopyInstallTree(InstallRoot, installRoot_);
        // The test's own description file in place of the shipped one.
        const fs::path engine = installRoot_ / "Antimalware Engine" / "3.0.129.0";
        CorvaneTestSupport::WriteFile(
            engine / "detection.xml",
            "<detection>"
            "<product text1='Zeta Made-up Shield' text2='12' text3='Zeta' number='3'>"
            "<package name='zeta-made-up-shield'/></product>"
            "<product text1='McAfee'><path name='/'/></product>"
            "<product text1='Not Installed Guard'><package name='not-installed-guard'/></product>"
            "<product text1='mcafee'><path name='/'/></product>"
            "<product text1='Alpha Made-up Scanner'><package name='alpha-made-up-scanner'/></product>"
            "</detection>");
        CorvaneTestSupport::WriteFile(status_,
                                      "Package: alpha-made-up-scanner\nStatus: install ok installed\n\n"
                                      "Package: not-installed-guard\nStatus: deinstall ok config-files\n\n"
                                      "Package: zeta-made-up-shield\nStatus: install ok installed\n");
    }

    const CorvaneTestSupport::TemporaryFolder folder_;
    const fs::path installRoot_ = folder_.Path() / "install";
    const fs::path status_ = folder_.Path() / "status";
    const CorvaneTestSupport::ScopedEnvironment dpkg_{"CORVANE_DPKG_STATUS", status_.string()};
    const RCF::RcfInitDeinit framework_;
};

TEST_F(ApplicationIntegration, TwoProgramsOnTheRealServiceFromRelaysToTheStop) {
    // Adding to the ignore list lowers protection: a test that is not root names its own group.
    const CorvaneTestSupport::ScopedEnvironment administrators("CORVANE_ADMINISTRATOR_GROUP",
                                                               ::geteuid() == 0 ? std::string() : OwnGroupName());
    std::optional<RunningService> service;
    service.emplace(installRoot_ / InstallFolderName);
    ASSERT_TRUE(service->Started());
    ASSERT_TRUE(WaitUntil(ServiceAnswers));

    Listener other;
    ASSERT_TRUE(other.received.WaitFor("ready"));
    OwnProgram program;
    Received& own = program.received;
    Kernel::RcfClient<Kernel::IRpcApplication>& application = program.client;
    // Both programs' callbacks recorded before the first relay: the service records them after its answer.
    ASSERT_TRUE(WaitForCallbackRecorded<Kernel::IRpcApplication>());
    ASSERT_TRUE(WaitForCallbackRecorded<Kernel::IRpcApplication>(other.Pid()));

    // The relays reach both programs unchanged, the caller included.
    application.Start();
    EXPECT_TRUE(WaitUntil([] { return Logged(L"Client Application started", Logger::LevelInfo) == 1; }));
    application.ShowPage(Kernel::Page::RealTimeProtectionHistory);
    application.ShowLightbox(static_cast<Kernel::Lightbox::Enum>(1), false);
    application.Restore(L"");
    application.SetLocale(21);
    const std::vector<std::string> expected = {"ShowPageRequest 2", "ShowLightboxRequest 1 0", "Restore ",
                                               "RequestLocaleChange 21"};
    ASSERT_TRUE(own.WaitFor("RequestLocaleChange 21"));
    ASSERT_TRUE(other.received.WaitFor("RequestLocaleChange 21"));
    EXPECT_EQ(own.Lines(), expected);
    std::vector<std::string> others = other.received.Lines();
    ASSERT_FALSE(others.empty());
    others.erase(others.begin());
    EXPECT_EQ(others, expected);

    // A program that is gone is dropped while the others still get the callback.
    {
        Listener gone;
        ASSERT_TRUE(gone.received.WaitFor("ready"));
        gone.Kill();
    }
    application.ShowPage(Kernel::Page::Scan);
    ASSERT_TRUE(own.WaitFor("ShowPageRequest 1"));
    ASSERT_TRUE(other.received.WaitFor("ShowPageRequest 1"));
    EXPECT_TRUE(WaitUntil([] { return Logged(L"mark with delete tag", Logger::LevelInfo) == 1; }));

    // The language as every program reads it: one row, readable by all, no write-ahead log.
    const fs::path language =
        fs::path(std::getenv("CORVANE_COMMON_APPDATA")) / "Tallomir" / "Corvane 11" / "Options" / "Language.db";
    {
        sqlitepp::session session(language.string(), sqlitepp::open_flags::read_only);
        std::int64_t id = 0;
        std::int64_t locale = 0;
        sqlitepp::statement select(session);
        select << "select id, locale_id from options", sqlitepp::into(id), sqlitepp::into(locale);
        ASSERT_TRUE(select.exec());
        EXPECT_EQ(id, 1);
        EXPECT_EQ(locale, 21);
        EXPECT_FALSE(select.exec());
    }
    struct stat languageStatus {};
    ASSERT_EQ(::stat(language.c_str(), &languageStatus), 0);
    EXPECT_EQ(languageStatus.st_mode & 07777, 0644u);
    EXPECT_FALSE(fs::exists(language.string() + "-wal"));

    // The incompatible products, after what the program sent, in the file's order, without the excluded name.
    std::vector<Kernel::Incompatible> products(1);
    products[0].Vendor = L"sent";
    Client<Kernel::IRpcIncompatibles>().GetIncompatibles(products);
    std::vector<std::wstring> names;
    for (const Kernel::Incompatible& product : products) names.push_back(product.Vendor);
    EXPECT_THAT(names, ElementsAre(L"sent", L"Zeta Made-up Shield", L"mcafee", L"Alpha Made-up Scanner"));
    ASSERT_GE(products.size(), 2u);
    EXPECT_EQ(products[1].Product, L"12");
    EXPECT_EQ(products[1].Code, 3);

    // The reset: its three stages in order, and an ignore-list entry gone afterwards.
    auto ignoreList = Client<Kernel::IRpcIgnoreList>();
    ignoreList.AddExcludePaths({StringHelper::ToWide(folder_.Path().string())});
    ASSERT_TRUE(WaitUntil([&] { return ignoreList.ExcludePathsCount() == 1; }));
    Received resetStages;
    RCF::ScriptedServant<Kernel::IRpcResetSignal> resetReceiver;
    resetReceiver.on<Kernel::IRpcResetSignal::Method::ResetStarted>([&] { resetStages.Add("ResetStarted"); });
    resetReceiver.on<Kernel::IRpcResetSignal::Method::Resetting>([&] { resetStages.Add("Resetting"); });
    resetReceiver.on<Kernel::IRpcResetSignal::Method::ResetFinished>([&] { resetStages.Add("ResetFinished"); });
    RCF::RcfServer resetCallbacks{RCF::Win32NamedPipeEndpoint()};
    resetCallbacks.bind<Kernel::IRpcResetSignal>(resetReceiver);
    resetCallbacks.start();
    auto reset = Client<Kernel::IRpcReset>();
    RCF::createCallbackConnection(reset, resetCallbacks);
    reset.Reset();
    ASSERT_TRUE(resetStages.WaitFor("ResetFinished"));
    EXPECT_THAT(resetStages.Lines(), ElementsAre("ResetStarted", "Resetting", "ResetFinished"));
    EXPECT_EQ(ignoreList.ExcludePathsCount(), 0u);

    // Gaming mode switched on, announced.
    Received gaming;
    RCF::ScriptedServant<Kernel::IRpcGamingModeSignal> gamingReceiver;
    gamingReceiver.on<Kernel::IRpcGamingModeSignal::Method::Enabled>(
        [&](bool enabled) { gaming.Add("Enabled " + std::to_string(enabled)); });
    RCF::RcfServer gamingCallbacks{RCF::Win32NamedPipeEndpoint()};
    gamingCallbacks.bind<Kernel::IRpcGamingModeSignal>(gamingReceiver);
    gamingCallbacks.start();
    auto gamingMode = Client<Kernel::IRpcGamingMode>();
    RCF::createCallbackConnection(gamingMode, gamingCallbacks);
    EXPECT_TRUE(gamingMode.Initialized());
    gamingMode.Enable(true);
    ASSERT_TRUE(gaming.WaitFor("Enabled 1"));
    EXPECT_TRUE(gamingMode.Enabled());

    // Another user may not stop the service, with or without the PIN.
    if (NobodyMayRun(TestClient)) {
        for (const char* method : {"StopServiceWithoutPin", "StopService"}) {
            SCOPED_TRACE(method);
            EXPECT_EQ(CallAsNobody(method), 13);
            EXPECT_TRUE(WaitUntil([&] {
                return Logged(L"Refused IRpcApplication::" + StringHelper::ToWide(method) + L" from process",
                              Logger::LevelWarning) == 1;
            }));
        }
        EXPECT_TRUE(ServiceAnswers());
        EXPECT_EQ(Logged(L"requesting service stop", Logger::LevelInfo), 0u);
    }

    // The service's own user stops it: both programs are told, and the service ends with its stopped report.
    application.StopService();
    ASSERT_TRUE(own.WaitFor("Close"));
    ASSERT_TRUE(other.received.WaitFor("Close"));
    EXPECT_TRUE(WaitUntil([] { return SocketCount() == 0; }));
    EXPECT_TRUE(WaitUntil([] { return Logged(L"requesting service stop", Logger::LevelInfo) == 1; }));
    service.reset();

    // Gaming mode survived the restart.
    service.emplace(installRoot_ / InstallFolderName);
    ASSERT_TRUE(service->Started());
    ASSERT_TRUE(WaitUntil(ServiceAnswers));
    EXPECT_TRUE(Client<Kernel::IRpcGamingMode>().Enabled());
}

// With nobody's group named as the administrators' group, nobody still may not stop the service without the PIN,
// but may ask for the stop that goes through it.
TEST_F(ApplicationIntegration, AnAdministratorWhoIsNotTheServicesUserStopsOnlyThroughThePinLock) {
    if (!NobodyMayRun(TestClient)) GTEST_SKIP() << "needs root and a user nobody who can run the test client";
    const struct group* group = ::getgrgid(::getpwnam("nobody")->pw_gid);
    ASSERT_NE(group, nullptr);
    const CorvaneTestSupport::ScopedEnvironment administrators("CORVANE_ADMINISTRATOR_GROUP", group->gr_name);
    RunningService service(installRoot_ / InstallFolderName);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(WaitUntil(ServiceAnswers));

    EXPECT_EQ(CallAsNobody("StopServiceWithoutPin"), 13);
    EXPECT_TRUE(ServiceAnswers());
    EXPECT_EQ(CallAsNobody("StopService"), 0);
    EXPECT_TRUE(WaitUntil([] { return SocketCount() == 0; }));
    EXPECT_TRUE(WaitUntil([] { return Logged(L"requesting service stop", Logger::LevelInfo) == 1; }));
    EXPECT_EQ(Logged(L"Refused IRpcApplication::StopServiceWithoutPin", Logger::LevelWarning), 1u);
}

// The PIN lock of the real service with two programs of two users: root sets the PIN up, `nobody` can neither
// change the lock directly nor have its guarded change confirmed by root's entry; a change of another interface and
// a reset wait for root's own PIN; the PIN is nowhere to be read.
TEST_F(ApplicationIntegration, ThePinLockBelongsToWhoEnteredThePin) {
    if (!NobodyMayRun(TestClient)) GTEST_SKIP() << "needs root and a user nobody who can run the test client";
    // Long enough that no number of a log line or a database page holds it by chance.
    const std::wstring Pin = L"9753186420";
    RunningService service(installRoot_ / InstallFolderName);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(WaitUntil(ServiceAnswers));

    Received own;
    std::atomic<int> requests{0};
    RCF::ScriptedServant<Kernel::IRpcPinCodeSignal> receiver;
    receiver.on<Kernel::IRpcPinCodeSignal::Method::PinCodeRequested>(
        [&] { own.Add("PinCodeRequested " + std::to_string(++requests)); });
    receiver.on<Kernel::IRpcPinCodeSignal::Method::PinCodeEnterCanceled>(
        [&] { own.Add("PinCodeEnterCanceled " + std::to_string(requests.load())); });
    receiver.on<Kernel::IRpcPinCodeSignal::Method::PinCodeConfirmed>(
        [&](bool ok) { own.Add("PinCodeConfirmed " + std::to_string(ok)); });
    receiver.on<Kernel::IRpcPinCodeSignal::Method::Enabled>([&](bool on) { own.Add("Enabled " + std::to_string(on)); });
    receiver.on<Kernel::IRpcPinCodeSignal::Method::SecurityPinChanged>(
        [&](const std::wstring& pin) { own.Add("SecurityPinChanged " + StringHelper::ToNarrow(pin)); });
    RCF::RcfServer callbackServer{RCF::Win32NamedPipeEndpoint()};
    callbackServer.bind<Kernel::IRpcPinCodeSignal>(receiver);
    callbackServer.start();
    auto pin = Client<Kernel::IRpcPinCode>();
    RCF::createCallbackConnection(pin, callbackServer);
    pin.Identify(static_cast<std::uint32_t>(::getpid()), L"/opt/corvane/CorvaneDesktop");

    // The first set-up.
    pin.SetPinWithoutPinRequest(Pin);
    ASSERT_TRUE(own.WaitFor("SecurityPinChanged "));
    pin.ForcePinCode(Pin);
    pin.EnableWithoutPinRequest(true);
    ASSERT_TRUE(own.WaitFor("Enabled 1"));
    EXPECT_EQ(pin.CurrentPinCode(), L"");

    // Nobody changes nothing directly, and root's PIN does not confirm nobody's guarded change.
    EXPECT_EQ(CallAsNobody("Pin.SetPinWithoutPinRequest", "1111"), 13);
    EXPECT_EQ(CallAsNobody("Pin.EnableWithoutPinRequest", "0"), 13);
    EXPECT_EQ(CallAsNobody("Pin.RetrievalEmailWithoutPinRequest", "x@example.net"), 13);
    EXPECT_TRUE(pin.Enabled());
    EXPECT_EQ(pin.RetrievalEmail(), L"");
    // Switching the lock off is an administrator's; switching it on again is a change of the lock's own that waits
    // for the requester's own PIN.
    EXPECT_EQ(CallAsNobody("Pin.Enable", "0"), 13);
    EXPECT_EQ(CallAsNobody("Pin.Enable", "1"), 0);
    ASSERT_TRUE(own.WaitFor("PinCodeRequested 1"));
    pin.EnterPinCode(Pin);
    ASSERT_TRUE(own.WaitFor("PinCodeConfirmed 0"));
    EXPECT_TRUE(pin.Enabled());
    pin.Cancel();
    ASSERT_TRUE(own.WaitFor("PinCodeEnterCanceled 1"));

    // Root's change of another interface waits for root's PIN.
    pin.ResetEnteredPin();
    auto ignoreList = Client<Kernel::IRpcIgnoreList>();
    ignoreList.AddExcludeExtensions({L"pinlocked"});
    ASSERT_TRUE(own.WaitFor("PinCodeRequested 2"));
    EXPECT_EQ(ignoreList.ExcludeExtensionsCount(), 0u);
    // Another user's Cancel and Reject end that user's own waiting changes (none), never root's: root's change
    // still applies once root's PIN is entered.
    EXPECT_EQ(CallAsNobody("Pin.Cancel"), 0);
    EXPECT_EQ(CallAsNobody("Pin.Reject"), 0);
    pin.EnterPinCode(Pin);
    EXPECT_TRUE(WaitUntil([&] { return ignoreList.ExcludeExtensionsCount() == 1u; }));
    const std::vector<std::string> heard = own.Lines();
    EXPECT_EQ(std::find(heard.begin(), heard.end(), "PinCodeEnterCanceled 2"), heard.end());

    // With the lock off a reset still needs the PIN: it clears it.
    pin.EnableWithoutPinRequest(false);
    ASSERT_TRUE(own.WaitFor("Enabled 0"));
    pin.ResetEnteredPin();
    Client<Kernel::IRpcReset>().Reset();
    ASSERT_TRUE(own.WaitFor("PinCodeRequested 3"));
    pin.Cancel();
    ASSERT_TRUE(own.WaitFor("PinCodeEnterCanceled 3"));
    EXPECT_TRUE(pin.PinCodeExists());

    const fs::path data = fs::path(std::getenv("CORVANE_COMMON_APPDATA")) / "Tallomir" / "Corvane 11";
    std::string utf16;
    for (const wchar_t c : Pin) utf16 += std::string{static_cast<char>(c), '\0'};
    for (fs::recursive_directory_iterator entry(data), end; entry != end; ++entry) {
        if (!fs::is_regular_file(entry->symlink_status())) continue;
        const std::string bytes = CorvaneTestSupport::ReadFile(entry->path());
        EXPECT_EQ(bytes.find(StringHelper::ToNarrow(Pin)), std::string::npos) << entry->path();
        EXPECT_EQ(bytes.find(utf16), std::string::npos) << entry->path();
    }
    for (const LogEntry& entry : ServiceLog()) EXPECT_EQ(entry.message.find(Pin), std::wstring::npos);
}

// The service tells each program whether its user is an administrator (the desktop offers the lock's set-up only
// then). The PIN stays the administrator's: a user who is none, having entered the PIN, gets 13 changing or removing
// it or changing the recovery address, directly or behind the lock, and root's PIN and address are as they were.
TEST_F(ApplicationIntegration, EachUserIsToldWhetherAnAdministratorAndOnlyAnAdministratorChangesThePin) {
    if (!NobodyMayRun(TestClient)) GTEST_SKIP() << "needs root and a user nobody who can run the test client";
    RunningService service(installRoot_ / InstallFolderName);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(WaitUntil(ServiceAnswers));
    EXPECT_TRUE(Client<Kernel::IRpcApplication>().CallerIsAdministrator());
    std::string answer;
    EXPECT_EQ(RunProgramAsNobody({TestClient, "call", "CallerIsAdministrator"}, &answer), 0);
    EXPECT_EQ(answer, "0\n");

    auto pin = Client<Kernel::IRpcPinCode>();
    pin.SetPinWithoutPinRequest(L"1357");
    pin.ForcePinCode(L"1357");
    pin.RetrievalEmailWithoutPinRequest(L"owner@example.test");
    pin.EnableWithoutPinRequest(true);
    EXPECT_EQ(CallAsNobody("Pin.SetPinWithoutPinRequest", "2468"), 13) << "not confirmed";
    EXPECT_EQ(CallAsNobody("Pin.EnterPinCode", "1357"), 0);
    for (const auto& [method, value] : std::vector<std::pair<const char*, const char*>>{
             {"Pin.CurrentPinCode", "2468"},
             {"Pin.CurrentPinCode", ""},
             {"Pin.SetPinWithoutPinRequest", "2468"},
             {"Pin.RetrievalEmailWithoutPinRequest", "mine@example.test"}}) {
        SCOPED_TRACE(std::string(method) + " " + value);
        EXPECT_EQ(CallAsNobody(method, value), 13) << "known or not, the PIN is an administrator's";
    }
    pin.ResetEnteredPin();
    pin.ForcePinCode(L"2468");
    EXPECT_FALSE(pin.PinCodeConfirmed()) << "the PIN nobody chose was not stored";
    pin.ForcePinCode(L"1357");
    EXPECT_TRUE(pin.PinCodeConfirmed()) << "root's PIN still works";
    EXPECT_TRUE(pin.PinCodeExists());
    EXPECT_EQ(pin.RetrievalEmail(), L"owner@example.test");
    pin.EnableWithoutPinRequest(false);
    pin.SetPinWithoutPinRequest(L"");
}

// An installation without a PIN and without exclusions, whatever the tests before left: root removes the stores.
void ForgetLockAndExclusions() {
    const fs::path options = fs::path(std::getenv("CORVANE_COMMON_APPDATA")) / "Tallomir" / "Corvane 11" / "Options";
    for (const char* store : {"PinCode.db", "IgnoreList.db"})
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(options / (std::string(store) + suffix));
}

// Switching the PIN lock off lowers every protection it guards: a user who is no administrator is refused it even
// with the PIN confirmed, directly or queued, and nothing changes; the same user in the administrators' group
// switches it off.
TEST_F(ApplicationIntegration, OnlyAnAdministratorSwitchesThePinLockOffWhoeverKnowsThePin) {
    if (!NobodyMayRun(TestClient)) GTEST_SKIP() << "needs root and a user nobody who can run the test client";
    const struct group* group = ::getgrgid(::getpwnam("nobody")->pw_gid);
    if (!group) GTEST_SKIP() << "user nobody's group has no name";
    ForgetLockAndExclusions();
    std::optional<RunningService> service(std::in_place, installRoot_ / InstallFolderName);
    ASSERT_TRUE(service->Started());
    ASSERT_TRUE(WaitUntil(ServiceAnswers));
    auto pin = Client<Kernel::IRpcPinCode>();
    pin.SetPinWithoutPinRequest(L"1357");
    pin.ForcePinCode(L"1357");
    pin.EnableWithoutPinRequest(true);
    ASSERT_TRUE(WaitUntil([&] { return pin.Enabled(); }));

    EXPECT_EQ(CallAsNobody("Pin.EnterPinCode", "1357"), 0);
    EXPECT_EQ(CallAsNobody("Pin.EnableWithoutPinRequest", "0"), 13);
    EXPECT_EQ(CallAsNobody("Pin.Enable", "0"), 13);
    EXPECT_EQ(Logged(L"Refused IRpcPinCode::EnableWithoutPinRequest", Logger::LevelWarning), 1u);
    EXPECT_EQ(Logged(L"Refused IRpcPinCode::Enable from process", Logger::LevelWarning), 1u);
    EXPECT_TRUE(pin.Enabled());

    service.reset();
    const CorvaneTestSupport::ScopedEnvironment administrators("CORVANE_ADMINISTRATOR_GROUP",
                                                               std::string(group->gr_name));
    service.emplace(installRoot_ / InstallFolderName);
    ASSERT_TRUE(service->Started());
    ASSERT_TRUE(WaitUntil(ServiceAnswers));
    auto again = Client<Kernel::IRpcPinCode>();
    ASSERT_TRUE(again.Enabled());
    EXPECT_EQ(CallAsNobody("Pin.EnterPinCode", "1357"), 0);
    EXPECT_EQ(CallAsNobody("Pin.EnableWithoutPinRequest", "0"), 0);
    EXPECT_TRUE(WaitUntil([&] { return !again.Enabled(); }));
    again.ForcePinCode(L"1357");
    again.SetPinWithoutPinRequest(L"");
}

// What brings a page, a dialog or a window forward reaches only the programs of the user who asked: nobody's requests
// show on nobody's programs and never on root's, and root's never on nobody's.
TEST_F(ApplicationIntegration, ShowAndRestoreRequestsReachOnlyTheCallersOwnPrograms) {
    if (!NobodyMayRun(TestClient)) GTEST_SKIP() << "needs root and a user nobody who can run the test client";
    std::optional<RunningService> service(std::in_place, installRoot_ / InstallFolderName);
    ASSERT_TRUE(service->Started());
    ASSERT_TRUE(WaitUntil(ServiceAnswers));

    OwnProgram program;
    Received& own = program.received;
    Kernel::RcfClient<Kernel::IRpcApplication>& application = program.client;
    NobodyProgram nobody(TestClient, {"listen"});
    ASSERT_TRUE(nobody.received.WaitFor("ready"));
    // Both listeners recorded before the first request: the service records a callback connection after its answer.
    ASSERT_TRUE(WaitForCallbackRecorded<Kernel::IRpcApplication>());
    ASSERT_TRUE(WaitForCallbackRecorded<Kernel::IRpcApplication>(nobody.Pid()));

    EXPECT_EQ(CallAsNobody("ShowPage", "2"), 0);
    EXPECT_EQ(CallAsNobody("ShowLightbox", "1"), 0);
    EXPECT_EQ(CallAsNobody("Restore", "nobody-key"), 0);
    application.ShowPage(Kernel::Page::Home);
    application.ShowLightbox(static_cast<Kernel::Lightbox::Enum>(0), true);
    application.Restore(L"root-key");
    // Each user's last request: a callback of the other's sent before it would have come first.
    EXPECT_EQ(CallAsNobody("ShowPage", "1"), 0);
    application.ShowPage(Kernel::Page::RealTimeProtectionHistory);
    ASSERT_TRUE(nobody.received.WaitFor("ShowPageRequest 1"));
    ASSERT_TRUE(own.WaitFor("ShowPageRequest 2"));
    const std::vector<std::string> nobodys = nobody.received.Lines();
    EXPECT_EQ(std::vector<std::string>(nobodys.begin() + 1, nobodys.end()),
              (std::vector<std::string>{"ShowPageRequest 2", "ShowLightboxRequest 1 1", "Restore nobody-key",
                                        "ShowPageRequest 1"}));
    EXPECT_EQ(own.Lines(), (std::vector<std::string>{"ShowPageRequest 0", "ShowLightboxRequest 0 1", "Restore root-key",
                                                     "ShowPageRequest 2"}));
    // The service's Close ends nobody's listener.
    service.reset();
}

// With no PIN set, setting the lock up and resetting everything are an administrator's: another user's first PIN,
// PIN change, retrieval address and reset are refused and change nothing, while root's work.
TEST_F(ApplicationIntegration, OnlyAnAdministratorSetsTheLockUpOrResetsEverything) {
    if (!NobodyMayRun(TestClient)) GTEST_SKIP() << "needs root and a user nobody who can run the test client";
    ForgetLockAndExclusions();
    RunningService service(installRoot_ / InstallFolderName);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(WaitUntil(ServiceAnswers));
    auto ignoreList = Client<Kernel::IRpcIgnoreList>();
    ignoreList.AddExcludePaths({StringHelper::ToWide(folder_.Path().string())});
    ASSERT_TRUE(WaitUntil([&] { return ignoreList.ExcludePathsCount() == 1; }));
    auto pin = Client<Kernel::IRpcPinCode>();

    struct Case {
        const char* method;
        const char* value;
        const wchar_t* refusal;
    };
    for (const Case& c : {Case{"Pin.SetPinWithoutPinRequest", "1111", L"Refused IRpcPinCode::SetPinWithoutPinRequest"},
                          Case{"Pin.CurrentPinCode", "2222", L"Refused IRpcPinCode::CurrentPinCode"},
                          Case{"Pin.RetrievalEmailWithoutPinRequest", "x@example.net",
                               L"Refused IRpcPinCode::RetrievalEmailWithoutPinRequest"},
                          Case{"Reset", nullptr, L"Refused IRpcReset::Reset"}}) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(CallAsNobody(c.method, c.value), 13);
        EXPECT_TRUE(WaitUntil([&] { return Logged(c.refusal, Logger::LevelWarning) == 1; }));
    }
    EXPECT_FALSE(pin.PinCodeExists());
    EXPECT_EQ(pin.RetrievalEmail(), L"");
    // Refused before anything was queued: nothing was reset. A change of root's queued after them has run, so a
    // reset queued before it would have too.
    Client<Kernel::IRpcApplication>().SetLocale(9);
    const fs::path language =
        fs::path(std::getenv("CORVANE_COMMON_APPDATA")) / "Tallomir" / "Corvane 11" / "Options" / "Language.db";
    ASSERT_TRUE(WaitUntil([&] {
        std::int64_t locale = 0;
        try {
            sqlitepp::session session(language.string(), sqlitepp::open_flags::read_only);
            sqlitepp::statement select(session);
            select << "select locale_id from options", sqlitepp::into(locale);
            select.exec();
        } catch (const std::exception&) {
        }
        return locale == 9;
    }));
    EXPECT_EQ(ignoreList.ExcludePathsCount(), 1u);

    // Root sets the first PIN up; root's reset, with root's PIN, clears it and the exclusion.
    pin.SetPinWithoutPinRequest(L"8642");
    ASSERT_TRUE(WaitUntil([&] { return pin.PinCodeExists(); }));
    pin.ForcePinCode(L"8642");
    Client<Kernel::IRpcReset>().Reset();
    EXPECT_TRUE(WaitUntil([&] { return !pin.PinCodeExists() && ignoreList.ExcludePathsCount() == 0; }));
}

// The answered, busy and otherwise failed counts of a flood's line ("flood <answered> <busy> <other>").
std::vector<int> FloodCounts(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    std::vector<int> counts(3, -1);
    in >> word >> counts[0] >> counts[1] >> counts[2];
    return counts;
}

// A user's programs that stop reading their callbacks. Made before the service starts, it has the service run
// without a send time-out, so only the bound of a program's queue (300 frames) can free a send that waits for one.
// Stall then starts a hundred programs of `user` (nobody unless named) on the application interface, each stuck at
// its first callback, and has nobody ask for 400 language changes, each one a callback to all of them: enough that
// each program's connection is full and callbacks wait in its queue, too few to fill the queue. False when that
// could not be done.
class StuckCallbacks {
  public:
    explicit StuckCallbacks(const char* user = "nobody") : user_(user) {}

    bool Stall() {
        stalled_.emplace(TestClient, std::vector<std::string>{"stall", "100"}, user_);
        if (!stalled_->received.WaitFor("stalled")) return false;
        NobodyProgram flood(TestClient, {"flood", "400", "patient"});
        const std::vector<int> counts = FloodCounts(flood.received.WaitForStart("flood "));
        EXPECT_EQ(counts[0], 400);
        EXPECT_EQ(counts[2], 0);
        return counts[0] == 400;
    }

  private:
    const char* const user_;
    const CorvaneTestSupport::ScopedEnvironment sendTimeout_{"CORVANE_CALLBACK_SEND_TIMEOUT_MS", "0"};
    const CorvaneTestSupport::ScopedEnvironment queueFrames_{"CORVANE_CALLBACK_QUEUE_FRAMES", "300"};
    std::optional<NobodyProgram> stalled_;
};

// A hundred programs of a user's (daemon's) that stop reading their callbacks, while `nobody` floods language changes,
// hold none of root's calls and lose none of root's changes. The service waits without limit for a program that reads
// nothing (no send time-out), so only the bound of each program's queue can end what a send that waited for it
// would wait for: root's calls are answered and root's changes done while all hundred still stand stuck, with
// callbacks waiting for them; more of nobody's changes then overflow their queues and drop them, one line each on
// behalf of the program's user (daemon's, which nobody's flood of lines of its own does not spend). Once the PIN lock
// holds nobody's changes, nobody's room is full and its next change is refused as busy, while root's change is
// queued and done.
TEST_F(ApplicationIntegration, OneUsersStuckCallbacksAndFloodNeitherHoldNorLoseAnAdministratorsChanges) {
    if (!NobodyMayRun(TestClient) || !UserMayRun("daemon", TestClient))
        GTEST_SKIP() << "needs root and users nobody and daemon who can run the test client";
    StuckCallbacks stuck("daemon");
    ForgetLockAndExclusions();
    RunningService service(installRoot_ / InstallFolderName);
    ASSERT_TRUE(service.Started());
    ASSERT_TRUE(WaitUntil(ServiceAnswers));

    Received own;
    RCF::ScriptedServant<Kernel::IRpcApplicationSignal> receiver;
    receiver.on<Kernel::IRpcApplicationSignal::Method::RequestLocaleChange>(
        [&](std::uint64_t locale) { own.Add("RequestLocaleChange " + std::to_string(locale)); });
    RCF::RcfServer callbackServer{RCF::Win32NamedPipeEndpoint()};
    callbackServer.bind<Kernel::IRpcApplicationSignal>(receiver);
    callbackServer.start();
    auto application = Client<Kernel::IRpcApplication>();
    RCF::createCallbackConnection(application, callbackServer);
    const std::wstring dropped = L"dropped the callback connection of process";

    // Each change of nobody's that ran reached root's program, the last one last.
    ASSERT_TRUE(stuck.Stall());
    EXPECT_EQ(Logged(dropped, Logger::LevelWarning), 0u);

    // Root's change runs after every change of nobody's queued before it, and root's program hears of it.
    application.SetLocale(7);
    ASSERT_TRUE(own.WaitFor("RequestLocaleChange 7"));
    auto ignoreList = Client<Kernel::IRpcIgnoreList>();
    ignoreList.AddExcludeExtensions({L"flooded"});
    EXPECT_TRUE(WaitUntil([&] { return ignoreList.ExcludeExtensionsCount() == 1u; }));
    EXPECT_EQ(Logged(dropped, Logger::LevelWarning), 0u) << "root's calls came after a stuck program was dropped";

    // More changes overflow the stuck programs' queues: each is dropped once, naming its user.
    {
        NobodyProgram flood(TestClient, {"flood", "400", "patient"});
        EXPECT_EQ(FloodCounts(flood.received.WaitForStart("flood "))[0], 400);
    }
    ASSERT_TRUE(WaitUntil([&] { return Logged(dropped, Logger::LevelWarning) == 100u; }));
    const std::wstring daemon = L" of user " + std::to_wstring(::getpwnam("daemon")->pw_uid) + L": ";
    for (const LogEntry& entry : ServiceLog()) {
        if (entry.message.find(dropped) != std::wstring::npos) {
            EXPECT_NE(entry.message.find(daemon), std::wstring::npos) << StringHelper::ToNarrow(entry.message);
        }
    }
    application.SetLocale(8);
    ASSERT_TRUE(own.WaitFor("RequestLocaleChange 8"));

    // The PIN lock holds nobody's changes: the hundred it has room for wait, the rest are refused as busy.
    auto pin = Client<Kernel::IRpcPinCode>();
    pin.SetPinWithoutPinRequest(L"8642");
    pin.ForcePinCode(L"8642");
    pin.EnableWithoutPinRequest(true);
    ASSERT_TRUE(WaitUntil([&] { return pin.Enabled(); }));
    pin.ResetEnteredPin();
    {
        NobodyProgram flood(TestClient, {"flood", "150"});
        EXPECT_EQ(FloodCounts(flood.received.WaitForStart("flood ")), (std::vector<int>{100, 50, 0}));
    }
    ignoreList.AddExcludeExtensions({L"locked"});
    pin.EnterPinCode(L"8642");
    EXPECT_TRUE(WaitUntil([&] { return ignoreList.ExcludeExtensionsCount() == 2u; }));
    pin.Cancel();
}

// 0 when the call was answered ok, else the error the service answered it with.
int Answer(const std::function<void()>& call) {
    try {
        call();
        return 0;
    } catch (const RCF::RemoteException& e) {
        return e.getErrorId();
    }
}

// The last rule of the input chain of the firewall's table in this network namespace; empty while there is no table.
std::string LastInputRule() {
    std::string listing;
    if (CorvaneTestSupport::RunProgram({"nft", "list", "chain", "inet", "corvane_firewall", "input"}, 0, &listing) != 0)
        return {};
    std::istringstream lines(listing);
    std::string last;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        line.erase(0, first);
        if (line == "}" || line.rfind("table ", 0) == 0 || line.rfind("chain ", 0) == 0 || line.rfind("type ", 0) == 0)
            continue;
        last = line;
    }
    return last;
}

// The same stuck programs and flood of `nobody`, against protection at work: real-time protection watching a file
// system of the test's own and the firewall in a network namespace of the test's own. Root's switch-on and deny
// default, asked for while nobody's flood runs, are answered ok and take effect (the test file written while
// protection was off is refused, the table's input chain ends in the deny default), or are refused with a reason;
// never answered ok and lost. Both take effect while every stuck program still stands, none dropped.
TEST(ApplicationIntegrationAtWork, OneUsersStuckCallbacksAndFloodLoseNoneOfAnAdministratorsProtection) {
    if (!NobodyMayRun(TestClient)) GTEST_SKIP() << "needs root and a user nobody who can run the test client";
    InPrivateMount(
        [](const fs::path& watched) {
            StuckCallbacks stuck;
            WatchedService service(watched, "not used", false);
            ASSERT_TRUE(service.Start());
            const RCF::RcfInitDeinit framework;
            auto realTime = Client<Kernel::IRpcRealTimeProtection>();
            auto firewall = Client<Kernel::IRpcNetworkProtection>();
            ASSERT_TRUE(WaitUntil([&] { return firewall.Initialized(); }));
            ASSERT_TRUE(WaitUntil([] { return !LastInputRule().empty(); })) << "no firewall table";
            ASSERT_EQ(firewall.DefaultAction(), CorvaneNetworkProtection::Action::Allow);
            ASSERT_NE(LastInputRule(), "jump deny_inbound");

            // Protection off before nobody comes: a test file written now opens.
            realTime.Enable(false);
            ASSERT_TRUE(WaitUntil([&] { return !realTime.Enabled(); }));
            const fs::path planted = watched / "written-while-off" / "eicar.com";
            CorvaneTestSupport::WriteFile(planted, service.Eicar());
            ASSERT_EQ(OpenError(planted), 0);

            // Root asks while nobody's next changes come.
            ASSERT_TRUE(stuck.Stall());
            NobodyProgram flood(TestClient, {"flood", "100", "patient"});
            const int enabled = Answer([&] { realTime.Enable(true); });
            const int denied = Answer([&] { firewall.DefaultAction(CorvaneNetworkProtection::Action::Deny); });

            if (enabled == 0) {
                EXPECT_TRUE(Refused(planted)) << "real-time protection answered ok and stayed off";
                EXPECT_TRUE(realTime.Enabled());
            } else {
                EXPECT_EQ(enabled, RCF::RcfError_Busy);
            }
            if (denied == 0) {
                EXPECT_TRUE(WaitUntil([] { return LastInputRule() == "jump deny_inbound"; }))
                    << "the firewall answered ok and kept its allow default: " << LastInputRule();
                EXPECT_EQ(firewall.DefaultAction(), CorvaneNetworkProtection::Action::Deny);
            } else {
                EXPECT_EQ(denied, RCF::RcfError_Busy);
            }
            EXPECT_EQ(Logged(L"dropped the callback connection of process", Logger::LevelWarning), 0u)
                << "root's changes came after a stuck program was dropped";
            const std::vector<int> counts = FloodCounts(flood.received.WaitForStart("flood "));
            EXPECT_EQ(counts[0], 100);
            EXPECT_EQ(counts[2], 0);
            EXPECT_EQ(Logged(L"Couldn't push action. Uid = 0", Logger::LevelError), 0u);
        },
        true);
}

}  // namespace
}  // namespace IntegrationTests
