// The application management section on the whole page tree, against the fake service: the settings page's
// switches, clicks and texts, and its presenter's calls, PIN checks, language change and refreshes.

#include "CorvaneClient/CorvaneCommon/CallerStanding.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "PageTree.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneDesktop/AppManagement/AppManagementView.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Pin/IPinManagement.h"
#include "CorvaneDesktop/Shell/IAppManagementCoordinator.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "Localization/ILocale.h"
#include "MarkupFrame/IElementList.h"
#include "MarkupFrame/ISelectElement.h"
#include "RCF/Exception.h"

#include "RCF/Exception.h"

#include <gtest/gtest.h>

#include <functional>

namespace CorvaneDesktopTests {
namespace {

using namespace CorvaneServiceKernel;
using CorvaneDesktop::View::AppManagement;

// The fixture scripts the fake service, drives the page by clicks and reads back what a user would
// see. Replies are best set before OpenSettings, because the page asks for its state while
// connecting; a reply set later shows only after a signal or a new connection makes the page ask
// again.
class AppManagementTest : public PageTree {
  protected:
    // The address is offered: a mail service for forgotten PINs is set up.
    const ForgottenPinMailService mail_;
    // The tree connected, the settings page in front.
    void OpenSettings() {
        Open();
        Ping();
        ASSERT_TRUE(Click(L"Features", L"#features-show-app"));
        ASSERT_TRUE(IsShown(L"AppManagement"));
        Calls();
    }

    AppManagement& Settings() { return Page<AppManagement>(L"AppManagement"); }
    boost::intrusive_ptr<MarkupFrame::IElement> Find(const std::wstring& selector) {
        return Element(L"AppManagement", selector);
    }
    bool ClickOn(const std::wstring& selector) { return Click(L"AppManagement", selector); }

    // Which of these elements are not hidden, "+" between them.
    std::string Visible(const std::vector<std::wstring>& selectors) {
        // The prefix "#app-management-" is 16 characters, so "#app-management-gaming-mode-on"
        // becomes "gaming-mode-on". The result follows the order of the list passed in, and a
        // selector shorter than the prefix would make substr throw.
        std::string visible;
        for (const std::wstring& selector : selectors)
            if (Find(selector)->IsVisible())
                visible += (visible.empty() ? "" : "+") + StringHelper::ToNarrow(selector.substr(16));
        return visible;
    }

    std::int32_t ChosenLocale() { return Find(L"#app-management-locale")->AsSelect()->SelectedValue(); }

    // The locale ids sent with SetLocale, in order.
    std::vector<std::uint64_t> SentLocales() {
        // Reads whatever the fake has recorded since its records were last cleared, so a test that
        // counts must clear them first.
        std::vector<std::uint64_t> ids;
        for (const FakeService::Record& record : fake_->Records())
            if (record.Is<IRpcApplication::Method::SetLocale>())
                ids.push_back(
                    std::get<0>(FakeService::FakeService::Arguments<IRpcApplication::Method::SetLocale>(record)));
        return ids;
    }

    // The PIN service in a state: the lock's switch, a PIN, and whether the PIN is confirmed now.
    void Pin(bool enabled, bool exists, bool confirmed) {
        // Changes the answers only; the page does not move until it asks again. The module always
        // counts as initialized here, so a test of the other case sets that reply itself
        // afterwards.
        fake_->Reply<IRpcPinCode::Method::Initialized>(true);
        fake_->Reply<IRpcPinCode::Method::Enabled>(enabled);
        fake_->Reply<IRpcPinCode::Method::PinCodeExists>(exists);
        fake_->Reply<IRpcPinCode::Method::PinCodeConfirmed>(confirmed);
    }
};

// The order fixes the strings the tests expect: state text first, then the button. A button is
// named after the present state and asks for the other one: "enabled" is shown while the mode is
// on and asks for 0.
const std::vector<std::wstring> GamingMode = {L"#app-management-gaming-mode-on", L"#app-management-gaming-mode-off",
                                              L"#app-management-gaming-mode-not-initialized",
                                              L"#app-management-enabled-gaming-mode",
                                              L"#app-management-disabled-gaming-mode"};
const std::vector<std::wstring> SecurityPin = {L"#app-management-security-pin-on", L"#app-management-security-pin-off",
                                               L"#app-management-security-pin-not-initialized",
                                               L"#app-management-enabled-security-pin",
                                               L"#app-management-disabled-security-pin"};

// A user whose rows the service would refuse (no administrator) is offered none of what only an administrator may
// do: each control is disabled with the line saying who may, a click is told so at once and asks nothing, sends
// nothing; an administrator's page offers them all and no line. The standing is read once a connection.
TEST_F(AppManagementTest, WhatOnlyAnAdministratorMayDoIsDisabledForOthersWithWhoMay) {
    // The starting state is one in which each restriction bites: gaming mode off, sharing on, the
    // lock on with a PIN, and an address present.
    fake_->Reply<IRpcGamingMode::Method::Initialized>(true);
    fake_->Reply<IRpcGamingMode::Method::Enabled>(false);
    fake_->Reply<IRpcPinCode::Method::RetrievalEmail>(std::wstring(L"owner@example.test"));
    fake_->Reply<IRpcHalvenet::Method::Enabled>(true);
    Pin(true, true, false);
    // Must stand before OpenSettings: the standing is read at connection, so a later reply would
    // go unnoticed until the next one.
    fake_->Reply<IRpcApplication::Method::CallerIsAdministrator>(false);
    OpenSettings();
    // Sharing threats with the community is on: unticking it is an administrator's, told in its own words.
    const auto community = [this] { return Find(L"#app-management-halvenet-administrator-only"); };
    EXPECT_TRUE(Find(L"#app-management-enable-halvenet")->IsDisabled());
    EXPECT_EQ(community()->GetText(),
              L"Only an administrator of this computer can stop sharing threat information with the community.");
    EXPECT_FALSE(community()->HasAttribute("hidden"));
    EXPECT_EQ(Find(L"#app-management-enable-halvenet")->GetAttribute("aria-describedby"),
              L"app-management-halvenet-administrator-only");
    // Off, ticking it again is everyone's.
    Emit<IRpcHalvenetSignal::Method::Enabled>(false);
    // The restriction follows the direction of the change and not the control. The same box is
    // free while sharing is off and locked again as soon as it is on.
    EXPECT_FALSE(Find(L"#app-management-enable-halvenet")->IsDisabled());
    EXPECT_TRUE(community()->HasAttribute("hidden"));
    Emit<IRpcHalvenetSignal::Method::Enabled>(true);
    EXPECT_TRUE(Find(L"#app-management-enable-halvenet")->IsDisabled());
    // The controls that the page's own presenter guards. Gaming mode's switch is left out because
    // it is refused along another path, checked separately below.
    const wchar_t* const controls[] = {L"#app-management-change-security-pin", L"#app-management-enabled-security-pin",
                                       L"#app-management-change-email", L"#app-management-reset-all"};
    const std::wstring line = L"Only an administrator of this computer can change this.";
    for (const wchar_t* control : controls) EXPECT_TRUE(Find(control)->IsDisabled()) << StringHelper::ToNarrow(control);
    EXPECT_EQ(Find(L"#app-management-pin-administrator-only")->GetText(), line);
    EXPECT_EQ(Find(L"#app-management-reset-administrator-only")->GetText(), line);
    EXPECT_FALSE(Find(L"#app-management-pin-administrator-only")->HasAttribute("hidden"));
    // Gaming mode's switch is the settings binding's: switching it on is refused by its row and the line says who
    // may (a change sent all the same is the service's to refuse, told as ARefusedGamingMode... shows).
    const auto gamingLine = [this] { return Find(L"#app-management-gaming-mode-administrator-only"); };
    // With the mode off, this is the button that would switch it on, which is the restricted
    // direction.
    EXPECT_TRUE(Find(L"#app-management-disabled-gaming-mode")->IsDisabled());
    EXPECT_EQ(gamingLine()->GetText(), line);
    EXPECT_FALSE(gamingLine()->HasAttribute("hidden"));
    EXPECT_EQ(Find(L"#app-management-disabled-gaming-mode")->GetAttribute("aria-describedby"),
              L"app-management-gaming-mode-administrator-only");
    // On, switching it off is everyone's: no line.
    fake_->Reply<IRpcGamingMode::Method::Enabled>(true);
    // Reply and signal go together: the page takes the signal as a reason to ask again and shows
    // what the reply says, so the signal alone would leave it off.
    Emit<IRpcGamingModeSignal::Method::Enabled>(true);
    EXPECT_FALSE(Find(L"#app-management-enabled-gaming-mode")->IsDisabled());
    EXPECT_EQ(Visible(GamingMode), "gaming-mode-on+enabled-gaming-mode");
    EXPECT_TRUE(gamingLine()->HasAttribute("hidden"));
    fake_->Reply<IRpcGamingMode::Method::Enabled>(false);
    Emit<IRpcGamingModeSignal::Method::Enabled>(false);
    EXPECT_FALSE(gamingLine()->HasAttribute("hidden"));
    // Clicked all the same (a page drawn before the answer): told at once, nothing asked or sent.
    fake_->ClearRecords();
    for (const wchar_t* control : controls) {
        SCOPED_TRACE(StringHelper::ToNarrow(control));
        // Enabling the control by hand gets the click past the page, so that the presenter's own
        // check is what is tested. The box is closed after each round, or the next round could
        // pass on the old one.
        Find(control)->SetDisabled(false);
        ASSERT_TRUE(ClickOn(control));
        EXPECT_EQ(ShownBox(), "MessageBox Warning! | " + StringHelper::ToNarrow(line));
        Window().HideAllLightBoxes();
    }
    // The records were cleared before the four clicks, so these counts cover the clicks alone.
    EXPECT_EQ(CountCalls<IRpcPinCode::Method::Enable>(), 0u);
    EXPECT_EQ(CountCalls<IRpcGamingMode::Method::Enable>(), 0u);
    EXPECT_LE(CountCalls<IRpcApplication::Method::CallerIsAdministrator>(), 1u) << "asked once a connection";

    // An administrator's connection: everything offered, no line.
    fake_->Reply<IRpcApplication::Method::CallerIsAdministrator>(true);
    // A new standing needs a new connection: the service stops, the program notices, and it
    // connects again and reads the changed reply.
    fake_->Stop();
    Ping();
    fake_->Start();
    Ping();
    for (const wchar_t* control : {L"#app-management-change-security-pin", L"#app-management-reset-all",
                                   L"#app-management-change-email", L"#app-management-disabled-gaming-mode"})
        EXPECT_FALSE(Find(control)->IsDisabled()) << StringHelper::ToNarrow(control);
    EXPECT_TRUE(Find(L"#app-management-pin-administrator-only")->HasAttribute("hidden"));
    EXPECT_TRUE(gamingLine()->HasAttribute("hidden"));
    // Sharing is still on, the state that locked this box for the other user, so the difference
    // comes from the standing alone.
    EXPECT_FALSE(Find(L"#app-management-enable-halvenet")->IsDisabled());
    EXPECT_TRUE(community()->HasAttribute("hidden"));
}

// Without a mail service for forgotten PINs no address is offered: the recovery e-mail's block stays hidden.
TEST_F(AppManagementTest, NoAddressIsOfferedWithoutAMailServiceForForgottenPins) {
    // Set before the page opens and for the length of this test. The service does report an
    // address below, so a hidden block shows that the missing mail service decides, not a missing
    // address.
    const CorvaneTestSupport::ScopedEnvironment noMail("CORVANE_WEB_SERVICES", std::string("/nonexistent/WebServices.json"));
    Pin(true, true, false);
    fake_->Reply<IRpcPinCode::Method::RetrievalEmail>(std::wstring(L"owner@example.test"));
    OpenSettings();
    EXPECT_TRUE(Find(L"#app-management-email-block")->HasAttribute("hidden"));
}

// Checks the drawing alone, by calling the view directly: first the PIN lock's numbered states,
// then the gaming mode switch that the settings binding draws by name.
TEST_F(AppManagementTest, EachSwitchStateShowsItsTextsAndTheOneClickThatChangesIt) {
    OpenSettings();
    // The setter is a pointer to a member, so that a row names the method, the elements it
    // governs, the state and the result. A null result means that the state must change nothing.
    const struct {
        void (AppManagement::*set)(std::int32_t);
        const std::vector<std::wstring>& elements;
        std::int32_t state;
        const char* visible;  // empty: as before
    } rows[] = {
        {&AppManagement::SetSecurityPinState, SecurityPin, 2, "security-pin-off+security-pin-not-initialized"},
        {&AppManagement::SetSecurityPinState, SecurityPin, 3, "security-pin-on+enabled-security-pin"},
        {&AppManagement::SetSecurityPinState, SecurityPin, 4, "security-pin-off+disabled-security-pin"},
        {&AppManagement::SetSecurityPinState, SecurityPin, 0, nullptr},
        {&AppManagement::SetSecurityPinState, SecurityPin, 1, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.state);
        // Taken before the setter runs. States 0 and 1 follow state 4, so both must leave
        // "security-pin-off+disabled-security-pin" standing.
        const std::string before = Visible(row.elements);
        (Settings().*row.set)(row.state);
        EXPECT_EQ(Visible(row.elements), row.visible ? row.visible : before);
    }

    // Gaming mode's switch is bound by its module's name on the page: each face after every other, and each button
    // asks for its own value.
    const struct {
        std::int64_t value;
        const char* visible;
    } faces[] = {{CorvaneDesktop::View::ISettingControls::NotStarted, "gaming-mode-off+gaming-mode-not-initialized"},
                 {1, "gaming-mode-on+enabled-gaming-mode"},
                 {0, "gaming-mode-off+disabled-gaming-mode"}};
    // Three faces give nine pairs, a face after itself included. An element that one face forgets
    // to hide shows up only after the face that had shown it.
    for (const auto& from : faces)
        for (const auto& to : faces) {
            SCOPED_TRACE(std::string(from.visible) + " to " + to.visible);
            Settings().ShowSetting("GamingMode.Enabled", from.value);
            Settings().ShowSetting("GamingMode.Enabled", to.value);
            EXPECT_EQ(Visible(GamingMode), to.visible);
        }
    // Proves that gaming mode is the one setting the page binds by name; the PIN lock and sharing
    // have their own methods.
    EXPECT_EQ(Settings().BoundSettings(), std::vector<std::string>{"GamingMode.Enabled"});
    std::vector<std::pair<std::string, std::int64_t>> asked;
    // Scoped because the slot writes to the local list: the connection must end with the test.
    const boost::signals2::scoped_connection watch =
        Settings().ConnectSettingChanged([&](const std::string& setting, std::int64_t value, const std::wstring&) {
            asked.emplace_back(setting, value);
        });
    for (const wchar_t* button : {L"#app-management-enabled-gaming-mode", L"#app-management-disabled-gaming-mode"}) {
        // A single face shows one of the two buttons, so both are forced visible and enabled to be
        // clicked in turn.
        Find(button)->Show();
        Find(button)->SetDisabled(false);
        ASSERT_TRUE(ClickOn(button));
    }
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::int64_t>>{{"GamingMode.Enabled", 0},
                                                                        {"GamingMode.Enabled", 1}}));
}

// The test's slots are added beside the presenter's, so each click also does its real work, such
// as leaving the page or opening a light box. The loop therefore restores the scene before each
// click.
TEST_F(AppManagementTest, EachElementRaisesItsOwnEventAndTheTextsAreWrittenAsText) {
    OpenSettings();
    AppManagement& page = Settings();
    std::vector<std::string> events;
    // Makes a slot that records its name. The name is kept as a pointer, which is sound for the
    // string literals passed here.
    const auto note = [&](const char* name) { return [&events, name] { events.push_back(name); }; };
    page.OnInsertSecurityPinClicked(note("insert pin"));
    page.OnChangeSecurityPinClicked(note("change pin"));
    page.OnEnabledSecurityPinClicked(note("enabled pin"));
    page.OnDisabledSecurityPinClicked(note("disabled pin"));
    page.OnChangeEmailClicked(note("change email"));
    page.OnInsertEmailClicked(note("insert email"));
    page.OnManageIgnoredNotificationsClicked(note("ignored"));
    page.OnResetAllClicked(note("reset"));
    page.OnVisitHalvenetClicked(note("visit"));
    page.OnHalvenetSwitched([&](bool on) { events.push_back(on ? "halvenet on" : "halvenet off"); });
    page.OnLocaleChanged([&](std::uint64_t id) { events.push_back("locale " + std::to_string(id)); });

    const std::vector<std::pair<std::wstring, std::string>> clicks = {
        {L"#app-management-insert-security-pin", "insert pin"},
        {L"#app-management-change-security-pin", "change pin"},
        {L"#app-management-enabled-security-pin", "enabled pin"},
        {L"#app-management-disabled-security-pin", "disabled pin"},
        {L"#app-management-change-email", "change email"},
        {L"#app-management-insert-email", "insert email"},
        {L"#app-management-reset-all", "reset"},
        {L"#app-management-visit-halvenet", "visit"},
        {L"#app-management-manage-ignored-notifications", "ignored"},
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(StringHelper::ToNarrow(click.first));
        ASSERT_TRUE(Click(L"Features", L"#features-show-app"));
        // Brings the settings page back after a click that led away from it, as the one on the
        // ignored notifications does.
        Page<CorvaneDesktop::View::IAppManagementCoordinator>(L"AppManagementCoordinator").ShowAppManagement();
        Window().HideAllLightBoxes();
        // Whatever state the switches and buttons are in, the user reaches this one.
        for (const auto& other : clicks) Find(other.first)->Show();
        // The e-mail links can be reached only while the block around them is shown, so showing
        // the links alone is not enough.
        Find(L"#app-management-email-block")->Show();
        Find(click.first)->SetDisabled(false);
        // Cleared last, so that nothing raised while the scene was restored is counted. The
        // comparison is with the whole list, so a second event from one click fails as well.
        events.clear();
        ASSERT_TRUE(ClickOn(click.first));
        EXPECT_EQ(events, std::vector<std::string>{click.second});
    }

    // The box reports the state asked for: the other one.
    events.clear();
    // Starts from on, so the first click must report off and the second on.
    page.SetHalvenetEnabled(true);
    ASSERT_TRUE(Click(L"Features", L"#features-show-app"));
    Page<CorvaneDesktop::View::IAppManagementCoordinator>(L"AppManagementCoordinator").ShowAppManagement();
    ASSERT_TRUE(ClickOn(L"#app-management-enable-halvenet"));
    ASSERT_TRUE(ClickOn(L"#app-management-enable-halvenet"));
    ASSERT_TRUE(driver_->Select(Find(L"#app-management-locale"), 7));
    RunUntilIdle();
    EXPECT_EQ(events, (std::vector<std::string>{"halvenet off", "halvenet on", "locale 7"}));

    // 12 is in the list and 99 is not: the first is hidden, and the unknown id must pass without
    // effect.
    page.HideLocale(12);
    page.HideLocale(99);
    std::vector<std::wstring> hidden;
    const auto options = Find(L"#app-management-locale")->QuerySelectorAll(L"option");
    // Next() gives null at the end of the list, which ends the loop.
    while (const auto option = options->Next())
        if (!option->IsVisible()) hidden.push_back(option->GetAttribute("value"));
    EXPECT_EQ(hidden, std::vector<std::wstring>{L"12"});

    // An address is not markup.
    page.SetEmail(L"<b>someone@example.test</b>");
    EXPECT_EQ(Find(L"#app-management-email")->GetText(), L"<b>someone@example.test</b>");
    EXPECT_EQ(Find(L"#app-management-email")->ChildCount(), 0u);
    EXPECT_EQ(Find(L"#app-management-application-version")->GetText(), L"11.12.945.9202");
}

TEST_F(AppManagementTest, TheIgnoredNotificationsAreOneClickAwayAndTheSectionOpensOnTheSettings) {
    OpenSettings();
    ASSERT_TRUE(ClickOn(L"#app-management-manage-ignored-notifications"));
    EXPECT_TRUE(IsShown(L"AppManagementIgnoredNotifications"));
    EXPECT_FALSE(IsShown(L"AppManagement"));
    // Goes through the section's coordinator, which must bring the settings to the front again in
    // place of the subpage.
    Page<CorvaneDesktop::View::IAppManagementCoordinator>(L"AppManagementCoordinator").ShowAppManagement();
    EXPECT_TRUE(IsShown(L"AppManagement"));

    // The click opens a question and must not reset anything by itself.
    ASSERT_TRUE(ClickOn(L"#app-management-reset-all"));
    EXPECT_EQ(ShownLightBox(), "ResetConfirmation");
}

TEST_F(AppManagementTest, CommunityThreatSharingSwitchesThroughTheServiceAndOpensItsPage) {
    // Replaces the site's address for this test, so the link can be checked against a known
    // beginning.
    const CorvaneTestSupport::ScopedEnvironment site("CORVANE_HALVENET_SITE", "http://halvenet.test/about");
    OpenSettings();
    // Draws the box as on without a call, so that the click asks for off. The records are cleared
    // next, and the last one is then the call under test.
    Settings().SetHalvenetEnabled(true);
    fake_->ClearRecords();
    ASSERT_TRUE(ClickOn(L"#app-management-enable-halvenet"));
    ASSERT_EQ(CountCalls<IRpcHalvenet::Method::Enable>(), 1u);
    EXPECT_FALSE(
        std::get<0>(FakeService::FakeService::Arguments<IRpcHalvenet::Method::Enable>(fake_->Records().back())));

    ASSERT_TRUE(ClickOn(L"#app-management-visit-halvenet"));
    ASSERT_EQ(shell_->opened.size(), 1u);
    // rfind with position 0 looks at the beginning only, so this means "starts with". The value of
    // utm_source is left open, and the next line pins the two parameters after it.
    EXPECT_EQ(shell_->opened[0].rfind("http://halvenet.test/about?utm_source=", 0), 0u) << shell_->opened[0];
    EXPECT_NE(shell_->opened[0].find("&utm_medium=med0001&utm_campaign=cam00001"), std::string::npos);
}

// The lock's switch-off and community threat sharing's switch go through the refusal helper: a refusal and any other
// failure are told in the box, and the switch stays as it was (it changes only on the service's callback).
TEST_F(AppManagementTest, ARefusedOrFailedSwitchIsToldAndStays) {
    // The service holds sharing on.
    fake_->Reply<IRpcHalvenet::Method::Enabled>(true);
    OpenSettings();
    // A row holds all that differs between the two switches: how to make its call fail, how to
    // draw it on, what to click, how to read its face and its refusal text. With two failures
    // each, the loop makes four runs.
    const struct {
        const char* name;
        std::function<void(FakeService::FakeService&, int, const char*)> fail;
        std::function<void(AppManagement&)> show;
        const wchar_t* click;
        std::function<std::string()> face;
        // What a refusal is told as: what the switch changes, not "protection" for the community's.
        const wchar_t* refused;
    } switches[] = {
        {"the lock off",
         [](FakeService::FakeService& f, int error, const char* text) {
             f.Fail<IRpcPinCode::Method::Enable>(error, text);
         },
         [](AppManagement& page) { page.SetSecurityPinState(3); }, L"#app-management-enabled-security-pin",
         [this] { return Visible(SecurityPin); },
         L"Only an administrator of this computer can turn off or lower this protection."},
        {"sharing off",
         [](FakeService::FakeService& f, int error, const char* text) {
             f.Fail<IRpcHalvenet::Method::Enable>(error, text);
         },
         [](AppManagement& page) { page.SetHalvenetEnabled(true); }, L"#app-management-enable-halvenet",
         [this] {
             return Find(L"#app-management-enable-halvenet")->IsChecked() ? std::string("on") : std::string("off");
         },
         L"Only an administrator of this computer can stop sharing threat information with the community."},
    };
    // A refused access is told in the switch's own words. Other errors are told from the service's
    // text, made a sentence: "the change was not queued" becomes "The change was not queued."
    // after the general opening.
    const struct {
        int error;
        const char* serviceText;
        const wchar_t* shown;  // null: the switch's own refusal
    } failures[] = {
        {RCF::RcfError_AccessDenied, "needs an administrator", nullptr},
        {RCF::RcfError_Busy, "the change was not queued", L"The change was not made. The change was not queued."},
    };
    for (const auto& row : switches) {
        for (const auto& failure : failures) {
            SCOPED_TRACE(std::string(row.name) + " " + failure.serviceText);
            // Drawn as on again in each run, so that every click is a switch-off and the face read
            // next is the one that must survive.
            row.show(Settings());
            const std::string before = row.face();
            row.fail(*fake_, failure.error, failure.serviceText);
            ASSERT_TRUE(ClickOn(row.click));
            RunUntilIdle();
            EXPECT_EQ(ShownLightBox(), "MessageBox");
            EXPECT_EQ(Element(L"MessageBox", L"#message-box-text")->GetText(),
                      failure.shown ? failure.shown : row.refused);
            EXPECT_EQ(row.face(), before);
            // Closed before the next run, which would otherwise find this box and pass without
            // showing its own.
            Window().HideAllLightBoxes();
        }
    }
}

TEST_F(AppManagementTest, WithoutTheServiceOnlyThePinSetUpOpens) {
    fake_->Reply<IRpcGamingMode::Method::Initialized>(true);
    Pin(true, true, false);
    OpenSettings();
    fake_->Stop();
    Ping();
    // Closes whatever the lost connection may have brought up, so that "none" below speaks for the
    // clicks.
    Window().HideAllLightBoxes();
    fake_->ClearRecords();
    for (const wchar_t* selector :
         {L"#app-management-disabled-gaming-mode", L"#app-management-enabled-gaming-mode",
          L"#app-management-change-security-pin", L"#app-management-insert-email", L"#app-management-change-email"}) {
        // The page may hide or disable these without a service. They are forced open because the
        // presenter itself has to drop the click.
        Find(selector)->Show();
        Find(selector)->SetDisabled(false);
        Find(L"#app-management-email-block")->Show();
        ASSERT_TRUE(ClickOn(selector)) << StringHelper::ToNarrow(selector);
    }
    // Three views of the same silence: no calls, no light box, and nothing recorded by the
    // service.
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(ShownLightBox(), "none");
    EXPECT_TRUE(fake_->Records().empty());

    Find(L"#app-management-insert-security-pin")->Show();
    // Set to a different scenario first, so that "pin-first-time" can come only from the click.
    // Setting up a first PIN must open even with no service to ask.
    Element(L"PinManagement", L"#pin-management")->SetAttribute("scenario", L"email-change");
    ASSERT_TRUE(ClickOn(L"#app-management-insert-security-pin"));
    EXPECT_EQ(Element(L"PinManagement", L"#pin-management")->GetAttribute("scenario"), L"pin-first-time");
    EXPECT_EQ(ShownLightBox(), "PinManagement");
}

// The lock is off and its button is clicked with no PIN, with a confirmed one and with an
// unconfirmed one. The outcomes are the set-up page, a call at once, and the PIN prompt. The third
// is then carried through to the end.
TEST_F(AppManagementTest, TurningTheLockOnAsksForThePinOnlyWhenOneExistsAndIsNotConfirmed) {
    using CorvaneDesktop::View::IPinValidation;
    const struct {
        const char* name;
        bool exists, confirmed;
        const wchar_t* management;  // the PIN management page's scenario afterwards
        std::string shown;
        IPinValidation::ValidationScenario::Enum prompt;
        std::size_t sentAtOnce;
    } rows[] = {
        {"no PIN", false, false, L"pin-first-time", "PinManagement", IPinValidation::ValidationScenario::None, 0},
        {"a confirmed PIN", true, true, L"pin-migration", "none", IPinValidation::ValidationScenario::None, 1},
        {"a PIN not confirmed", true, false, L"pin-migration", "PinValidation",
         IPinValidation::ValidationScenario::DesktopPinManagement, 0},
    };
    OpenSettings();
    IPinValidation& prompt = Page<IPinValidation>(L"PinValidation");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Pin(false, row.exists, row.confirmed);
        Window().HideAllLightBoxes();
        // Both pages are put in a known scenario before each row. The "pin-migration" expected in
        // the last two rows is the value set here: the click must leave the management page alone.
        prompt.SetValidationScenario(IPinValidation::ValidationScenario::None);
        Page<CorvaneDesktop::View::IPinManagement>(L"PinManagement")
            .SetScenario(CorvaneDesktop::View::IPinManagement::Scenario::PinMigration);
        fake_->ClearRecords();
        Settings().SetSecurityPinState(4);
        ASSERT_TRUE(ClickOn(L"#app-management-disabled-security-pin"));
        EXPECT_EQ(Element(L"PinManagement", L"#pin-management")->GetAttribute("scenario"), row.management);
        EXPECT_EQ(ShownLightBox(), row.shown);
        EXPECT_EQ(prompt.GetValidationScenario(), row.prompt);
        EXPECT_EQ(CountCalls<IRpcPinCode::Method::EnableWithoutPinRequest>(), row.sentAtOnce);
    }
    // Logged once over all three rows, so the prompt was forced only for the PIN that was not
    // confirmed.
    EXPECT_EQ(logger_->Count(2000, L"Force pin code check. Showing pin code request."), 1u);
    EXPECT_EQ(Element(L"PinValidation", L"#pin-validation")->GetAttribute("scenario"), L"enter-pin");
    // The service's confirmation of some other entry runs nothing: the prompt's own check decides.
    Emit<IRpcPinCodeSignal::Method::PinCodeConfirmed>(true);
    // Still zero since the last row cleared the records: a bare confirmation signal must not
    // switch the lock on, as it may answer another program's prompt.
    EXPECT_EQ(CountCalls<IRpcPinCode::Method::EnableWithoutPinRequest>(), 0u);
    // The prompt and its scenario are set up again, so that what follows does not depend on what
    // the signal did to them.
    Window().ShowPinValidation();
    prompt.SetValidationScenario(IPinValidation::ValidationScenario::DesktopPinManagement);
    // The PIN typed and confirmed, the lock goes on.
    fake_->Reply<IRpcPinCode::Method::PinCodeConfirmed>(true);
    // One digit to a field, 1 to 4, so the PIN entered is 1234.
    for (int i = 1; i <= 4; ++i)
        ASSERT_TRUE(driver_->Type(Element(L"PinValidation", L"#pin-validation-enter-pin-pin-" + std::to_wstring(i)),
                                  std::to_wstring(i)));
    ASSERT_TRUE(Click(L"PinValidation", L"#pin-validation-enter-pin-submit"));
    EXPECT_EQ(CountCalls<IRpcPinCode::Method::Enabled>(), 0u);
    // Waits because the call may reach the service after the click has returned; reading the
    // records at once could miss it.
    ASSERT_TRUE(fake_->WaitFor(
        [](const FakeService::Record& r) { return r.Is<IRpcPinCode::Method::EnableWithoutPinRequest>(); }));
    EXPECT_TRUE(std::get<0>(FakeService::FakeService::Arguments<IRpcPinCode::Method::EnableWithoutPinRequest>(
        fake_->Records()[fake_->Records().size() - 1])));
    EXPECT_EQ(ShownLightBox(), "none");

    // Turning it off asks the desktop nothing.
    fake_->ClearRecords();
    Settings().SetSecurityPinState(3);
    // Switching off uses Enable and not EnableWithoutPinRequest. The sum of zero below means that
    // neither the lock's state nor the confirmation was asked for.
    ASSERT_TRUE(ClickOn(L"#app-management-enabled-security-pin"));
    EXPECT_EQ(CountCalls<IRpcPinCode::Method::Enable>(), 1u);
    EXPECT_EQ(CountCalls<IRpcPinCode::Method::Enabled>() + CountCalls<IRpcPinCode::Method::PinCodeConfirmed>(), 0u);
}

TEST_F(AppManagementTest, AChosenLanguageReachesTheServiceWhateverThePinCheckFinds) {
    LoadLocalization();
    OpenSettings();
    // The id is sent in every row; the PIN decides only what the list shows meanwhile. It keeps 7,
    // but with the lock on and the PIN unconfirmed it returns to 0. A failed PIN check counts as
    // no obstacle and is logged once.
    const struct {
        const char* name;
        std::function<void()> script;
        std::int32_t listShows;
        std::size_t failures;
    } rows[] = {
        {"lock off", [&] { Pin(false, true, false); }, 7, 0},
        {"lock on, PIN confirmed", [&] { Pin(true, true, true); }, 7, 0},
        {"lock on, PIN not confirmed", [&] { Pin(true, true, false); }, 0, 0},
        {"PIN interface failing",
         [&] { fake_->Fail<IRpcPinCode>(FakeService::AllMethods, RCF::RcfError_FeatureNotAvailable, "not built"); }, 7,
         1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Drops the replies of the row before, so that each row starts from the fake's defaults
        // plus its own script.
        fake_->ClearScripts();
        row.script();
        fake_->ClearRecords();
        logger_->Clear();
        // The list is put back to 0 first; choosing 7 while 7 still stands would be no change and
        // raise no event.
        Settings().SelectLocale(0);
        ASSERT_TRUE(driver_->Select(Find(L"#app-management-locale"), 7));
        RunUntilIdle();
        EXPECT_EQ(SentLocales(), std::vector<std::uint64_t>{7});
        EXPECT_EQ(ChosenLocale(), row.listShows);
        const auto failures = logger_->Find(4000, L"RCF::RemoteException:not built");
        ASSERT_EQ(failures.size(), row.failures);
        // Three rows expect no failure, and their empty result has no first entry to read.
        if (!failures.empty()) {
            EXPECT_EQ(failures[0].function, "CorvaneDesktop::Presenter::AppManagement::ChangeLocale");
        }
    }

    // The first language's id is sent as it is.
    fake_->ClearScripts();
    fake_->ClearRecords();
    // Id 0 is a real language: code that took zero for "nothing chosen" would send nothing here.
    Settings().SelectLocale(7);
    ASSERT_TRUE(driver_->Select(Find(L"#app-management-locale"), 0));
    RunUntilIdle();
    EXPECT_EQ(SentLocales(), std::vector<std::uint64_t>{0});

    // The service's answer switches the language; the list and the page follow it.
    fake_->ClearScripts();
    // The sharing reply is turned on to serve as a probe: the box can become checked only if the
    // language change made the page ask the service again.
    fake_->Reply<IRpcHalvenet::Method::Enabled>(true);
    fake_->ClearRecords();
    // The list, the current locale and the window all follow this signal. Choosing an entry merely
    // sends the request.
    Emit<IRpcApplicationSignal::Method::RequestLocaleChange>(std::uint64_t(5));
    EXPECT_EQ(CorvaneDesktop::Main::Instance()->LocalizationDirector()->CurrentLocale()->Id(), 5u);
    EXPECT_EQ(ChosenLocale(), 5);
    EXPECT_TRUE(Find(L"#app-management-enable-halvenet")->IsChecked());
    EXPECT_GT(driver_->GetWindowState(Window().GetWindow()).refreshCount, 0u);
}

// A language the service did not take is told where the user chose it, and the list goes back to the one in force.
TEST_F(AppManagementTest, ALanguageTheServiceDidNotTakeIsToldAndTheListShowsTheOneInForce) {
    LoadLocalization();
    OpenSettings();
    // Read before the choice, since this is the value the list has to return to.
    const std::int32_t inForce = ChosenLocale();
    // The box shows just "Busy.": the method's name in front of the service's text is dropped and
    // the rest is made a sentence.
    fake_->Fail<IRpcApplication::Method::SetLocale>(RCF::RcfError_Busy, "IRpcApplication::SetLocale: busy");
    ASSERT_TRUE(driver_->Select(Find(L"#app-management-locale"), 7));
    RunUntilIdle();
    EXPECT_EQ(SentLocales(), std::vector<std::uint64_t>{7});
    EXPECT_EQ(ShownLightBox(), "MessageBox");
    EXPECT_EQ(Element(L"MessageBox", L"#message-box-text")->GetText(),
              L"The change was not made. Busy.");
    EXPECT_EQ(ChosenLocale(), inForce);
}

// Refreshes are compared with a count taken beforehand, because opening the window may already
// have caused some. Exactly one more is allowed for a real change and none for a repeated one.
TEST_F(AppManagementTest, TheMainWindowTranslatesItselfAgainOnEveryLanguageChange) {
    LoadLocalization();
    Open();
    const auto director = CorvaneDesktop::Main::Instance()->LocalizationDirector();
    const std::uint64_t before = driver_->GetWindowState(Window().GetWindow()).refreshCount;
    director->SetCurrentLocale(3);
    // Runs the queued work to its end before counting; without it the second check could pass
    // merely because a refresh was still waiting.
    RunUntilIdle();
    EXPECT_EQ(driver_->GetWindowState(Window().GetWindow()).refreshCount, before + 1);
    // The same language again is no change.
    director->SetCurrentLocale(3);
    RunUntilIdle();
    EXPECT_EQ(driver_->GetWindowState(Window().GetWindow()).refreshCount, before + 1);
}

TEST_F(AppManagementTest, LanguagesWithoutACatalogueAreHiddenAndLoggedOnce) {
    LoadLocalization();
    OpenSettings();
    // The default skin holds no catalogue: English alone is offered.
    std::vector<std::wstring> offered;
    const auto options = Find(L"#app-management-locale")->QuerySelectorAll(L"option");
    while (const auto option = options->Next())
        if (option->IsVisible()) offered.push_back(option->GetAttribute("value"));
    EXPECT_EQ(offered, std::vector<std::wstring>{L"0"});
    const auto german = logger_->Find(2000, L"Locale de isn't available");
    ASSERT_EQ(german.size(), 1u);
    // The logged function shows that the entries are hidden while the list is set up, and not when
    // the user picks one.
    EXPECT_EQ(german[0].function, "CorvaneDesktop::Presenter::AppManagement::InitLocaleList");
    EXPECT_EQ(logger_->Count(2000, L"Locale en isn't available"), 0u);
}

TEST_F(AppManagementTest, TheRefreshesShowWhatTheServiceReports) {
    fake_->Reply<IRpcGamingMode::Method::Initialized>(true);
    fake_->Reply<IRpcGamingMode::Method::Enabled>(false);
    Pin(true, true, false);
    // An empty address has two effects: the text reads "N/A", and the link offered is the one to
    // insert an address and not to change it.
    fake_->Reply<IRpcPinCode::Method::RetrievalEmail>(std::wstring());
    OpenSettings();
    EXPECT_EQ(Visible(GamingMode), "gaming-mode-off+disabled-gaming-mode");
    EXPECT_EQ(Visible(SecurityPin), "security-pin-on+enabled-security-pin");
    EXPECT_EQ(Find(L"#app-management-email")->GetText(), L"N/A");
    // A PIN exists, so changing it is offered and inserting one is not; for the address it is the
    // other way round.
    EXPECT_EQ(Visible({L"#app-management-insert-email", L"#app-management-change-email",
                       L"#app-management-insert-security-pin", L"#app-management-change-security-pin"}),
              "insert-email+change-security-pin");
    EXPECT_FALSE(Find(L"#app-management-change-security-pin")->IsDisabled());

    // The PIN module not initialized.
    fake_->Reply<IRpcPinCode::Method::Initialized>(false);
    fake_->Reply<IRpcPinCode::Method::PinCodeExists>(false);
    Emit<IRpcPinCodeSignal::Method::Enabled>(true);
    // The signal says the lock is on, yet the page shows it off and not initialized: it goes by
    // the fresh replies and not by the signal's value.
    EXPECT_EQ(Visible(SecurityPin), "security-pin-off+security-pin-not-initialized");
    EXPECT_EQ(Visible({L"#app-management-insert-security-pin", L"#app-management-change-security-pin",
                       L"#app-management-email-block"}),
              "");
    for (const wchar_t* selector :
         {L"#app-management-change-security-pin", L"#app-management-change-email", L"#app-management-insert-email"})
        EXPECT_TRUE(Find(selector)->IsDisabled()) << StringHelper::ToNarrow(selector);

    // A new PIN is news for the page, not a text it keeps or logs.
    fake_->Reply<IRpcPinCode::Method::Initialized>(true);
    fake_->Reply<IRpcPinCode::Method::PinCodeExists>(true);
    fake_->Reply<IRpcPinCode::Method::RetrievalEmail>(std::wstring(L"someone@example.test"));
    // The signal carries the new PIN itself. The page uses it only as a reason to ask again, which
    // the new address proves, and the loop below looks for the digits in every line logged so far.
    Emit<IRpcPinCodeSignal::Method::SecurityPinChanged>(std::wstring(L"4711"));
    EXPECT_EQ(Find(L"#app-management-email")->GetText(), L"someone@example.test");
    for (const auto& line : logger_->Lines())
        EXPECT_EQ(line.message.find(L"4711"), std::wstring::npos) << StringHelper::ToNarrow(line.message);

    // Community threat-sharing switched elsewhere: the box follows without asking the service.
    Settings().SetHalvenetEnabled(true);
    fake_->ClearRecords();
    Emit<IRpcHalvenetSignal::Method::Enabled>(false);
    EXPECT_FALSE(Find(L"#app-management-enable-halvenet")->IsChecked());
    // Unlike gaming mode and the PIN, the box takes the signal's own value, so no question may
    // reach the service.
    EXPECT_TRUE(fake_->Records().empty());
}

TEST_F(AppManagementTest, GamingModeSwitchesThroughTheServiceAndFollowsItsCallback) {
    fake_->Reply<IRpcGamingMode::Method::Initialized>(true);
    OpenSettings();
    ASSERT_TRUE(ClickOn(L"#app-management-disabled-gaming-mode"));
    ASSERT_EQ(CountCalls<IRpcGamingMode::Method::Enable>(), 1u);
    // The reply stays true while the signals say true and then false. The page must end up on, and
    // the two questions counted show that no signal was merged with the other or dropped.
    fake_->Reply<IRpcGamingMode::Method::Enabled>(true);
    fake_->ClearRecords();
    // Each callback reaches the page, in order; its value is not what the page shows: it asks again.
    Emit<IRpcGamingModeSignal::Method::Enabled>(true);
    Emit<IRpcGamingModeSignal::Method::Enabled>(false);
    EXPECT_EQ(CountCalls<IRpcGamingMode::Method::Initialized>(), 2u);
    EXPECT_EQ(Visible(GamingMode), "gaming-mode-on+enabled-gaming-mode");
    fake_->ClearRecords();
    ASSERT_TRUE(ClickOn(L"#app-management-enabled-gaming-mode"));
    // The click while on must send one call, and its argument must be false.
    ASSERT_EQ(CountCalls<IRpcGamingMode::Method::Enable>(), 1u);
    EXPECT_FALSE(
        std::get<0>(FakeService::FakeService::Arguments<IRpcGamingMode::Method::Enable>(fake_->Records().back())));
}

// Gaming mode silences every user's warnings: switching it on is an administrator's, and a refusal is told.
TEST_F(AppManagementTest, ARefusedGamingModeIsToldAndTheSwitchStaysOff) {
    fake_->Reply<IRpcGamingMode::Method::Initialized>(true);
    fake_->Reply<IRpcGamingMode::Method::Enabled>(false);
    OpenSettings();
    fake_->Fail<IRpcGamingMode::Method::Enable>(RCF::RcfError_AccessDenied, "needs an administrator");
    ASSERT_TRUE(ClickOn(L"#app-management-disabled-gaming-mode"));
    EXPECT_EQ(CountCalls<IRpcGamingMode::Method::Enable>(), 1u);
    // The box tells the refusal, and the face is still off because no callback from the service
    // has changed it.
    EXPECT_EQ(ShownBox(), Refusal);
    EXPECT_EQ(Visible(GamingMode), "gaming-mode-off+disabled-gaming-mode");
    // A refusal is an expected answer: it is logged once at 3000 and leaves nothing at 4000, where
    // the next failure test finds its line.
    EXPECT_EQ(logger_->Count(3000, L"needs an administrator"), 1u);
    EXPECT_EQ(logger_->Count(4000, L"RCF::"), 0u);
}

// Several connections are made again after a loss. The page must refresh once, when the last of
// them stands, and not once for each or in between.
TEST_F(AppManagementTest, AReconnectionRefreshesThePageOnceAfterTheOtherConnections) {
    OpenSettings();
    fake_->Stop();
    Ping();
    fake_->ClearRecords();
    fake_->Start();
    Ping();
    // A copy, so that the positions compared below all belong to the same list.
    const std::vector<FakeService::Record> records = fake_->Records();
    // firstRefresh starts past the end. With no refresh at all the order check would therefore
    // still pass, which is why the count of exactly one is checked too.
    std::size_t lastIdentify = 0, firstRefresh = records.size(), refreshes = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].IsIdentify()) lastIdentify = i;
        if (records[i].Is<IRpcGamingMode::Method::Initialized>()) {
            ++refreshes;
            firstRefresh = std::min(firstRefresh, i);
        }
    }
    EXPECT_EQ(refreshes, 1u);
    EXPECT_GT(firstRefresh, lastIdentify);
}

TEST_F(AppManagementTest, AClickWhoseCallFailsLogsOneLineIsToldAndLeavesThePageUsable) {
    fake_->Reply<IRpcGamingMode::Method::Initialized>(true);
    OpenSettings();
    // This error is not a refusal, so it takes the general path: one line at 4000 and a box that
    // begins with "The change was not made."
    fake_->Fail<IRpcGamingMode::Method::Enable>(RCF::RcfError_FeatureNotAvailable, "feature not available");
    // Counts lost connections from here on. A failed call must not be taken for one, or the whole
    // program would go offline over a single click.
    std::size_t disconnected = 0;
    const boost::signals2::scoped_connection watch =
        CorvaneCommon::ApplicationServer::Instance()->OnDisconnected([&] { ++disconnected; });
    ASSERT_TRUE(ClickOn(L"#app-management-disabled-gaming-mode"));
    const auto failures = logger_->Find(4000, L"RCF::RemoteException:feature not available");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].function, "CorvaneDesktop::Presenter::AppManagement::AttachEvents");
    // The failure is told where the user clicked; once that box is closed the page works on.
    EXPECT_EQ(ShownBox(), "MessageBox Error | The change was not made. Feature not available.");
    Window().HideAllLightBoxes();
    // A second click with a visible result shows that the exception did not cut the page's events
    // off.
    ASSERT_TRUE(ClickOn(L"#app-management-reset-all"));
    EXPECT_EQ(ShownLightBox(), "ResetConfirmation");
    // Gives a disconnection the chance to show before the count is read; the client must still be
    // there afterwards.
    Ping();
    EXPECT_EQ(disconnected, 0u);
    EXPECT_TRUE(CorvaneCommon::ApplicationServer::Instance()->Client());
}

}  // namespace
}  // namespace CorvaneDesktopTests
