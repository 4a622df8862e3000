// Who may silence or lower protection for the whole machine, on the real service started by its helper from a copy of
// the install tree with gaming mode, parental control, the anti-spam engine and the firewall at work, in a network
// namespace of the program's own. A program of `nobody` (no groups) asks for each such change while no PIN is stored
// and is refused with nothing changed, while the requests that raise protection stay open to it; once the service
// names nobody's group as the administrators' group, the same requests take effect.
#include "CorvaneDefinitionsUpdater/DefinitionsLocations.h"
#include "CorvaneServiceKernel/IRpcEmailProtection.h"
#include "CorvaneServiceKernel/IRpcGamingMode.h"
#include "CorvaneServiceKernel/IRpcIgnoreList.h"
#include "CorvaneServiceKernel/IRpcNetworkProtection.h"
#include "CorvaneServiceKernel/IRpcScannerScheduler.h"
#include "CorvaneServiceKernel/IRpcWebProtection.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DemoClient.h"
#include "InstalledService.h"
#include "Logger/ILogger.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "RCF/RcfInitDeinit.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <grp.h>
#include <pwd.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace IntegrationTests;
using ServiceProgramsTestSupport::LogEntry;
using ServiceProgramsTestSupport::WaitUntil;
namespace fs = boost::filesystem;
namespace Kernel = CorvaneServiceKernel;
namespace Locations = CorvaneDefinitionsUpdater::DefinitionsLocations;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;
const char* const TestClient = SCANNING_TEST_CLIENT;

// Three of the module's default presets: the one current at the first start, one that filters nothing, and the
// strictest, which filters every category the first one does.
const std::wstring Teen = L"49aa38d3-9291-4a96-9335-c990d7a64800";
const std::wstring Adults = L"0054c7e9-5d63-4dfc-9e4b-750a2eec065b";
const std::wstring Restrictive = L"9fab67eb-6f55-4ccc-b66b-673a5c3d811a";

std::string Narrow(const std::wstring& text) { return StringHelper::ToNarrow(text); }

template <class Interface>
Kernel::RcfClient<Interface> Client() {
    Kernel::RcfClient<Interface> client(RCF::Win32NamedPipeEndpoint(Kernel::PipeName<Interface>()));
    IdentifiedOnceServed(client);
    return client;
}

// The test client run as `nobody`; its exit status (13: refused).
int AsNobody(std::vector<std::string> words) {
    words.insert(words.begin(), TestClient);
    return RunProgramAsNobody(words);
}

// Root's programs on the four interfaces.
struct Programs {
    Kernel::RcfClient<Kernel::IRpcGamingMode> gaming = Client<Kernel::IRpcGamingMode>();
    Kernel::RcfClient<Kernel::IRpcWebProtection> web = Client<Kernel::IRpcWebProtection>();
    Kernel::RcfClient<Kernel::IRpcEmailProtection> email = Client<Kernel::IRpcEmailProtection>();
    Kernel::RcfClient<Kernel::IRpcNetworkProtection> network = Client<Kernel::IRpcNetworkProtection>();
    Kernel::RcfClient<Kernel::IRpcScannerScheduler> scheduler = Client<Kernel::IRpcScannerScheduler>();

    std::vector<Kernel::ParentalControlPreset> Presets() {
        std::vector<Kernel::ParentalControlPreset> presets;
        web.QueryPresets(presets);
        return presets;
    }
    // Whether the preset filters the category (its text carries category 99 first).
    bool Filters(const std::wstring& preset, int category) {
        Kernel::ParentalControlPreset record;
        web.QueryPreset(preset, record);
        return record.Categories.size() == 100 && record.Categories[static_cast<std::size_t>(99 - category)] == '1';
    }
    // What the requests could change, as root reads it.
    std::map<std::string, std::string> State() {
        std::string presets;
        for (const Kernel::ParentalControlPreset& preset : Presets()) presets += Narrow(preset.Id) + " ";
        Kernel::ParentalControlPreset teen;
        web.QueryPreset(Teen, teen);
        Kernel::ParentalControlPreset restrictive;
        web.QueryPreset(Restrictive, restrictive);
        return {{"gaming", std::to_string(gaming.Enabled())},
                {"restrictive name", Narrow(restrictive.Name)},
                {"scan time", scheduler.ScanTime()},
                {"current", Narrow(web.CurrentPreset())},
                {"teen", teen.Categories},
                {"presets", presets},
                {"teen exclusions", std::to_string(web.ExcludeUrlsCount(Teen))},
                {"level", std::to_string(email.AggresivityLevel())},
                {"isc", std::to_string(network.EnabledIsc())}};
    }
    // Changes run in order on the PIN lock's worker: once a change of root's asked for now has run, so has every
    // change asked for before it.
    bool Settle() {
        const bool archives = web.ScanArchivesEnabled();
        web.ScanArchivesEnable(!archives);
        return WaitUntil([&] { return web.ScanArchivesEnabled() != archives; });
    }
};

class LoweringProtection : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!NobodyMayRun(TestClient)) GTEST_SKIP() << "needs root and a user nobody who can run " << TestClient;
        CopyInstallTree(InstallRoot, installRoot_);
        CorvaneDemoClient::WriteDefinitions(installRoot_ / AntimalwareDefinitions / "loc1");
        CorvaneDemoClient::WriteDefinitionsLocation(0);
        WriteWebProtectionData(installRoot_);
        sqlitepp::session web((CorvaneCommon::DataFolder() / "Options" / "WebProtection.db").string());
        web.exec("CREATE TABLE IF NOT EXISTS parental_control(option_name TEXT PRIMARY KEY, option_value TEXT)");
        web.exec("INSERT OR REPLACE INTO parental_control VALUES('enabled', '1')");
        std::ofstream(
            (installRoot_ / "Antispam Engine" / "2.4.4263.0" / "definitions" / "loc1" / "antispam.rules").string())
            << "body 10 cheap watches\n";
        Locations::SaveDefsUpdaterDefsLocation(CorvaneDefinitionsUpdater::ComponentType::AntiSpam,
                                               CorvaneCommon::DefinitionsLocationType::loc1);
    }

    // Starts the service and waits until the four modules answer through it.
    void Start() {
        service_.emplace(installRoot_ / InstallFolderName);
        ASSERT_TRUE(service_->Started());
        programs_.emplace();
        ASSERT_TRUE(programs_->gaming.Initialized());
        ASSERT_TRUE(programs_->web.ParentalControlInitialized());
        ASSERT_TRUE(programs_->email.Initialized());
        ASSERT_TRUE(programs_->network.Initialized());
        // The scheduler comes with the scanner, once the definitions are loaded.
        ASSERT_TRUE(WaitUntil([&] { return programs_->scheduler.Initialized(); }));
    }
    void Stop() {
        programs_.reset();
        service_.reset();
    }

    // The running service's warning lines holding the text.
    std::size_t Warnings(const std::wstring& text) const {
        const pid_t pid = ProcessOf(installRoot_ / InstallFolderName / "CorvaneService");
        if (!pid) return 0;
        const std::vector<LogEntry> log = ServiceProgramsTestSupport::ReadProgramLog("CorvaneService", pid);
        return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [&](const LogEntry& entry) {
            return entry.level == Logger::LevelWarning && entry.message.find(text) != std::wstring::npos;
        }));
    }

    const CorvaneTestSupport::TemporaryFolder folder_;
    const fs::path installRoot_ = folder_.Path() / "install";
    const CorvaneTestSupport::ScopedEnvironment pop3_{"CORVANE_POP3_PROXY_LISTEN", std::string("127.0.0.1:0")};
    const RCF::RcfInitDeinit framework_;
    std::optional<RunningService> service_;
    std::optional<Programs> programs_;
};

TEST_F(LoweringProtection, OnlyAnAdministratorSilencesOrLowersProtectionAndRaisingStaysOpen) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Programs& root = *programs_;
    // Root's own settings, for the requests to lower: connection sharing protection on, a preset of root's, and an
    // excluded address on a preset that is not current.
    root.network.EnableIsc(true);
    Kernel::ParentalControlPreset own;
    own.Name = L"Root's";
    own.Categories = "1";
    root.web.AddPreset(own);
    root.web.AddExcludeUrls(Restrictive, {L"school.example"});
    ASSERT_TRUE(WaitUntil([&] {
        return root.network.EnabledIsc() && root.web.ExcludeUrlsCount(Restrictive) == 1 && root.Presets().size() == 6;
    }));
    const std::wstring rootsPreset = root.Presets().back().Id;
    ASSERT_EQ(root.web.CurrentPreset(), Teen);
    ASSERT_TRUE(root.Filters(Teen, 3));
    ASSERT_EQ(root.email.AggresivityLevel(), CorvaneAntiSpam::ProtectionLevel::Medium);
    ASSERT_FALSE(root.gaming.Enabled());
    const std::map<std::string, std::string> before = root.State();

    const std::vector<std::vector<std::string>> lowering = {
        {"gaming", "Enable", "1"},
        {"web", "CurrentPreset", Narrow(Adults)},
        {"web", "UpdatePresetCategories", Narrow(Teen), "3", "0"},
        {"web", "RemovePreset", Narrow(rootsPreset)},
        {"web", "AddExcludeUrls", Narrow(Teen), "games.example"},
        {"email", "AggresivityLevel", "0"},
        {"firewall", "EnableIsc", "0"},
        {"web", "UpdatePresetName", Narrow(Restrictive), "Unrestricted"},
        {"schedule", "ScanTime", "20300101T120000"},
    };
    for (const std::vector<std::string>& request : lowering)
        EXPECT_EQ(AsNobody(request), 13) << request[0] << " " << request[1];
    EXPECT_EQ(Warnings(L"Refused IRpc"), lowering.size()) << "one line each";
    for (const wchar_t* method :
         {L"IRpcGamingMode::Enable", L"IRpcWebProtection::CurrentPreset", L"IRpcWebProtection::UpdatePresetCategories",
          L"IRpcWebProtection::RemovePreset", L"IRpcWebProtection::AddExcludeUrls",
          L"IRpcEmailProtection::AggresivityLevel", L"IRpcNetworkProtection::EnableIsc",
          L"IRpcWebProtection::UpdatePresetName", L"IRpcScannerScheduler::ScanTime"})
        EXPECT_EQ(Warnings(std::wstring(L"Refused ") + method + L" from process "), 1u) << Narrow(method);
    ASSERT_TRUE(root.Settle());
    EXPECT_EQ(root.State(), before) << "nothing a refused request asked for was done";
    EXPECT_FALSE(root.gaming.Enabled());

    // What raises protection stays open: a higher level, the switches on. Parental control is an administrator's
    // also where a change would filter more (clearing exclusions, a stricter preset): it decides every user's pages.
    const std::vector<std::vector<std::string>> raising = {
        {"email", "AggresivityLevel", "2"},
        {"gaming", "Enable", "0"},
        {"firewall", "EnableIsc", "1"},
    };
    for (const std::vector<std::string>& request : raising)
        EXPECT_EQ(AsNobody(request), 0) << request[0] << " " << request[1];
    const std::vector<std::vector<std::string>> stricter = {
        {"web", "ClearExcludeUrls", Narrow(Restrictive)},
        {"web", "CurrentPreset", Narrow(Restrictive)},
    };
    for (const std::vector<std::string>& request : stricter)
        EXPECT_EQ(AsNobody(request), 13) << request[0] << " " << request[1];
    ASSERT_TRUE(root.Settle());
    EXPECT_EQ(root.web.ExcludeUrlsCount(Restrictive), 1u);
    EXPECT_EQ(root.web.CurrentPreset(), Teen);
    EXPECT_EQ(root.email.AggresivityLevel(), CorvaneAntiSpam::ProtectionLevel::High);
    // One line for each method: the second CurrentPreset of the minute is counted in a line of its own once the
    // minute is over.
    std::set<std::pair<std::string, std::string>> methods;
    for (const auto* requests : {&lowering, &stricter})
        for (const std::vector<std::string>& request : *requests) methods.emplace(request[0], request[1]);
    EXPECT_EQ(Warnings(L"Refused IRpc"), methods.size());

    // With nobody's own group as the administrators' group, the same requests take effect.
    root.web.CurrentPreset(Teen);
    ASSERT_TRUE(WaitUntil([&] { return root.web.CurrentPreset() == Teen; }));
    Stop();
    const struct group* nogroup = ::getgrgid(::getpwnam("nobody")->pw_gid);
    ASSERT_NE(nogroup, nullptr);
    const CorvaneTestSupport::ScopedEnvironment administrators("CORVANE_ADMINISTRATOR_GROUP",
                                                               std::string(nogroup->gr_name));
    ASSERT_NO_FATAL_FAILURE(Start());
    Programs& again = *programs_;
    for (const std::vector<std::string>& request : lowering)
        EXPECT_EQ(AsNobody(request), 0) << request[0] << " " << request[1];
    ASSERT_TRUE(again.Settle());
    EXPECT_TRUE(again.gaming.Enabled());
    EXPECT_EQ(again.web.CurrentPreset(), Adults);
    EXPECT_FALSE(again.Filters(Teen, 3));
    EXPECT_EQ(again.Presets().size(), 5u);
    EXPECT_TRUE(again.web.ExcludeUrlExsists(Teen, L"games.example"));
    EXPECT_EQ(again.email.AggresivityLevel(), CorvaneAntiSpam::ProtectionLevel::Low);
    EXPECT_FALSE(again.network.EnabledIsc());
    EXPECT_TRUE(WaitUntil([&] { return again.State()["restrictive name"] == "Unrestricted"; }));
    EXPECT_EQ(again.scheduler.ScanTime(), "20300101T120000");
    EXPECT_EQ(Warnings(L"Refused IRpc"), 0u);
}

// The scan time is checked before it is queued: root's time past what the clock counts answers a remote error and
// changes nothing. A store holding such a time (an earlier version took any) starts with the first-run time and a
// log line, and nothing wedges: the scheduler answers, root's protected changes take effect and the service stops on
// SIGTERM within its stop bound.
TEST_F(LoweringProtection, AScanTimeTheClockCannotReachIsRefusedAndAStoredOneWedgesNothing) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Kernel::RcfClient<Kernel::IRpcScannerScheduler>& scheduler = programs_->scheduler;
    const std::string firstRun = scheduler.ScanTime();
    scheduler.Enable(true);
    scheduler.EnableWeekDay(3, true);
    ASSERT_TRUE(WaitUntil([&] { return scheduler.Enabled(); }));
    try {
        scheduler.ScanTime("29991231T120000");
        ADD_FAILURE() << "taken";
    } catch (const RCF::RemoteException& error) {
        EXPECT_EQ(error.getErrorId(), RCF::RcfError_UserException);
    }
    ASSERT_TRUE(programs_->Settle());
    EXPECT_EQ(scheduler.ScanTime(), firstRun);
    Stop();

    {
        sqlitepp::session store((CorvaneCommon::DataFolder() / "Options" / "ScannerScheduler.db").string());
        store.exec("update schedule set scan_time='29991231T120000' where id=1");
    }
    ASSERT_NO_FATAL_FAILURE(Start());
    Programs& root = *programs_;
    EXPECT_EQ(root.scheduler.ScanTime(), firstRun);
    EXPECT_TRUE(root.scheduler.Enabled()) << "the rest of the schedule is kept";
    const pid_t pid = ProcessOf(installRoot_ / InstallFolderName / "CorvaneService");
    ASSERT_NE(pid, 0);
    const std::vector<LogEntry> log = ServiceProgramsTestSupport::ReadProgramLog("CorvaneService", pid);
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const LogEntry& entry) {
                                return entry.level == Logger::LevelError &&
                                       entry.message ==
                                           L"Stored scan time out of range, replaced by the default: 29991231T120000";
                            }),
              1);

    auto ignoreList = Client<Kernel::IRpcIgnoreList>();
    const std::size_t extensions = ignoreList.ExcludeExtensionsCount();
    ignoreList.AddExcludeExtensions({L"wedge"});
    root.gaming.Enable(true);
    root.scheduler.ScanTime("21991231T120000");
    root.scheduler.EnableWeekDay(5, true);
    EXPECT_TRUE(WaitUntil([&] {
        std::vector<std::int32_t> days;
        root.scheduler.QueryWeekDays(days);
        return ignoreList.ExcludeExtensionsCount() == extensions + 1 && root.gaming.Enabled() &&
               root.scheduler.ScanTime() == "21991231T120000" && days.size() == 7 && days[5] == 1;
    }));

    programs_.reset();
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_TRUE(WaitUntil([&] { return ProcessOf(installRoot_ / InstallFolderName / "CorvaneService") == 0; }));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(60)) << "the service's stop bound";
    service_.reset();
}

// An administrator's values are checked against their bounds before anything is queued: a period that is none of
// the schedule's and a time no clock shows answer a remote error and leave the schedule as it was, where values in
// their bounds take effect.
TEST_F(LoweringProtection, AnAdministratorsValuesOutOfTheirBoundsAreRefusedAndChangeNothing) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Kernel::RcfClient<Kernel::IRpcScannerScheduler>& scheduler = programs_->scheduler;
    const std::string time = scheduler.ScanTime();
    const CorvaneScannerScheduler::Period::Enum period = scheduler.Period();
    const std::function<void()> refused[] = {
        [&] { scheduler.Period(static_cast<CorvaneScannerScheduler::Period::Enum>(-1)); },
        [&] { scheduler.ScanTime("20261231T246060"); }};
    for (const auto& call : refused) {
        try {
            call();
            ADD_FAILURE() << "taken";
        } catch (const RCF::RemoteException& error) {
            EXPECT_EQ(error.getErrorId(), RCF::RcfError_UserException) << error.getErrorString();
        }
    }
    ASSERT_TRUE(programs_->Settle());
    EXPECT_EQ(scheduler.ScanTime(), time);
    EXPECT_EQ(scheduler.Period(), period);

    // The control: the same calls in their bounds.
    const auto other = period == CorvaneScannerScheduler::Period::Daily ? CorvaneScannerScheduler::Period::Weekly
                                                                        : CorvaneScannerScheduler::Period::Daily;
    scheduler.Period(other);
    scheduler.ScanTime("20261231T235959");
    EXPECT_TRUE(WaitUntil([&] { return scheduler.Period() == other && scheduler.ScanTime() == "20261231T235959"; }));
}

// A user's own scan lists are bounded in count and in bytes: nobody's paths past either bound answer a remote error
// and the store keeps what it held, while nobody's list within them takes its paths.
TEST_F(LoweringProtection, AUsersScanListPastItsBoundIsRefusedAndTheStoreDoesNotGrow) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(CorvaneDemoClient::WaitForScanner(std::chrono::seconds(60)));
    const std::string custom = std::to_string(static_cast<int>(CorvaneCommon::ScanType::Custom));
    const auto held = [&] {
        std::string output;
        EXPECT_EQ(RunProgramAsNobody({TestClient, "scan-paths", custom, "Query"}, &output), 0);
        const std::size_t at = output.rfind("count ");
        return at == std::string::npos ? std::string("none") : output.substr(at + 6, output.find('\n', at) - at - 6);
    };
    EXPECT_EQ(AsNobody({"scan-paths", custom, "AddMany", "1000", "64"}), 0);
    EXPECT_EQ(held(), "1000");
    EXPECT_EQ(AsNobody({"scan-paths", custom, "AddMany", "1", "64"}), RCF::RcfError_UserException);
    EXPECT_EQ(held(), "1000");
    // By bytes: 300 paths of 4,000 bytes pass the mebibyte a list may hold, 200 do not.
    EXPECT_EQ(AsNobody({"scan-paths", custom, "Clear"}), 0);
    EXPECT_EQ(AsNobody({"scan-paths", custom, "AddMany", "300", "4000"}), RCF::RcfError_UserException);
    EXPECT_EQ(held(), "0");
    EXPECT_EQ(AsNobody({"scan-paths", custom, "AddMany", "200", "4000"}), 0);
    EXPECT_EQ(held(), "200");
}

}  // namespace
