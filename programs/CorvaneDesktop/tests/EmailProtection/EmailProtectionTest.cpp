// The e-mail protection page: its switch, its two dependent controls and the anti-spam level, on the whole page
// tree against the fake service.

#include "PageTree.h"

#include "CorvaneDesktop/EmailProtection/EmailProtectionView.h"
#include "CorvaneServiceKernel/IRpcApplication.h"
#include "CorvaneServiceKernel/IRpcEmailProtection.h"
#include "CorvaneServiceKernel/IRpcPinCode.h"
#include "RCF/Exception.h"

#include <gtest/gtest.h>

namespace CorvaneDesktopTests {
namespace {

using CorvaneServiceKernel::IRpcEmailProtection;
using CorvaneServiceKernel::IRpcPinCode;
typedef CorvaneAntiSpam::ProtectionLevel::Enum Level;

const wchar_t* const MainPage = L"EmailProtection";
const wchar_t* const LevelSelect = L"#email-protection-protection-level-select";

class EmailProtectionTest : public PageTree {
  protected:
    void Script(bool installed, bool initialized, bool enabled, int level) {
        fake_->Reply<IRpcEmailProtection::Method::Installed>(installed);
        fake_->Reply<IRpcEmailProtection::Method::Initialized>(initialized);
        fake_->Reply<IRpcEmailProtection::Method::Enabled>(enabled);
        fake_->Reply<IRpcEmailProtection::Method::AggresivityLevel>(static_cast<Level>(level));
    }
    void OpenSection() {
        Open();
        Ping();
        ASSERT_TRUE(Click(L"Features", L"#features-show-email-protection"));
        ASSERT_TRUE(IsShown(MainPage));
    }

    // The switch's shown elements, then the controls and the level: "on enabled | level+ list+ 2/2".
    std::string State() {
        std::string shown;
        for (const wchar_t* suffix : {L"on", L"off", L"not-installed", L"not-initialized", L"enabled", L"disabled"})
            if (!Element(MainPage, std::wstring(L"#email-protection-") + suffix)->HasAttribute("hidden"))
                shown += (shown.empty() ? "" : " ") + StringHelper::ToNarrow(suffix);
        return shown + " | level" + (Element(MainPage, LevelSelect)->IsDisabled() ? "-" : "+") + " list" +
               (Element(MainPage, L"#email-protection-manage-white-list")->IsDisabled() ? "-" : "+") + " " +
               std::to_string(Element(MainPage, LevelSelect)->AsSelect()->SelectedValue()) + "/" +
               StringHelper::ToNarrow(
                   Element(MainPage, L"#email-protection-protection-level-text")->GetAttribute("protection-level"));
    }
    std::vector<int> LevelsSent() {
        std::vector<int> levels;
        for (const auto& call : ArgumentsOf<
                 IRpcEmailProtection::Method::AggresivityLevel::Of<void(CorvaneAntiSpam::ProtectionLevel::Enum)>>())
            levels.push_back(std::get<0>(call));
        return levels;
    }
};

TEST_F(EmailProtectionTest, TheSwitchTheControlsAndTheLevelFollowTheService) {
    Script(false, false, false, 2);
    OpenSection();
    const struct {
        const char* name;
        bool installed, initialized, enabled;
        int level;
        const char* state;
    } rows[] = {
        {"not installed: the level is still read", false, false, false, 2, "off not-installed | level- list- 2/2"},
        {"not initialised", true, false, false, 0, "off not-initialized | level- list- 0/0"},
        {"enabled", true, true, true, 2, "on enabled | level+ list+ 2/2"},
        {"disabled", true, true, false, 1, "off disabled | level- list- 1/1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Script(row.installed, row.initialized, row.enabled, row.level);
        Emit<CorvaneServiceKernel::IRpcEmailProtectionSignal::Method::Initialized>(true);
        EXPECT_EQ(State(), row.state);
    }
    // Each report runs the whole update, a level report too.
    Script(true, true, true, 0);
    Emit<CorvaneServiceKernel::IRpcEmailProtectionSignal::Method::AggresivityLevelChanged>(static_cast<Level>(0));
    EXPECT_EQ(State(), "on enabled | level+ list+ 0/0");
    Script(true, true, false, 2);
    Emit<CorvaneServiceKernel::IRpcEmailProtectionSignal::Method::Enabled>(false);
    EXPECT_EQ(State(), "off disabled | level- list- 2/2");
    Script(true, true, true, 1);
    fake_->Stop();
    Ping();
    fake_->Start();
    Ping();
    EXPECT_EQ(State(), "on enabled | level+ list+ 1/1");
    // Clicking the starting text does nothing.
    Script(true, false, false, 1);
    Emit<CorvaneServiceKernel::IRpcEmailProtectionSignal::Method::Initialized>(false);
    fake_->ClearRecords();
    ASSERT_TRUE(Click(MainPage, L"#email-protection-not-initialized"));
    EXPECT_EQ(CountCalls<IRpcEmailProtection::Method::Enable>(), 0u);
}

// Once the service has answered, a protection installed and not initialised could not start: the page says so and
// why, not "Starting..." alone for good; without the service, or once it starts, the words go.
TEST_F(EmailProtectionTest, AProtectionThatCouldNotStartSaysWhy) {
    const auto why = [this] { return Drawn(MainPage, L"#email-protection-not-started"); };
    Script(true, false, false, 1);
    fake_->Stop();
    Open();
    EXPECT_FALSE(why()) << "nothing is known before the service answers";
    fake_->Start();
    Ping();
    ASSERT_TRUE(Click(L"Features", L"#features-show-email-protection"));
    EXPECT_EQ(State(), "off not-initialized | level- list- 1/1");
    EXPECT_TRUE(why());
    EXPECT_NE(Element(MainPage, L"#email-protection-not-started")->GetText().find(L"could not start"),
              std::wstring::npos);
    Script(true, true, true, 1);
    Emit<CorvaneServiceKernel::IRpcEmailProtectionSignal::Method::Initialized>(true);
    EXPECT_FALSE(why());
    Script(false, false, false, 1);
    Emit<CorvaneServiceKernel::IRpcEmailProtectionSignal::Method::Initialized>(false);
    EXPECT_FALSE(why()) << "a protection not installed has nothing to start";
}

TEST_F(EmailProtectionTest, ALevelWaitingForThePinShowsTheLevelInForceAndIsSentAnyway) {
    Script(true, true, true, 1);
    OpenSection();
    Emit<CorvaneServiceKernel::IRpcEmailProtectionSignal::Method::Initialized>(true);
    const struct {
        const char* name;
        bool pinOn, confirmed;
        const char* state;
    } rows[] = {
        {"no PIN", false, false, "on enabled | level+ list+ 2/1"},
        {"PIN confirmed", true, true, "on enabled | level+ list+ 2/1"},
        {"PIN waits", true, false, "on enabled | level+ list+ 1/1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fake_->Reply<IRpcPinCode::Method::Enabled>(row.pinOn);
        fake_->Reply<IRpcPinCode::Method::PinCodeConfirmed>(row.confirmed);
        ASSERT_TRUE(driver_->Select(Element(MainPage, LevelSelect), 1));
        RunUntilIdle();
        fake_->ClearRecords();
        ASSERT_TRUE(driver_->Select(Element(MainPage, LevelSelect), 2));
        RunUntilIdle();
        EXPECT_EQ(LevelsSent(), std::vector<int>{2});
        EXPECT_EQ(State(), row.state);
    }
    // The service's report brings the page to the level in force.
    Script(true, true, true, 2);
    Emit<CorvaneServiceKernel::IRpcEmailProtectionSignal::Method::AggresivityLevelChanged>(static_cast<Level>(2));
    EXPECT_EQ(State(), "on enabled | level+ list+ 2/2");
}

TEST_F(EmailProtectionTest, WithoutTheServiceTheSwitchStaysStartingAndNothingIsSent) {
    Script(true, true, true, 2);
    fake_->Stop();
    Open();
    EXPECT_EQ(State(), "off not-initialized | level- list- 1/1");
    // A level chosen now is the user's until the next update; nothing can be sent.
    const auto select = Element(MainPage, LevelSelect);
    ASSERT_TRUE(select->AsSelect()->SetSelectedValue(0));
    Page<CorvaneDesktop::View::EmailProtection>(MainPage).SelectStateChanged(select);
    RunUntilIdle();
    EXPECT_EQ(State(), "off not-initialized | level- list- 0/1");
    fake_->Start();
    EXPECT_TRUE(LevelsSent().empty());
    Ping();
    EXPECT_EQ(State(), "on enabled | level+ list+ 2/2");
}

TEST_F(EmailProtectionTest, SwitchingIsSentAndARefusalIsTold) {
    Script(true, true, true, 1);
    OpenSection();
    Emit<CorvaneServiceKernel::IRpcEmailProtectionSignal::Method::Initialized>(true);
    fake_->Fail<IRpcEmailProtection::Method::Enable>(RCF::RcfError_AccessDenied, "needs an administrator");
    ASSERT_TRUE(Click(MainPage, L"#email-protection-enabled"));
    EXPECT_EQ(ShownBox(), Refusal);
    EXPECT_EQ(State(), "on enabled | level+ list+ 1/1");
    EXPECT_EQ(logger_->Find(3000, L"needs an administrator").size(), 1u);
    ASSERT_TRUE(Click(L"MessageBox", L"#message-box-middle"));

    fake_->ClearScripts();
    Script(true, true, false, 1);
    Emit<CorvaneServiceKernel::IRpcEmailProtectionSignal::Method::Enabled>(false);
    fake_->ClearRecords();
    ASSERT_TRUE(Click(MainPage, L"#email-protection-disabled"));
    const auto sent = ArgumentsOf<IRpcEmailProtection::Method::Enable>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(std::get<0>(sent[0]));
    // Nothing changes before the service reports.
    EXPECT_EQ(State(), "off disabled | level- list- 1/1");
}

// A lower level is an administrator's: the refusal is told and the list goes back to the level in force.
TEST_F(EmailProtectionTest, ARefusedLevelIsToldAndTheListShowsTheLevelInForce) {
    Script(true, true, true, 2);
    OpenSection();
    Emit<CorvaneServiceKernel::IRpcEmailProtectionSignal::Method::Initialized>(true);
    fake_->Fail<IRpcEmailProtection::Method::AggresivityLevel::Of<void(CorvaneAntiSpam::ProtectionLevel::Enum)>>(
        RCF::RcfError_AccessDenied, "needs an administrator");
    ASSERT_TRUE(driver_->Select(Element(MainPage, LevelSelect), 0));
    RunUntilIdle();
    EXPECT_EQ(LevelsSent(), std::vector<int>{0});
    EXPECT_EQ(ShownBox(), Refusal);
    EXPECT_EQ(State(), "on enabled | level+ list+ 2/2");
    EXPECT_EQ(logger_->Find(3000, L"needs an administrator").size(), 1u);
    EXPECT_EQ(logger_->Count(4000, L"RCF::"), 0u);
}

// For a user who is no administrator the levels below the one in force are disabled (AdministratorIf(LowersLevel)),
// with the line saying who may; such a level chosen all the same (as a page's script could) sends nothing and the
// list goes back to the level in force; a higher one is sent, and the levels below it are refused in turn.
TEST_F(EmailProtectionTest, AUserWhoIsNoAdministratorIsOfferedOnlyTheLevelInForceAndHigher) {
    fake_->Reply<CorvaneServiceKernel::IRpcApplication::Method::CallerIsAdministrator>(false);
    Script(true, true, true, 1);
    OpenSection();
    Emit<CorvaneServiceKernel::IRpcEmailProtectionSignal::Method::Initialized>(true);
    const auto refused = [this] {
        std::string levels;
        const auto options = Element(MainPage, LevelSelect)->QuerySelectorAll(L"option");
        while (const auto option = options->Next())
            if (option->IsDisabled()) levels += StringHelper::ToNarrow(option->GetAttribute("value"));
        return levels;
    };
    EXPECT_EQ(refused(), "0");
    const auto line = Element(MainPage, L"#email-protection-protection-level-select-administrator-only");
    EXPECT_FALSE(line->HasAttribute("hidden"));
    EXPECT_EQ(line->GetText(), L"Only an administrator of this computer can lower the anti-spam level.");
    fake_->ClearRecords();
    driver_->Select(Element(MainPage, LevelSelect), 0);
    RunUntilIdle();
    EXPECT_TRUE(LevelsSent().empty());
    EXPECT_EQ(State(), "on enabled | level+ list+ 1/1");
    ASSERT_TRUE(driver_->Select(Element(MainPage, LevelSelect), 2));
    RunUntilIdle();
    EXPECT_EQ(LevelsSent(), std::vector<int>{2});
    Script(true, true, true, 2);
    Emit<CorvaneServiceKernel::IRpcEmailProtectionSignal::Method::AggresivityLevelChanged>(static_cast<Level>(2));
    EXPECT_EQ(refused(), "01");
}

// The switch is bound to the module's Enabled: for a user who is no administrator, switching the protection off is
// refused by its row (Turn off disabled, the line saying who may); turning it on is everyone's (sent as
// SwitchingIsSentAndARefusalIsTold shows), and a protection not installed or not started offers no way and says no
// line.
TEST_F(EmailProtectionTest, AUserWhoIsNoAdministratorIsNotOfferedTheSwitchOff) {
    fake_->Reply<CorvaneServiceKernel::IRpcApplication::Method::CallerIsAdministrator>(false);
    Script(true, true, true, 1);
    OpenSection();
    const auto line = [this] { return Element(MainPage, L"#email-protection-administrator-only"); };
    const auto disabled = [this](const wchar_t* button) {
        return Element(MainPage, std::wstring(L"#email-protection-") + button)->IsDisabled();
    };
    const struct {
        const char* name;
        bool installed, initialized, enabled;
        const char* state;
        bool lineShown;
    } rows[] = {
        {"on", true, true, true, "on enabled | level+ list+ 1/1", true},
        {"off", true, true, false, "off disabled | level- list- 1/1", false},
        {"not started", true, false, false, "off not-initialized | level- list- 1/1", false},
        {"not installed", false, false, false, "off not-installed | level- list- 1/1", false},
        {"on again", true, true, true, "on enabled | level+ list+ 1/1", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Script(row.installed, row.initialized, row.enabled, 1);
        Emit<CorvaneServiceKernel::IRpcEmailProtectionSignal::Method::Initialized>(true);
        EXPECT_EQ(State(), row.state);
        EXPECT_EQ(!line()->HasAttribute("hidden"), row.lineShown);
    }
    EXPECT_TRUE(disabled(L"enabled"));
    EXPECT_FALSE(disabled(L"disabled"));
    EXPECT_EQ(line()->GetText(), L"Only an administrator of this computer can turn off e-mail protection.");
    EXPECT_EQ(Element(MainPage, L"#email-protection-enabled")->GetAttribute("aria-describedby"),
              L"email-protection-administrator-only");
}

TEST_F(EmailProtectionTest, TheSafeListButtonOpensTheSafeList) {
    Script(true, true, true, 1);
    OpenSection();
    Emit<CorvaneServiceKernel::IRpcEmailProtectionSignal::Method::Initialized>(true);
    ASSERT_TRUE(Click(MainPage, L"#email-protection-manage-white-list"));
    EXPECT_TRUE(IsShown(L"EmailProtectionSafeList"));
    EXPECT_FALSE(IsShown(MainPage));
}

}  // namespace
}  // namespace CorvaneDesktopTests
