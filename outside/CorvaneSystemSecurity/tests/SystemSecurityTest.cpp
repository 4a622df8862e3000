#include "CorvaneSystemSecurity/IWindowsDefender.h"
#include "CorvaneSystemSecurity/IWindowsFirewall.h"
#include "DllHelper/Dll.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "RecordedState/StateFile.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

namespace {

using DllHelper::Detail::DllFunction;

// The library as the kernel loads it, from the install folder. The host's own protections are never touched:
// the switches land in the recorded state and nowhere else.
class SystemSecurityTest : public ::testing::Test {
  protected:
    SystemSecurityTest()
        : library_(boost::make_shared<DllHelper::Dll>(boost::filesystem::path(CORVANE_INSTALL_DIR) /
                                                      "CorvaneSystemSecurity.dll")) {
        CorvaneCommon::CreateDataFolderTree();
    }

    static nlohmann::json State() { return RecordedState::StateFile(L"test", "SystemSecurity.json").Read(); }

    boost::shared_ptr<DllHelper::Dll> library_;
};

TEST_F(SystemSecurityTest, SwitchingOffIsRecorded) {
    const DllFunction<boost::intrusive_ptr<CorvaneSystemSecurity::IWindowsDefender>()> defender(
        library_, "CreateWindowsDefender");
    const DllFunction<boost::intrusive_ptr<CorvaneSystemSecurity::IWindowsFirewall>()> firewall(
        library_, "CreateWindowsFirewall");

    defender()->Enable(false);
    EXPECT_EQ(State(), (nlohmann::json{{"WindowsDefender", {{"Enabled", false}}}}));
    firewall()->Enable(false);
    EXPECT_EQ(State()["WindowsFirewall"]["Enabled"], false);
    defender()->Enable(true);
    EXPECT_EQ(State()["WindowsDefender"]["Enabled"], true);
}

TEST_F(SystemSecurityTest, ASwitchThatCannotBeRecordedRaisesSoTheCallerDoesNotCountIt) {
    boost::filesystem::remove_all(CorvaneCommon::DataFolder() / "Options");
    const DllFunction<boost::intrusive_ptr<CorvaneSystemSecurity::IWindowsDefender>()> defender(
        library_, "CreateWindowsDefender");
    EXPECT_THROW(defender()->Enable(false), std::exception);
}

}  // namespace
