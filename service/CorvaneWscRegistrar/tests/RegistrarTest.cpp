#include "CorvaneServiceKernel/IRpcDefinitionsUpdater.h"
#include "CorvaneServiceKernel/IRpcNetworkProtection.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtection.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"

#include "CorvaneTestSupport/TemporaryFolder.h"

#include "RCF/Exception.h"
#include "RCF/RcfServer.h"
#include "RCF/ScriptedServant.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>
#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using namespace ServiceProgramsTestSupport;
using CorvaneTestSupport::TemporaryFolder;

const std::wstring Registrar = L"CorvaneWscRegistrar";

std::string CommandLineText(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) text += (text.empty() ? "" : " ") + argument;
    return text;
}

// An install folder with the registrar and, under the security-center library's name, a library that records
// what it is asked.
class RegistrarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::copy_file(CORVANE_REGISTRAR, install_.Path() / "CorvaneWscRegistrar");
        fs::copy_file(CORVANE_FAKE_SENTRIVO_LIBRARY, install_.Path() / "libSentrivo.so");
    }

    // Runs the registrar; its exit code. Its log lines are in log_, the library's journal in journal_.
    int Run(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {}) {
        fs::remove(JournalPath());
        std::vector<std::string> all = {"CORVANE_FAKE_SENTRIVO_JOURNAL=" + JournalPath().string()};
        all.insert(all.end(), environment.begin(), environment.end());
        pid_t pid = 0;
        const int code = RunProgram(install_.Path() / "CorvaneWscRegistrar", arguments, all, &pid);
        log_ = ReadProgramLog("CorvaneWscRegistrar", pid);
        journal_.clear();
        std::ifstream file(JournalPath().string());
        for (std::string line; std::getline(file, line);) journal_.push_back(line);
        return code;
    }

    // The log's messages after the "Command line: " line.
    std::vector<std::wstring> Steps() const {
        std::vector<std::wstring> messages = Messages(log_);
        EXPECT_FALSE(messages.empty());
        if (!messages.empty()) {
            EXPECT_EQ(messages.front().rfind(L"Command line: ", 0), 0u);
            messages.erase(messages.begin());
        }
        return messages;
    }

    // What the registrar tells the library to make one director.
    std::vector<std::string> DirectorSetUp() const {
        return {"GetParameters",
                "Logger",
                "ProgramPath " + (install_.Path() / "CorvaneWscRegistrar").string(),
                "FirewallParameters",
                "DisplayName Corvane Firewall",
                "AntispywareParameters",
                "DisplayName Corvane Antivirus",
                "AntivirusParameters",
                "DisplayName Corvane Antivirus",
                "GetDirector"};
    }

    // Serves the three interfaces the registrar calls, as the running service would, recording every call in
    // the order it arrived.
    void RunService() {
        using namespace CorvaneServiceKernel;
        realTimeProtection_.on<CorvaneServiceKernel::IRpcRealTimeProtection::Method::Enable>(
            [this](bool on) { Record(std::string("RealTimeProtection Enable ") + (on ? "true" : "false")); });
        networkProtection_.on<CorvaneServiceKernel::IRpcNetworkProtection::Method::Enable>(
            [this](bool on) { Record(std::string("NetworkProtection Enable ") + (on ? "true" : "false")); });
        definitionsUpdater_.on<CorvaneServiceKernel::IRpcDefinitionsUpdater::Method::Start>(
            [this] { Record("DefinitionsUpdater Start"); });
        // Both modules run behind their interfaces.
        realTimeProtection_.reply<CorvaneServiceKernel::IRpcRealTimeProtection::Method::Initialized>(true);
        networkProtection_.reply<CorvaneServiceKernel::IRpcNetworkProtection::Method::Initialized>(true);
        servers_.push_back(
            std::make_unique<RCF::RcfServer>(RCF::Win32NamedPipeEndpoint(PipeName<IRpcRealTimeProtection>())));
        servers_.back()->bind<IRpcRealTimeProtection>(realTimeProtection_);
        servers_.push_back(
            std::make_unique<RCF::RcfServer>(RCF::Win32NamedPipeEndpoint(PipeName<IRpcNetworkProtection>())));
        servers_.back()->bind<IRpcNetworkProtection>(networkProtection_);
        servers_.push_back(
            std::make_unique<RCF::RcfServer>(RCF::Win32NamedPipeEndpoint(PipeName<IRpcDefinitionsUpdater>())));
        servers_.back()->bind<IRpcDefinitionsUpdater>(definitionsUpdater_);
        for (auto& server : servers_) server->start();
    }

    void Record(const std::string& call) {
        std::lock_guard<std::mutex> lock(callsMutex_);
        calls_.push_back(call);
    }

    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> lock(callsMutex_);
        std::vector<std::string> calls = calls_;
        calls_.clear();
        return calls;
    }

    fs::path JournalPath() const { return install_.Path() / "journal"; }

    TemporaryFolder install_;
    std::vector<LogEntry> log_;
    std::vector<std::string> journal_;
    std::mutex callsMutex_;
    std::vector<std::string> calls_;
    RCF::ScriptedServant<CorvaneServiceKernel::IRpcRealTimeProtection> realTimeProtection_;
    RCF::ScriptedServant<CorvaneServiceKernel::IRpcNetworkProtection> networkProtection_;
    RCF::ScriptedServant<CorvaneServiceKernel::IRpcDefinitionsUpdater> definitionsUpdater_;
    std::vector<std::unique_ptr<RCF::RcfServer>> servers_;

    void TearDown() override {
        for (auto& server : servers_) server->stop();
    }
};

TEST_F(RegistrarTest, RegistersAndUnregistersTheProductTheCommandLineNames) {
    const struct {
        std::vector<std::string> arguments;
        std::string action;  // what the library is asked after the director's set-up
        std::wstring step;   // between "before " and "after "
    } cases[] = {
        {{"--install"}, "RegisterAll", L"register all"},
        {{"--uninstall"}, "UnregisterAll", L"unregister all"},
        {{"--install", "--av"}, "Antivirus Register", L"register av"},
        {{"--install", "--as"}, "Antispyware Register", L"register as"},
        {{"--install", "--fw"}, "Firewall Register", L"register fw"},
        {{"--uninstall", "--av"}, "Antivirus Unregister", L"unregister av"},
        {{"--uninstall", "--as"}, "Antispyware Unregister", L"unregister as"},
        {{"--uninstall", "--fw"}, "Firewall Unregister", L"unregister fw"},
        // The first target wins: av, then as, then fw.
        {{"--install", "--fw", "--av"}, "Antivirus Register", L"register av"},
        {{"--install", "--fw", "--as"}, "Antispyware Register", L"register as"},
        {{"--uninstall", "--fw", "--as", "--av"}, "Antivirus Unregister", L"unregister av"},
        // Install comes before uninstall, and both before enable.
        {{"--uninstall", "--install", "--fw"}, "Firewall Register", L"register fw"},
        {{"--install", "--enable", "--av"}, "Antivirus Register", L"register av"},
        // Any case, a slash in place of the dashes, an unambiguous abbreviation.
        {{"--INSTALL", "--Av"}, "Antivirus Register", L"register av"},
        {{"/install", "/fw"}, "Firewall Register", L"register fw"},
        {{"/inst", "/FW"}, "Firewall Register", L"register fw"},
        {{"--uninst"}, "UnregisterAll", L"unregister all"},
        // Words that are no switches, paths among them, are ignored; a path is never read as switches.
        {{"/opt/corvane/x", "install", "--install"}, "RegisterAll", L"register all"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CommandLineText(c.arguments));
        EXPECT_EQ(Run(c.arguments), 0);
        std::vector<std::string> expected = DirectorSetUp();
        expected.push_back(c.action);
        // Every object the library made is released before it is unloaded.
        expected.push_back("unloaded alive=0");
        EXPECT_EQ(journal_, expected);
        EXPECT_EQ(Steps(), (std::vector<std::wstring>{L"before " + c.step, L"after " + c.step}));
        for (const LogEntry& entry : log_) EXPECT_EQ(entry.component, Registrar);
        ASSERT_GE(log_.size(), 2u);
        EXPECT_EQ(log_[0].function, "CorvaneWscRegistrar::CommandLine::CommandLine");
        EXPECT_EQ(log_[1].function, "wWinMain");
    }
}

TEST_F(RegistrarTest, RejectsACommandLineItCannotReadAndDoesNothing) {
    const std::vector<std::vector<std::string>> cases = {
        {"--install", "--install"},  // given twice
        {"--install=yes"},           // a value
        {"--a"},                     // fits "as" and "av"
        {"--register"},              // not a switch
        {"-install"},                // one dash: a one-letter option
        {"/install=yes", "--av"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(CommandLineText(arguments));
        EXPECT_EQ(Run(arguments), 1);
        const std::vector<std::wstring> steps = Steps();
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_EQ(log_.back().level, 4000u);
        EXPECT_EQ(log_.back().function, "wWinMain");
        EXPECT_TRUE(journal_.empty());
    }
}

TEST_F(RegistrarTest, WithoutACommandOnlyLogsItsCommandLine) {
    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{}, {"--av"}, {"--enable"}, {"--update", "--fw"}, {"install"}}) {
        SCOPED_TRACE(CommandLineText(arguments));
        EXPECT_EQ(Run(arguments), 0);
        EXPECT_TRUE(Steps().empty());
        EXPECT_TRUE(journal_.empty());
    }
    EXPECT_EQ(Messages(log_).front(),
              L"Command line: " + std::wstring((install_.Path() / "CorvaneWscRegistrar").wstring()) + L" install");
}

TEST_F(RegistrarTest, WithoutTheLibraryAnInstallStopsBeforeItsFirstStep) {
    fs::remove(install_.Path() / "libSentrivo.so");
    // A library of that name on the loader's search path is never used.
    TemporaryFolder elsewhere;
    fs::copy_file(CORVANE_FAKE_SENTRIVO_LIBRARY, elsewhere.Path() / "libSentrivo.so");
    EXPECT_EQ(Run({"--install", "--av"}, {"LD_LIBRARY_PATH=" + elsewhere.Path().string()}), 1);
    const std::vector<std::wstring> steps = Steps();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(log_.back().level, 4000u);
    EXPECT_NE(steps[0].find((install_.Path() / "libSentrivo.so").wstring()), std::wstring::npos);
    EXPECT_TRUE(journal_.empty());
}

TEST_F(RegistrarTest, SwitchesProtectionsOnInTheRunningService) {
    RunService();
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> calls;
        std::vector<std::wstring> steps;
    } cases[] = {
        {{"--enable", "--av"}, {"RealTimeProtection Enable true"}, {L"before enable ap", L"after enable ap"}},
        {{"--enable", "--as"}, {"RealTimeProtection Enable true"}, {L"before enable ap", L"after enable ap"}},
        {{"--enable", "--fw"}, {"NetworkProtection Enable true"}, {L"before enable fw", L"after enable fw"}},
        // Real-time protection wins over the firewall.
        {{"--enable", "--av", "--fw"}, {"RealTimeProtection Enable true"}, {L"before enable ap", L"after enable ap"}},
        {{"--enable", "--fw", "--as"}, {"RealTimeProtection Enable true"}, {L"before enable ap", L"after enable ap"}},
        {{"--update", "--av"}, {"DefinitionsUpdater Start"}, {L"before update av", L"after update av"}},
        {{"--enable", "--as", "--update"},
         {"RealTimeProtection Enable true", "DefinitionsUpdater Start"},
         {L"before enable ap", L"after enable ap", L"before update av", L"after update av"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CommandLineText(c.arguments));
        EXPECT_EQ(Run(c.arguments), 0);
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(Steps(), c.steps);
        EXPECT_TRUE(journal_.empty()) << "the security-center library has no part in a switch";
    }
    // Each switch came alone after its Initialized: the registrar neither identifies itself nor asks for callbacks.
    using RealTime = CorvaneServiceKernel::IRpcRealTimeProtection::Method;
    using Network = CorvaneServiceKernel::IRpcNetworkProtection::Method;
    for (const std::int32_t id : realTimeProtection_.calls())
        EXPECT_TRUE(id == RealTime::Initialized::id || id == RealTime::Enable::id) << id;
    for (const std::int32_t id : networkProtection_.calls())
        EXPECT_TRUE(id == Network::Initialized::id || id == Network::Enable::id) << id;
    for (const std::int32_t id : definitionsUpdater_.calls())
        EXPECT_EQ(id, CorvaneServiceKernel::IRpcDefinitionsUpdater::Method::Start::id);
}

TEST_F(RegistrarTest, ARemoteCallThatFailsIsLoggedBetweenItsSteps) {
    // No service runs.
    EXPECT_EQ(Run({"--enable", "--fw"}), 1);
    std::vector<std::wstring> steps = Steps();
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0], L"before enable fw");
    EXPECT_EQ(steps[1].rfind(L"RCF::Exception:", 0), 0u);
    EXPECT_EQ(steps[2], L"after enable fw");
    EXPECT_EQ(log_[2].level, 4000u);
    EXPECT_EQ(log_[2].function, "CorvaneWscRegistrar::EnableFv");

    // The update is still asked for after a failed switch.
    EXPECT_EQ(Run({"--enable", "--av", "--update"}), 1);
    steps = Steps();
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(log_[2].function, "CorvaneWscRegistrar::EnableAp");
    EXPECT_EQ(log_[5].function, "CorvaneWscRegistrar::UpdateAv");

    // A service that refuses the call answers with an error of its own.
    RunService();
    realTimeProtection_.fail<CorvaneServiceKernel::IRpcRealTimeProtection::Method::Enable>(RCF::RcfError_UserException,
                                                                                           "not now");
    EXPECT_EQ(Run({"--enable", "--av"}), 1);
    steps = Steps();
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[1].rfind(L"RCF::RemoteException:", 0), 0u);
    EXPECT_NE(steps[1].find(L"not now"), std::wstring::npos);
    EXPECT_EQ(realTimeProtection_.calls(),
              (std::vector<std::int32_t>{CorvaneServiceKernel::IRpcRealTimeProtection::Method::Initialized::id,
                                         CorvaneServiceKernel::IRpcRealTimeProtection::Method::Enable::id}));

    // Above the failure's level nothing is written at all.
    for (auto& server : servers_) server->stop();
    EXPECT_EQ(Run({"--enable", "--fw"}, {"CORVANE_LOG_LEVEL=Fatal"}), 1);
    EXPECT_TRUE(log_.empty());
}

TEST_F(RegistrarTest, AServiceWithoutTheFeatureIsNamedAsSuchAndTheSwitchFails) {
    RunService();
    realTimeProtection_.fail<CorvaneServiceKernel::IRpcRealTimeProtection::Method::Enable>(
        RCF::RcfError_FeatureNotAvailable, "Enable is not available in this build");
    definitionsUpdater_.fail<CorvaneServiceKernel::IRpcDefinitionsUpdater::Method::Start>(
        RCF::RcfError_FeatureNotAvailable, "Start is not available in this build");
    const struct {
        std::vector<std::string> arguments;
        std::wstring message;
    } cases[] = {
        {{"--enable", "--av"}, L"Real-time protection is not available in this build of the service"},
        {{"--update", "--av"}, L"The definitions update is not available in this build of the service"},
        // The interface is there, its module is not: the switch would be taken and nothing switched on.
        {{"--enable", "--fw"}, L"The firewall is not available in this build of the service"},
    };
    networkProtection_.reply<CorvaneServiceKernel::IRpcNetworkProtection::Method::Initialized>(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(CommandLineText(c.arguments));
        EXPECT_EQ(Run(c.arguments), 1);
        const std::vector<std::wstring> steps = Steps();
        ASSERT_EQ(steps.size(), 3u);
        EXPECT_EQ(steps[1], c.message);
        EXPECT_EQ(log_[2].level, 4000u);
    }
    EXPECT_EQ(networkProtection_.calls(),
              (std::vector<std::int32_t>{CorvaneServiceKernel::IRpcNetworkProtection::Method::Initialized::id}))
        << "no switch without the module";
}

TEST_F(RegistrarTest, AnObjectTheLibraryDoesNotGiveOrARegistrationItRefusesFailsTheStep) {
    const struct {
        std::vector<std::string> arguments;
        std::string empty;    // the call that hands back no object
        std::string refusal;  // what the error names
    } cases[] = {
        {{"--install"}, "GetParameters", "GetParameters returned no object"},
        {{"--install"}, "FirewallParameters", "FirewallParameters returned no object"},
        {{"--install"}, "AntispywareParameters", "AntispywareParameters returned no object"},
        {{"--install"}, "AntivirusParameters", "AntivirusParameters returned no object"},
        {{"--install"}, "GetDirector", "GetDirector returned no object"},
        {{"--install", "--av"}, "Antivirus", "no product av"},
        {{"--uninstall", "--as"}, "Antispyware", "no product as"},
        {{"--install", "--fw"}, "Firewall", "no product fw"},
        {{"--install", "--fw"}, "", "did not register fw"},
        {{"--uninstall"}, "", "did not unregister all"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CommandLineText(c.arguments) + " " + c.empty);
        std::vector<std::string> environment = {"CORVANE_FAKE_SENTRIVO_EMPTY=" + c.empty};
        if (c.empty.empty()) environment.push_back("CORVANE_FAKE_SENTRIVO_REFUSE=1");
        EXPECT_EQ(Run(c.arguments, environment), 1);
        const std::vector<std::wstring> steps = Steps();
        ASSERT_EQ(steps.size(), 2u) << "the step began and failed; it never reports its end";
        EXPECT_EQ(steps[0].rfind(L"before ", 0), 0u);
        EXPECT_NE(steps[1].find(StringHelper::ToWide(c.refusal)), std::wstring::npos)
            << StringHelper::ToNarrow(steps[1]);
        EXPECT_EQ(log_.back().level, 4000u);
        ASSERT_FALSE(journal_.empty());
        EXPECT_EQ(journal_.back(), "unloaded alive=0") << "what the library made is released all the same";
    }
}

}  // namespace

#ifdef CORVANE_SENTRIVO_LIBRARY
// With the suite's own security-center library, whose registrations are recorded in the data folder.
TEST(RegistrarWithSecurityCenterLibrary, RecordsWhatItRegistersAndUnregisters) {
    CorvaneCommon::CreateDataFolderTree();
    TemporaryFolder install;
    fs::copy_file(CORVANE_REGISTRAR, install.Path() / "CorvaneWscRegistrar");
    fs::copy_file(CORVANE_SENTRIVO_LIBRARY, install.Path() / "libSentrivo.so");
    const fs::path recorded = CorvaneCommon::DataFolder() / "Options" / "SecurityCenter.json";

    ASSERT_EQ(RunProgram(install.Path() / "CorvaneWscRegistrar", {"--install"}), 0);
    nlohmann::json state = nlohmann::json::parse(CorvaneTestSupport::ReadFile(recorded));
    EXPECT_EQ(state["Firewall"]["DisplayName"], "Corvane Firewall");
    EXPECT_EQ(state["Antivirus"]["DisplayName"], "Corvane Antivirus");
    EXPECT_EQ(state["Antispyware"]["DisplayName"], "Corvane Antivirus");
    for (const char* product : {"Firewall", "Antivirus", "Antispyware"}) EXPECT_EQ(state[product]["Registered"], true);

    ASSERT_EQ(RunProgram(install.Path() / "CorvaneWscRegistrar", {"/uninstall", "/FW"}), 0);
    state = nlohmann::json::parse(CorvaneTestSupport::ReadFile(recorded));
    EXPECT_EQ(state["Firewall"]["Registered"], false);
    EXPECT_EQ(state["Antivirus"]["Registered"], true);
}
#endif
