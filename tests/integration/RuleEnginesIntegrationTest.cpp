// The anti-spam and anti-phishing modules in the real service, started by its helper from a copy of the install
// tree: with rule lists in loc1 of both engines and the definitions updater's records, as an installer leaves
// them, both modules come up and record where their engines run; without the records neither can, and the service
// runs on without them.
#include "CorvaneDefinitionsUpdater/DefinitionsLocations.h"
#include "InstalledService.h"
#include "ServiceProgramsTestSupport/ProgramTestSupport.h"
#include "sqlitepp/sqlitepp.h"

#include "CorvaneTestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace ServiceProgramsTestSupport;
using namespace IntegrationTests;
namespace fs = boost::filesystem;
namespace Locations = CorvaneDefinitionsUpdater::DefinitionsLocations;
using CorvaneDefinitionsUpdater::ComponentType;

const fs::path InstallRoot = CORVANE_INSTALL_ROOT;

// The engines' own records, (id, idx) in id order.
std::vector<std::pair<std::int64_t, std::int64_t>> EngineRecords() {
    std::vector<std::pair<std::int64_t, std::int64_t>> records;
    if (!fs::exists(Locations::DatabasePath())) return records;
    try {
        sqlitepp::session session(Locations::DatabasePath().string(), sqlitepp::open_flags::read_only);
        sqlitepp::statement select(session);
        std::int64_t id = 0, index = 0;
        select << "select id, idx from am_location where id in (1, 2) order by id", sqlitepp::into(id),
            sqlitepp::into(index);
        while (select.exec()) records.emplace_back(id, index);
    } catch (const std::exception&) {
    }
    return records;
}

// Every line of the running service's log.
std::vector<LogEntry> ServiceLog(const fs::path& installFolder) {
    const pid_t service = ProcessOf(installFolder / "CorvaneService");
    return service ? ReadProgramLog("CorvaneService", service) : std::vector<LogEntry>();
}

std::size_t Count(const std::vector<LogEntry>& log, const std::string& function, const std::wstring& text) {
    return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [&](const LogEntry& entry) {
        return entry.function == function && entry.message.find(text) != std::wstring::npos;
    }));
}

class RuleEnginesIntegration : public ::testing::Test {
  protected:
    void SetUp() override {
        installRoot_ = folder_.Path() / "install";
        CopyInstallTree(InstallRoot, installRoot_);
        installFolder_ = installRoot_ / InstallFolderName;
        const fs::path antispam = installRoot_ / "Antispam Engine" / "2.4.4263.0" / "definitions" / "loc1";
        const fs::path onlineThreats = installRoot_ / "Online Threats Engine" / "3.0.1.23" / "definitions" / "loc1";
        CorvaneTestSupport::WriteFile(antispam / "antispam.rules",
                                      "body 9 cheap watches\nphishing-host phish.example\n");
        CorvaneTestSupport::WriteFile(onlineThreats / "phishing_sig" / "phishing.list", "host phish.example\n");
    }

    CorvaneTestSupport::TemporaryFolder folder_;
    fs::path installRoot_;
    fs::path installFolder_;
};

TEST_F(RuleEnginesIntegration, BothModulesStartOnTheRecordedFolders) {
    Locations::SaveDefsUpdaterDefsLocation(ComponentType::AntiSpam, CorvaneCommon::DefinitionsLocationType::loc1);
    Locations::SaveDefsUpdaterDefsLocation(ComponentType::AntiPhishing, CorvaneCommon::DefinitionsLocationType::loc1);

    const RunningService service(installFolder_);
    ASSERT_TRUE(service.Started());
    const std::vector<std::pair<std::int64_t, std::int64_t>> expected{{1, 0}, {2, 0}};
    EXPECT_TRUE(WaitUntil([&] { return EngineRecords() == expected; })) << EngineRecords().size() << " records";

    std::vector<LogEntry> log;
    ASSERT_TRUE(WaitUntil([&] {
        log = ServiceLog(installFolder_);
        return !Messages(log, L"CorvaneAntiSpam").empty() && !Messages(log, L"CorvaneAntiPhishing").empty();
    }));
    const auto started = [&](const std::wstring& component, const std::wstring& text) {
        const std::vector<std::wstring> messages = Messages(log, component);
        return std::any_of(messages.begin(), messages.end(),
                           [&](const std::wstring& message) { return message.find(text) != std::wstring::npos; });
    };
    EXPECT_TRUE(started(L"CorvaneAntiSpam", L"antispam sdk successfully initialized. definitions path="));
    EXPECT_TRUE(started(L"CorvaneAntiPhishing", L"anti phishing sdk successfully initialized. init path="));
    // Each creation logged its name and nothing else: no failure.
    EXPECT_EQ(Count(log, "CorvaneServiceKernel::Modules::CreateAntiSpam", L""), 1u);
    EXPECT_EQ(Count(log, "CorvaneServiceKernel::Modules::CreateAntiPhishing", L""), 1u);
}

TEST_F(RuleEnginesIntegration, WithoutTheRecordsNeitherModuleStartsAndTheServiceRunsOn) {
    const RunningService service(installFolder_);
    ASSERT_TRUE(service.Started());
    std::vector<LogEntry> log;
    EXPECT_TRUE(WaitUntil([&] {
        log = ServiceLog(installFolder_);
        return Count(log, "CorvaneServiceKernel::Modules::CreateAntiPhishing", L"couldn't load definitions location") ==
               1;
    }));
    EXPECT_EQ(Count(log, "CorvaneServiceKernel::Modules::CreateAntiSpam", L"couldn't load definitions location"), 1u);
    EXPECT_TRUE(EngineRecords().empty());
    // Still serving: its sockets are there and its process runs (the helper stops it when the test ends).
    EXPECT_TRUE(WaitUntil([] { return SocketCount() > 0; }));
    EXPECT_NE(ProcessOf(installFolder_ / "CorvaneService"), 0);
}

}  // namespace
