// The firewall's advanced settings page, its view and its presenter, on the whole page tree against the fake
// service.

#include "NetworkProtectionTestSupport.h"

#include "CorvaneDesktop/NetworkProtection/NetworkProtectionAdvancedSettingsView.h"
#include "CorvaneDesktop/Protection/INetworkProtectionCoordinator.h"
#include "CorvaneServiceKernel/IRpcApplication.h"
#include "CorvaneServiceKernel/IRpcPinCode.h"
#include "MarkupFrame/ISelectElement.h"
#include "RCF/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace CorvaneDesktopTests {
namespace {

using namespace CorvaneServiceKernel;
using CorvaneDesktop::View::NetworkProtectionAdvancedSettings;
using CorvaneNetworkProtection::Action;

// The methods this page's tests follow, by the ids the service's records carry (a namespace of their own: the
// page tests are compiled in batches).
namespace Id {
using M = IRpcNetworkProtection::Method;
constexpr int Identify = M::Identify::id;
constexpr int Installed = M::Installed::id;
constexpr int Initialized = M::Initialized::id;
constexpr int Enabled = M::Enabled::id;
constexpr int EnableIsc = M::EnableIsc::id;
constexpr int EnabledIsc = M::EnabledIsc::id;
constexpr int EnableBlockPortScans = M::EnableBlockPortScans::id;
constexpr int EnabledBlockPortScans = M::EnabledBlockPortScans::id;
constexpr int EnableMonitorProcessChanges = M::EnableMonitorProcessChanges::id;
constexpr int EnabledMonitorProcessChanges = M::EnabledMonitorProcessChanges::id;
// The service has two methods named DefaultAction, told apart by signature. Of<void(...)> picks
// the one that sets the action and Of<...()> the one that reads it, so each has an id of its own
// and the tests can tell a write from a read-back.
constexpr int SetDefaultAction = M::DefaultAction::Of<void(CorvaneNetworkProtection::Action::Enum)>::id;
constexpr int DefaultAction = M::DefaultAction::Of<CorvaneNetworkProtection::Action::Enum()>::id;
constexpr int QueryAdapters = M::QueryAdapters::id;
constexpr int QueryRules = M::QueryRules::id;
}  // namespace Id

const wchar_t* const SettingsPage = L"NetworkProtectionAdvancedSettings";
// Joined with a suffix this gives the selector of one element, so "block-port-scans" and "enabled"
// lead to "#network-protection-advanced-settings-block-port-scans-enabled". The leading # belongs
// to the selector and not to the element's id, which matters where an aria-describedby value is
// compared.
const std::wstring SettingsPrefix = L"#network-protection-advanced-settings-";
// The parts of a switch that may be drawn, in the order the expected strings name them: a running
// switch reads "on enabled" or "off disabled", one whose firewall has not started "off
// not-initialized". Reordering this list can change what those strings have to say.
const std::vector<const wchar_t*> Suffixes = {L"on", L"off", L"not-initialized", L"enabled", L"disabled"};

// Fixture for the settings page. A test scripts the fake service's answers, opens the page, then
// acts through a click, a list choice or a service callback, and checks both what is drawn and
// which calls the fake recorded.
class NetworkProtectionAdvancedSettingsTest : public NetworkProtectionPageTest {
  protected:
    // The section, then this page through the main page's link.
    void OpenPage() {
        // Answers that the first reading must see have to be scripted before OpenPage, because
        // opening the section is what makes the page ask for them. The ASSERT macros compile only
        // in a function that returns void, so this helper cannot hand back a result.
        ScriptNetworkProtection(true, true, true);
        OpenSection();
        ASSERT_TRUE(PageTree::Click(L"NetworkProtection", L"#network-protection-advanced-settings"));
        ASSERT_TRUE(IsShown(SettingsPage));
    }
    // The three switches as the service answers.
    void ScriptSwitches(bool isc, bool portScans, bool monitor) {
        // This changes only what the fake will answer. A page that is already open keeps its old
        // faces until a callback or a new connection makes it read again, and several tests rely
        // on that gap.
        fake_->Reply<IRpcNetworkProtection::Method::EnabledIsc>(isc);
        fake_->Reply<IRpcNetworkProtection::Method::EnabledBlockPortScans>(portScans);
        fake_->Reply<IRpcNetworkProtection::Method::EnabledMonitorProcessChanges>(monitor);
    }
    bool Click(const std::wstring& suffix) { return PageTree::Click(SettingsPage, SettingsPrefix + suffix); }
    std::string Switch(const std::wstring& name) { return DrawnOf(SettingsPage, SettingsPrefix + name, Suffixes); }
    // One string for all three switches in a fixed order, so that each comparison also catches a
    // change that reached the wrong switch.
    std::string Switches() {
        return Switch(L"internet-connection-sharing") + " | " + Switch(L"block-port-scans") + " | " +
               Switch(L"monitor-process-changes");
    }
    std::int32_t ListedAction() {
        return Element(SettingsPage, SettingsPrefix + L"default-action")->AsSelect()->SelectedValue();
    }
    bool Choose(std::int32_t action) {
        // The driver acts as the user would and gives false for a list that is disabled. The queue
        // is then run until idle, so calls and redraws set off by the choice are done before the
        // test looks at them.
        const bool chosen = driver_->Select(Element(SettingsPage, SettingsPrefix + L"default-action"), action);
        RunUntilIdle();
        return chosen;
    }
    NetworkProtectionAdvancedSettings& View() { return Page<NetworkProtectionAdvancedSettings>(SettingsPage); }
    // The setters sent, "<method> <value>", oldest first.
    std::vector<std::string> SwitchesSent() {
        // Maps the id of a setter to the name used in expected strings. Calls that are not in this
        // map, the getters among them, are left out of the result.
        static const std::map<int, std::string> setters = {
            {Id::EnableIsc, "EnableIsc"},
            {Id::EnableBlockPortScans, "EnableBlockPortScans"},
            {Id::EnableMonitorProcessChanges, "EnableMonitorProcessChanges"}};
        std::vector<std::string> sent;
        for (const FakeService::Record& record : fake_->Records()) {
            const auto setter = setters.find(record.methodId);
            // The interface is checked as well as the id, since an id alone does not say which
            // interface a record belongs to. Both conditions must hold before the arguments are
            // cast: any_cast throws if the record holds anything but a tuple of one bool.
            if (record.Is<IRpcNetworkProtection>(record.methodId) && setter != setters.end())
                sent.push_back(setter->second + " " +
                               (std::get<0>(std::any_cast<std::tuple<bool>>(record.arguments)) ? "true" : "false"));
        }
        return sent;
    }
    std::vector<Action::Enum> ActionsSent() {
        std::vector<Action::Enum> sent;
        // Naming the setter's signature keeps the reads of the default action out of this list.
        for (const auto& arguments : ArgumentsOf<
                 IRpcNetworkProtection::Method::DefaultAction::Of<void(CorvaneNetworkProtection::Action::Enum)>>())
            sent.push_back(std::get<0>(arguments));
        return sent;
    }
};

// The switches' faces are the page's by name (shown-while): on, off, and the firewall not started yet, from any face
// before, never two at once.
TEST_F(NetworkProtectionAdvancedSettingsTest, EachSwitchShowsEachOfItsThreeFacesFromAnyOther) {
    using CorvaneDesktop::View::ISettingControls;
    // All three start as on, so the faces drawn later in this test come from ShowSetting and not
    // from the first reading.
    ScriptSwitches(true, true, true);
    OpenPage();
    const struct {
        const char* setting;
        const wchar_t* name;
    } switches[] = {{"EnabledIsc", L"internet-connection-sharing"},
                    {"EnabledBlockPortScans", L"block-port-scans"},
                    {"EnabledMonitorProcessChanges", L"monitor-process-changes"}};
    const struct {
        std::int64_t value;
        const char* drawn;
    } faces[] = {{ISettingControls::NotStarted, "off not-initialized"}, {1, "on enabled"}, {0, "off disabled"}};
    for (const auto& each : switches) {
        SCOPED_TRACE(each.setting);
        // Every face after every other one.
        for (const auto& before : faces)
            for (const auto& after : faces) {
                // The view is called directly, with no service call between. Three faces before
                // and three after give nine pairs for each switch, a face followed by itself
                // included, which shows that drawing the same state twice leaves it as it was.
                View().ShowSetting(each.setting, before.value);
                ASSERT_EQ(Switch(each.name), before.drawn);
                View().ShowSetting(each.setting, after.value);
                EXPECT_EQ(Switch(each.name), after.drawn) << before.drawn;
            }
    }
    // The faces of one switch are its own.
    View().ShowSetting("EnabledIsc", ISettingControls::NotStarted);
    // The loops end on the pair disabled to disabled for every switch, so all three stand at "off
    // disabled" here although the service was scripted to answer true. Only the first one was then
    // moved.
    EXPECT_EQ(Switches(), "off not-initialized | off disabled | off disabled");
}

TEST_F(NetworkProtectionAdvancedSettingsTest, StartedReadsEverySettingInOrderAndEachSwitchShowsItsState) {
    ScriptSwitches(true, false, true);
    fake_->Reply<IRpcNetworkProtection::Method::DefaultAction>(Action::Report);
    OpenPage();
    EXPECT_EQ(Switches(), "on enabled | off disabled | on enabled");
    EXPECT_EQ(ListedAction(), Action::Report);

    // A new connection: the three switches, each after Initialized, then the default action; not initialised, no
    // switch's getter is asked and the default action still is.
    const auto reconnect = [&] {
        // The first Ping lets the client notice that the service is gone and the second one
        // connects it again. The records are cleared between them, so what remains are the calls
        // of the new connection.
        fake_->Stop();
        Ping();
        fake_->Start();
        fake_->ClearRecords();
        Ping();
        std::vector<int> page;
        for (int id : NetworkIdsCalled())
            // Identify, the main page's and the dashboard's questions, and the adapters' and rules' lists aside.
            if (id != Id::Identify && id != Id::Installed && id != Id::Initialized && id != Id::Enabled &&
                id != Id::QueryAdapters && id != Id::QueryRules)
                page.push_back(id);
        return page;
    };
    // Counted apart because reconnect drops Initialized from its list: other pages ask it too, and
    // its calls could not be told apart there by id.
    const auto initializedAsked = [&] { return CountCalls<IRpcNetworkProtection::Method::Initialized>(); };
    EXPECT_EQ(reconnect(), std::vector<int>({Id::EnabledIsc, Id::EnabledBlockPortScans,
                                             Id::EnabledMonitorProcessChanges, Id::DefaultAction}));
    // Six in all: three calls from outside this page and one for each of the three switches.
    EXPECT_EQ(initializedAsked(), 3u + 3u) << "the dashboard's, its judgement's, the main page's and one per switch";
    fake_->Reply<IRpcNetworkProtection::Method::Initialized>(false);
    fake_->Reply<IRpcNetworkProtection::Method::DefaultAction>(Action::Deny);
    EXPECT_EQ(reconnect(), std::vector<int>{Id::DefaultAction});
    // The count stays at six when the answer is no. Each switch asks for itself and does not rely
    // on the answer the one before it got.
    EXPECT_EQ(initializedAsked(), 3u + 3u);
    EXPECT_EQ(Switches(), "off not-initialized | off not-initialized | off not-initialized");
    EXPECT_EQ(ListedAction(), Action::Deny);

    fake_->Reply<IRpcNetworkProtection::Method::Initialized>(true);
    fake_->ClearRecords();
    // The callback carries false while the service still answers true for this setting, so "on
    // enabled" can only come from a new reading. The other two switches keep "not-initialized"
    // although Initialized is true again, as nothing made them read.
    Emit<IRpcNetworkProtectionSignal::Method::IscEnabled>(false);
    EXPECT_EQ(NetworkIdsCalled(), std::vector<int>({Id::Initialized, Id::EnabledIsc}));
    EXPECT_EQ(Switches(), "on enabled | off not-initialized | off not-initialized");
}

TEST_F(NetworkProtectionAdvancedSettingsTest, EachCallbackReReadsItsOwnSettingAndIgnoresWhatItCarries) {
    ScriptSwitches(false, false, false);
    fake_->Reply<IRpcNetworkProtection::Method::DefaultAction>(Action::Allow);
    OpenPage();
    ASSERT_EQ(Switches(), "off disabled | off disabled | off disabled");
    const struct {
        const char* name;
        // Raises the row's callback. The lambda captures by reference and is called while the
        // fixture and the table are still alive.
        std::function<void()> raise;
        std::vector<int> asked;
        // The faces after this row and all rows before it. The changes add up from row to row, so
        // the rows cannot be reordered without changing these strings.
        const char* shown;
    } rows[] = {
        {"connection sharing",
         [&] { Emit<IRpcNetworkProtectionSignal::Method::IscEnabled>(false); },
         {Id::Initialized, Id::EnabledIsc},
         "on enabled | off disabled | off disabled"},
        {"port-scan blocking",
         [&] { Emit<IRpcNetworkProtectionSignal::Method::BlockPortScansEnabled>(false); },
         {Id::Initialized, Id::EnabledBlockPortScans},
         "on enabled | on enabled | off disabled"},
        {"monitoring",
         [&] { Emit<IRpcNetworkProtectionSignal::Method::MonitorProcessChangesEnabled>(false); },
         {Id::Initialized, Id::EnabledMonitorProcessChanges},
         "on enabled | on enabled | on enabled"},
        {"default action",
         [&] { Emit<IRpcNetworkProtectionSignal::Method::DefaultActionChanged>(Action::Allow); },
         {Id::DefaultAction},
         "on enabled | on enabled | on enabled"},
    };
    // Scripted after the page has opened with everything off and Allow listed. From here the
    // service's answers are the opposite of what the callbacks carry: a page that took the carried
    // value would stay at "off disabled" and at Allow.
    ScriptSwitches(true, true, true);
    fake_->Reply<IRpcNetworkProtection::Method::DefaultAction>(Action::Deny);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fake_->ClearRecords();
        row.raise();
        // An exact list, so a callback that read a neighbouring setting as well would fail here.
        // The default action is read without asking Initialized first, unlike the switches.
        EXPECT_EQ(NetworkIdsCalled(), row.asked);
        EXPECT_EQ(Switches(), row.shown);
    }
    // The callback carried Allow; Deny is the service's answer at the time of the reading.
    EXPECT_EQ(ListedAction(), Action::Deny);
}

TEST_F(NetworkProtectionAdvancedSettingsTest, EachClickSendsTheNegationAndTheSwitchWaitsForTheService) {
    ScriptSwitches(true, true, false);
    OpenPage();
    ASSERT_EQ(Switches(), "on enabled | on enabled | off disabled");
    const struct {
        // Names the face being clicked, which is the one now drawn. The value sent is its
        // negation: "enabled" sends false and "disabled" sends true.
        const wchar_t* suffix;
        const char* sent;
    } rows[] = {
        {L"internet-connection-sharing-enabled", "EnableIsc false"},
        {L"block-port-scans-enabled", "EnableBlockPortScans false"},
        {L"monitor-process-changes-disabled", "EnableMonitorProcessChanges true"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(StringHelper::ToNarrow(row.suffix));
        fake_->ClearRecords();
        ASSERT_TRUE(Click(row.suffix));
        EXPECT_EQ(SwitchesSent(), std::vector<std::string>{row.sent});
        // The fake accepts the setter but its scripted answers stay the same and no callback is
        // raised, so the faces must not move. A switch that turned itself over on the click would
        // show here at once, and would spoil the next row too.
        EXPECT_EQ(Switches(), "on enabled | on enabled | off disabled");
    }
    // The other face of each switch sends the other value.
    ScriptSwitches(false, false, true);
    // The new answers reach the page only through these callbacks, one for each switch.
    Emit<IRpcNetworkProtectionSignal::Method::IscEnabled>(false);
    Emit<IRpcNetworkProtectionSignal::Method::BlockPortScansEnabled>(false);
    Emit<IRpcNetworkProtectionSignal::Method::MonitorProcessChangesEnabled>(true);
    ASSERT_EQ(Switches(), "off disabled | off disabled | on enabled");
    fake_->ClearRecords();
    ASSERT_TRUE(Click(L"internet-connection-sharing-disabled"));
    ASSERT_TRUE(Click(L"block-port-scans-disabled"));
    ASSERT_TRUE(Click(L"monitor-process-changes-enabled"));
    // The records were not cleared between the three clicks, so this also checks that each click
    // sent one setter, in click order.
    EXPECT_EQ(SwitchesSent(), std::vector<std::string>({"EnableIsc true", "EnableBlockPortScans true",
                                                        "EnableMonitorProcessChanges false"}));

    // Not connected: nothing is sent and nothing changes.
    fake_->Stop();
    Ping();
    fake_->ClearRecords();
    // The click itself still succeeds without a connection, since the face stays on the page and
    // can be used. What is checked is that it leads to no call.
    ASSERT_TRUE(Click(L"internet-connection-sharing-disabled"));
    EXPECT_TRUE(SwitchesSent().empty());
    EXPECT_EQ(Switches(), "off disabled | off disabled | on enabled");
}

// A user who is no administrator: each switch offers only the way its row lets this user take, the refused way with
// its line (none while the firewall starts), and the default action, every user's, is refused whole.
TEST_F(NetworkProtectionAdvancedSettingsTest, AsAUserWhoIsNoAdministratorEachControlOffersOnlyWhatItsRowLets) {
    // Scripted before the page opens, so the first drawing already knows that the user is no
    // administrator.
    fake_->Reply<IRpcApplication::Method::CallerIsAdministrator>(false);
    ScriptSwitches(true, true, false);
    fake_->Reply<IRpcNetworkProtection::Method::DefaultAction>(Action::Deny);
    OpenPage();
    const auto control = [this](const std::wstring& suffix) { return Element(SettingsPage, SettingsPrefix + suffix); };
    // Gives the text of a control's administrator line, or the marker "(hidden)" when the line has
    // the hidden attribute, so one comparison covers both whether it is shown and what it says.
    const auto line = [&](const std::wstring& name) -> std::wstring {
        const auto element = control(name + L"-administrator-only");
        return element->HasAttribute("hidden") ? L"(hidden)" : element->GetText();
    };
    ASSERT_EQ(Switches(), "on enabled | on enabled | off disabled");
    // Which way is refused depends on the state: a switch that is on offers turning off, which
    // lowers protection and is disabled here, while the one that is off may still be turned on.
    EXPECT_TRUE(control(L"internet-connection-sharing-enabled")->IsDisabled());
    EXPECT_EQ(line(L"internet-connection-sharing"),
              L"Only an administrator of this computer can turn off the protection of connection sharing.");
    // The attribute holds the line's id without the # of a selector, which is why the full text is
    // written out instead of being built from SettingsPrefix.
    EXPECT_EQ(control(L"internet-connection-sharing-enabled")->GetAttribute("aria-describedby"),
              L"network-protection-advanced-settings-internet-connection-sharing-administrator-only");
    EXPECT_EQ(line(L"block-port-scans"), L"Only an administrator of this computer can stop blocking port scans.");
    // Turning on is every user's.
    EXPECT_FALSE(control(L"monitor-process-changes-disabled")->IsDisabled());
    EXPECT_EQ(line(L"monitor-process-changes"), L"(hidden)");
    // The service's report moves the line with the way the switch now offers; while the firewall starts there is
    // no way to offer.
    ScriptSwitches(false, true, true);
    // Only the two switches whose answers changed are reported. Connection sharing goes off and
    // loses its line; monitoring goes on and gains one.
    Emit<IRpcNetworkProtectionSignal::Method::IscEnabled>(false);
    Emit<IRpcNetworkProtectionSignal::Method::MonitorProcessChangesEnabled>(true);
    EXPECT_EQ(Switches(), "off disabled | on enabled | on enabled");
    EXPECT_EQ(line(L"internet-connection-sharing"), L"(hidden)");
    EXPECT_FALSE(control(L"internet-connection-sharing-disabled")->IsDisabled());
    EXPECT_EQ(line(L"monitor-process-changes"),
              L"Only an administrator of this computer can stop watching for changed programs.");
    // With Initialized false the next reading of port-scan blocking ends at "not-initialized"
    // whatever its own getter would answer, and the line goes with the refused face.
    fake_->Reply<IRpcNetworkProtection::Method::Initialized>(false);
    Emit<IRpcNetworkProtectionSignal::Method::BlockPortScansEnabled>(true);
    EXPECT_EQ(Switch(L"block-port-scans"), "off not-initialized");
    EXPECT_EQ(line(L"block-port-scans"), L"(hidden)");

    // The list shows the service's action and offers none of the others.
    const auto list = control(L"default-action");
    EXPECT_EQ(ListedAction(), Action::Deny);
    EXPECT_TRUE(list->IsDisabled());
    EXPECT_EQ(line(L"default-action"),
              L"Only an administrator of this computer can change the firewall's default action.");
    EXPECT_EQ(list->GetAttribute("aria-describedby"),
              L"network-protection-advanced-settings-default-action-administrator-only");
    // Not the user's to use, and an entry chosen all the same (as a page's script could) sends nothing, and the
    // list goes back.
    fake_->ClearRecords();
    EXPECT_FALSE(Choose(Action::Allow));
    // Goes past the driver, which has just refused the disabled list: the value is set on the
    // element and the view's handler is called by hand. The view or its presenter must therefore
    // refuse the change itself and not lean on the disabled state.
    ASSERT_TRUE(list->AsSelect()->SetSelectedValue(Action::Allow));
    View().SelectStateChanged(list);
    RunUntilIdle();
    EXPECT_TRUE(ActionsSent().empty());
    EXPECT_EQ(ListedAction(), Action::Deny);

    // An administrator is offered everything.
    fake_->Reply<IRpcApplication::Method::CallerIsAdministrator>(true);
    fake_->Reply<IRpcNetworkProtection::Method::Initialized>(true);
    // A new connection makes the page take in the changed answers about the user and the firewall,
    // as no callback is raised for them here.
    fake_->Stop();
    Ping();
    fake_->Start();
    Ping();
    EXPECT_FALSE(list->IsDisabled());
    EXPECT_EQ(line(L"default-action"), L"(hidden)");
    EXPECT_FALSE(control(L"block-port-scans-enabled")->IsDisabled());
    EXPECT_EQ(line(L"block-port-scans"), L"(hidden)");
    // A list left with no entry chosen names no action: nothing is sent.
    fake_->ClearRecords();
    // The value -1 leaves the list with no entry selected. This is done as an administrator, so
    // the reason nothing is sent is the missing choice and not the user's rights.
    ASSERT_TRUE(list->AsSelect()->SetSelectedValue(-1));
    View().SelectStateChanged(list);
    RunUntilIdle();
    EXPECT_TRUE(ActionsSent().empty());
}

TEST_F(NetworkProtectionAdvancedSettingsTest, TheDefaultActionWaitsForThePinWithTheServicesActionInTheList) {
    bool lock = true;
    bool confirmed = false;
    // Both answers are computed when the call comes in, from the locals captured by reference.
    // Changing lock or confirmed later in the test is enough to change what the service says.
    fake_->On<IRpcPinCode::Method::Enabled>([&] { return lock; });
    fake_->On<IRpcPinCode::Method::PinCodeConfirmed>([&] { return confirmed; });
    fake_->Reply<IRpcNetworkProtection::Method::DefaultAction>(Action::Allow);
    OpenPage();
    ASSERT_EQ(ListedAction(), Action::Allow);

    // The lock on and no PIN confirmed: the list back first, then the choice sent as the list gave it.
    fake_->ClearRecords();
    ASSERT_TRUE(Choose(Action::Deny));
    // The read comes before the write: the list is put back to the service's Allow, then Deny is
    // sent. Until the service reports the change, the user sees the action that is really in
    // force.
    EXPECT_EQ(NetworkIdsCalled(), std::vector<int>({Id::DefaultAction, Id::SetDefaultAction}));
    EXPECT_EQ(ActionsSent(), std::vector<Action::Enum>{Action::Deny});
    EXPECT_EQ(ListedAction(), Action::Allow);
    // The fake does not remember what the setter sent, so the accepted change is played by
    // scripting the new answer and raising the callback.
    fake_->Reply<IRpcNetworkProtection::Method::DefaultAction>(Action::Deny);
    Emit<IRpcNetworkProtectionSignal::Method::DefaultActionChanged>(Action::Deny);
    EXPECT_EQ(ListedAction(), Action::Deny);

    // Confirmed a moment ago, and the lock off: the list keeps the choice, which is sent.
    for (const bool pinConfirmed : {true, false}) {
        SCOPED_TRACE(pinConfirmed ? "confirmed" : "lock off");
        // The first pass has the lock on with the PIN confirmed, the second has the lock off with
        // nothing confirmed. The choices go from Deny to Report and then to Allow, so each one is
        // a real change of the list.
        confirmed = pinConfirmed;
        lock = pinConfirmed;
        fake_->ClearRecords();
        ASSERT_TRUE(Choose(pinConfirmed ? Action::Report : Action::Allow));
        EXPECT_EQ(NetworkIdsCalled(), std::vector<int>{Id::SetDefaultAction});
        // With the lock off the PIN question is not asked at all; with it on, it is asked once for
        // the choice.
        EXPECT_EQ(CountCalls<IRpcPinCode::Method::PinCodeConfirmed>(), pinConfirmed ? 1u : 0u);
        // The getter would still answer Deny in both passes, so a list showing the user's choice
        // proves that it was not read back.
        EXPECT_EQ(ListedAction(), pinConfirmed ? Action::Report : Action::Allow);
    }

    // Not connected: the list keeps the user's choice and nothing is sent.
    fake_->Stop();
    Ping();
    ASSERT_TRUE(Choose(Action::Deny));
    EXPECT_EQ(ListedAction(), Action::Deny);
}

TEST_F(NetworkProtectionAdvancedSettingsTest, ARefusedOrFailedChangeIsToldAndTheListReadBack) {
    ScriptSwitches(true, true, true);
    fake_->Reply<IRpcNetworkProtection::Method::DefaultAction>(Action::Allow);
    OpenPage();
    // Deny raises protection: refused to a user who is no administrator because the action is every user's, and
    // told so, never as a lowering.
    const struct {
        int error;
        const char* box;
        // The level under which the logger must hold the failure's text. It differs between a
        // refusal and another failure.
        std::uint32_t level;
        const wchar_t* text;
    } rows[] = {
        {RCF::RcfError_AccessDenied, "MessageBox", 3000,
         L"Only an administrator of this computer can change the firewall's settings: they apply to every user."},
        {RCF::RcfError_FeatureNotAvailable, "MessageBox", 4000, L"The change was not made. Action 39."}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.error);
        // Only the setter fails; the getter goes on answering Allow, which is what the list
        // returns to. The error's number is part of the message, so each row finds its own log
        // entry and counts exactly one.
        fake_->Fail<IRpcNetworkProtection::Method::DefaultAction::Of<void(CorvaneNetworkProtection::Action::Enum)>>(
            row.error, "action " + std::to_string(row.error));
        fake_->ClearRecords();
        ASSERT_TRUE(Choose(Action::Deny));
        // Here the write goes first and the read follows because it failed, the reverse of the
        // order used while a PIN is awaited.
        EXPECT_EQ(NetworkIdsCalled(), std::vector<int>({Id::SetDefaultAction, Id::DefaultAction}));
        EXPECT_EQ(ListedAction(), Action::Allow);
        EXPECT_EQ(ShownLightBox(), row.box);
        EXPECT_EQ(MessageBoxText(), row.text);
        EXPECT_EQ(logger_->Count(row.level, L"action " + std::to_wstring(row.error)), 1u);
        // Closes the message so that the next row's check sees a box opened by its own failure and
        // not this one.
        Window().HideAllLightBoxes();
    }
    // A refused switch-off is told the same way and the switch stays.
    const struct {
        int method;
        const wchar_t* name;
    } switches[] = {{Id::EnableBlockPortScans, L"block-port-scans"}, {Id::EnableIsc, L"internet-connection-sharing"}};
    for (const auto& refused : switches) {
        SCOPED_TRACE(StringHelper::ToNarrow(refused.name));
        // The method comes from the table at run time, so it is passed as an id and cannot be a
        // template argument as for the default action above.
        fake_->Fail<IRpcNetworkProtection>(refused.method, RCF::RcfError_AccessDenied, "needs an administrator");
        ASSERT_TRUE(Click(std::wstring(refused.name) + L"-enabled"));
        EXPECT_EQ(ShownLightBox(), "MessageBox");
        // Turning a switch off does lower protection, so the text differs from the one for a
        // refused default action.
        EXPECT_EQ(MessageBoxText(), L"Only an administrator of this computer can turn off or lower this protection.");
        EXPECT_EQ(Switch(refused.name), "on enabled");
        Window().HideAllLightBoxes();
    }
    // One entry for each of the two switches, both logged with the same text at the level used for
    // refusals.
    EXPECT_EQ(logger_->Count(3000, L"needs an administrator"), 2u);
}

TEST_F(NetworkProtectionAdvancedSettingsTest, TheLinksLeadBackAndOnInTheSection) {
    OpenPage();
    const struct {
        const wchar_t* link;
        const wchar_t* page;
    } rows[] = {
        {L"network-protection", L"NetworkProtection"},
        {L"back", L"NetworkProtection"},
        {L"manage-applications-rules", L"NetworkProtectionApplicationsRules"},
        {L"manage-adapters-settings", L"NetworkProtectionAdaptersSettings"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(StringHelper::ToNarrow(row.link));
        // The click in the row before left the settings page, so every row first returns to it
        // through the coordinator. Without this the second link would be looked for on a page that
        // is no longer shown.
        Page<CorvaneDesktop::View::INetworkProtectionCoordinator>(L"NetworkProtectionCoordinator")
            .ShowAdvancedSettings();
        ASSERT_TRUE(Click(row.link));
        EXPECT_TRUE(IsShown(row.page));
        // The target being shown is not enough: the settings page must also have given way to it.
        EXPECT_FALSE(IsShown(SettingsPage));
    }
}

}  // namespace
}  // namespace CorvaneDesktopTests
