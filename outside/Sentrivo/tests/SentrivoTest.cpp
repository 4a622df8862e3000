#include "DllHelper/Dll.h"
#include "ExceptionHelper/Exception.h"
#include "Logger/LoggerHolder.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "RecordedState/StateFile.h"
#include "RecordingLogger.h"
#include "Sentrivo/IDirector.h"
#include "Sentrivo/IParameters.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <thread>

namespace {

using DllHelper::Detail::DllFunction;

// The bridge as the kernel and the registrar load it: from the install folder, bound by name.
class SentrivoTest : public ::testing::Test {
  protected:
    SentrivoTest()
        : library_(boost::make_shared<DllHelper::Dll>(boost::filesystem::path(CORVANE_INSTALL_DIR) / "Sentrivo.dll")),
          logger_(boost::make_shared<LoggerTests::RecordingLogger>()) {
        CorvaneCommon::CreateDataFolderTree();
    }

    boost::intrusive_ptr<Sentrivo::IDirector> CreateDirector() {
        const DllFunction<boost::intrusive_ptr<Sentrivo::IParameters>()> getParameters(library_, "GetParameters");
        const boost::intrusive_ptr<Sentrivo::IParameters> parameters = getParameters();
        parameters->Logger(logger_);
        parameters->ProgramPath("/opt/Corvane/11/CorvaneWscRegistrar");
        parameters->FirewallParameters()->DisplayName(L"Corvane Firewall");
        parameters->AntispywareParameters()->DisplayName(L"Corvane Antivirus");
        parameters->AntivirusParameters()->DisplayName(L"Corvane Antivirus");
        const DllFunction<boost::intrusive_ptr<Sentrivo::IDirector>(boost::intrusive_ptr<Sentrivo::IParameters>)>
            getDirector(library_, "GetDirector");
        return getDirector(parameters);
    }

    static nlohmann::json State() { return RecordedState::StateFile(L"test", "SecurityCenter.json").Read(); }

    boost::shared_ptr<DllHelper::Dll> library_;
    boost::shared_ptr<LoggerTests::RecordingLogger> logger_;
};

TEST_F(SentrivoTest, RecordsRegistrationsAndReportedStatesUnderTheProductsNames) {
    const auto bridge = CreateDirector();

    EXPECT_TRUE(bridge->RegisterAll());
    EXPECT_TRUE(bridge->Antivirus()->SwitchOn(false));
    EXPECT_TRUE(bridge->Antispyware()->SwitchOn(true));
    EXPECT_TRUE(bridge->Firewall()->SwitchOn());
    EXPECT_TRUE(bridge->Firewall()->SwitchOff());

    const nlohmann::json expected = {
        {"Firewall", {{"DisplayName", "Corvane Firewall"}, {"Registered", true}, {"State", "off"}}},
        {"Antivirus",
         {{"DisplayName", "Corvane Antivirus"}, {"Registered", true}, {"State", "on"}, {"UpToDate", false}}},
        {"Antispyware",
         {{"DisplayName", "Corvane Antivirus"}, {"Registered", true}, {"State", "on"}, {"UpToDate", true}}}};
    EXPECT_EQ(State(), expected);

    // Unregistering forgets the reported state; the next report starts over.
    EXPECT_TRUE(bridge->Antivirus()->Unregister());
    EXPECT_EQ(State()["Antivirus"], (nlohmann::json{{"DisplayName", "Corvane Antivirus"}, {"Registered", false}}));
    EXPECT_TRUE(bridge->UnregisterAll());
    EXPECT_EQ(State()["Firewall"]["Registered"], false);
}

TEST_F(SentrivoTest, AReportThatCannotBeRecordedIsNotAcceptedAndIsLogged) {
    const auto bridge = CreateDirector();
    boost::filesystem::remove_all(CorvaneCommon::DataFolder() / "Options");

    EXPECT_FALSE(bridge->Antivirus()->SwitchOn(true));
    EXPECT_FALSE(bridge->RegisterAll());
    ASSERT_FALSE(logger_->Lines().empty());
    EXPECT_EQ(logger_->Lines().back().component, L"Sentrivo");
    EXPECT_EQ(logger_->Lines().back().level, 4000u);
}

TEST_F(SentrivoTest, ProductsAcceptReportsFromSeveralThreadsAtOnce) {
    const auto bridge = CreateDirector();
    std::thread antivirus([&] {
        for (int report = 0; report < 20; ++report) bridge->Antivirus()->SwitchOn(report % 2 == 0);
    });
    std::thread firewall([&] {
        for (int report = 0; report < 20; ++report) bridge->Firewall()->SwitchOn();
    });
    antivirus.join();
    firewall.join();
    EXPECT_EQ(State()["Antivirus"]["UpToDate"], false);
    EXPECT_EQ(State()["Firewall"]["State"], "on");
}

TEST_F(SentrivoTest, ReportsTheSecurityCenterRunningAndRefusesMissingParameters) {
    const DllFunction<bool()> running(library_, "IsSecurityCenterRunning");
    EXPECT_TRUE(running());

    const DllFunction<boost::intrusive_ptr<Sentrivo::IDirector>(boost::intrusive_ptr<Sentrivo::IParameters>)>
        getDirector(library_, "GetDirector");
    EXPECT_THROW(getDirector(nullptr), ExceptionHelper::Exception);
}

}  // namespace
