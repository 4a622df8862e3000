// The adapters list, one adapter's settings and the add-zone light box, on the whole page tree against the fake
// service.

#include "NetworkProtectionTestSupport.h"

#include "CorvaneDesktop/NetworkProtection/NetworkProtectionAdapterSettingsPresenter.h"
#include "CorvaneDesktop/Protection/INetworkProtectionCoordinator.h"
#include "CorvaneServiceKernel/IRpcPinCode.h"
#include "RCF/Exception.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace CorvaneDesktopTests {
namespace {

using namespace CorvaneServiceKernel;
using CorvaneDesktop::Presenter::NetworkProtectionAdapterSettings;
using CorvaneNetworkProtection::Action;

const wchar_t* const AdaptersPage = L"NetworkProtectionAdaptersSettings";
const wchar_t* const AdaptersTable = L"#network-protection-adapters-settings-adapters-table";
const wchar_t* const ZoneSettingsPage = L"NetworkProtectionAdapterSettings";
const wchar_t* const ZonesTable = L"#network-protection-adapter-settings-zones";
const wchar_t* const AddZone = L"NetworkProtectionAddZone";
const wchar_t* const ZoneIp = L"#network-protection-add-zone-ip";
const wchar_t* const ZoneSave = L"#network-protection-add-zone-save";
const std::wstring Settings = L"#network-protection-adapter-settings-";

Zone MakeZone(const char* ip, Action::Enum action) { return Zone{Network{ip}, action}; }

class NetworkProtectionAdaptersTest : public NetworkProtectionPageTest {
  protected:
    void SetUp() override {
        NetworkProtectionPageTest::SetUp();
        fake_->On<IRpcNetworkProtection::Method::QueryAdapters>(
            [this](std::int32_t, std::int32_t, std::vector<Adapter>& out) { out = adapters_; });
        fake_->On<IRpcNetworkProtection::Method::GetProfile>(
            [this](const std::string& name, Profile& out) { out = profiles_[name]; });
    }
    void OpenAdapters() {
        ScriptNetworkProtection(true, true, true);
        OpenSection();
        Coordinator().ShowAdaptersSettings();
        RunUntilIdle();
        ASSERT_TRUE(IsShown(AdaptersPage));
    }
    CorvaneDesktop::View::INetworkProtectionCoordinator& Coordinator() {
        return Page<CorvaneDesktop::View::INetworkProtectionCoordinator>(L"NetworkProtectionCoordinator");
    }
    void SetAdapters(std::size_t count) {
        adapters_.clear();
        for (std::size_t i = 0; i < count; ++i)
            adapters_.push_back(
                Adapter{"if" + std::to_string(i), L"Adapter " + std::to_wstring(i), L"kind " + std::to_wstring(i)});
    }
    std::string AdapterRow(std::size_t i) { return RowOf(AdaptersPage, AdaptersTable, i, "adapter-index", 2); }
    std::string ZoneRow(std::size_t i) { return RowOf(ZoneSettingsPage, ZonesTable, i, "zone-index", 2); }
    bool ClickAdapter(std::size_t row) {
        const auto button = Element(AdaptersPage, AdaptersTable)->AsTable()->Row(row)->QuerySelector(L"button");
        const bool clicked = driver_->Click(button);
        RunUntilIdle();
        return clicked;
    }
    // The adapter "if0" with its profile open on its settings page.
    void OpenSettings(const std::vector<Zone>& zones, CorvaneNetworkProtection::Stealth::Enum stealth =
                                                          static_cast<CorvaneNetworkProtection::Stealth::Enum>(1)) {
        SetAdapters(2);
        profiles_["if0"] = Profile{"if0", 7, stealth, zones};
        OpenAdapters();
        Emit<IRpcNetworkProtectionSignal::Method::AdapterChanged>();
        ASSERT_TRUE(ClickAdapter(1));
        ASSERT_TRUE(IsShown(ZoneSettingsPage));
    }
    bool ClickSettings(const std::wstring& suffix) {
        const bool clicked = Click(ZoneSettingsPage, Settings + suffix);
        RunUntilIdle();
        return clicked;
    }
    std::vector<Profile> ProfilesSent() {
        std::vector<Profile> sent;
        for (const auto& arguments : ArgumentsOf<IRpcNetworkProtection::Method::SetProfile>())
            sent.push_back(std::get<0>(arguments));
        return sent;
    }
    static std::string Zones(const Profile& profile) {
        std::string text;
        for (const Zone& zone : profile.Zones)
            text += (text.empty() ? "" : " ") + zone.Network.Ip + "/" + std::to_string(zone.Action);
        return text;
    }
    // Types the address into the add-zone box, chooses the action and saves.
    void SaveZone(const std::wstring& address, Action::Enum action) {
        ASSERT_TRUE(Type(AddZone, ZoneIp, address));
        ASSERT_TRUE(Choose(AddZone, L"#network-protection-add-zone-action", action));
        ASSERT_TRUE(Click(AddZone, ZoneSave));
        RunUntilIdle();
    }
    bool AnswerYes() {
        const bool clicked = Click(L"MessageBox", L"#message-box-left");
        RunUntilIdle();
        return clicked;
    }

    std::vector<Adapter> adapters_;
    std::map<std::string, Profile> profiles_;
};

TEST_F(NetworkProtectionAdaptersTest, TheListFillsTheRowsItHasAndEmptiesTheRest) {
    OpenAdapters();
    EXPECT_EQ(AdapterRow(1), "-|| disabled");
    // The page has eight data rows.
    const struct {
        std::size_t adapters;
        std::uint64_t scroll;
        std::uint64_t offset;
        std::vector<std::size_t> rows;
        std::vector<std::string> shown;
    } cases[] = {
        {0, 0, 0, {1, 8}, {"-|| disabled", "-|| disabled"}},
        {3, 2, 0, {1, 3, 4}, {"0|Adapter 0|kind 0", "2|Adapter 2|kind 2", "-|| disabled"}},
        {10, 2, 2, {1, 8}, {"2|Adapter 2|kind 2", "9|Adapter 9|kind 9"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.adapters);
        SetAdapters(row.adapters);
        Emit<IRpcNetworkProtectionSignal::Method::AdapterChanged>();
        const MarkupFrame::TableRequest request =
            driver_->ScrollTable(Element(AdaptersPage, AdaptersTable), row.scroll);
        EXPECT_EQ(request.total, row.adapters);
        EXPECT_EQ(request.offset, row.offset);
        std::vector<std::string> shown;
        for (const std::size_t i : row.rows) shown.push_back(AdapterRow(i));
        EXPECT_EQ(shown, row.shown);
    }
    // A new connection reads the list again.
    SetAdapters(1);
    fake_->Stop();
    Ping();
    fake_->Start();
    Ping();
    EXPECT_EQ(AdapterRow(1), "0|Adapter 0|kind 0");
    EXPECT_EQ(AdapterRow(2), "-|| disabled");
}

TEST_F(NetworkProtectionAdaptersTest, ARowOpensItsAdaptersSettingsWithTheProfileAndAFailureStaysOnTheList) {
    SetAdapters(2);
    profiles_["if1"] = Profile{
        "if1", 1, static_cast<CorvaneNetworkProtection::Stealth::Enum>(0), {MakeZone("10.0.0.1", Action::Deny)}};
    OpenAdapters();
    Emit<IRpcNetworkProtectionSignal::Method::AdapterChanged>();

    // An emptied row names no adapter: logged, nothing asked.
    fake_->ClearRecords();
    Element(AdaptersPage, AdaptersTable)->AsTable()->Row(3)->SetDisabled(false);
    EXPECT_TRUE(ClickAdapter(3));
    EXPECT_EQ(CountCalls<IRpcNetworkProtection::Method::GetProfile>(), 0u);
    EXPECT_EQ(logger_->Count(4000, L"bad lexical cast: source type value could not be interpreted as target"), 1u);
    EXPECT_TRUE(IsShown(AdaptersPage));

    // A failing profile: logged, the list stays in front.
    fake_->Fail<IRpcNetworkProtection::Method::GetProfile>(RCF::RcfError_UserException, "no profile today");
    EXPECT_TRUE(ClickAdapter(2));
    EXPECT_EQ(logger_->Count(4000, L"RCF::RemoteException:no profile today"), 1u);
    EXPECT_TRUE(IsShown(AdaptersPage));

    fake_->ClearScripts();
    ScriptNetworkProtection(true, true, true);
    fake_->On<IRpcNetworkProtection::Method::GetProfile>(
        [this](const std::string& name, Profile& out) { out = profiles_[name]; });
    EXPECT_TRUE(ClickAdapter(2));
    EXPECT_TRUE(IsShown(ZoneSettingsPage));
    EXPECT_EQ(std::get<0>(ArgumentsOf<IRpcNetworkProtection::Method::GetProfile>().back()), "if1");
    EXPECT_EQ(Element(ZoneSettingsPage, Settings + L"caption-adapter-name")->GetText(), L"Adapter 1");
    EXPECT_EQ(Element(ZoneSettingsPage, Settings + L"bread-crumb-adapter-name")->GetText(), L"Adapter 1");
    EXPECT_EQ(ZoneRow(1), "0|10.0.0.1|Deny checked");
}

TEST_F(NetworkProtectionAdaptersTest, TheZonesTableKeepsOneZoneSelectedAndOnlyItsOwnAdaptersProfile) {
    OpenSettings({});
    EXPECT_EQ(ZoneRow(1), "-|| disabled");
    EXPECT_TRUE(Disabled(ZoneSettingsPage, Settings + L"edit-zone"));
    EXPECT_TRUE(Disabled(ZoneSettingsPage, Settings + L"remove-zone"));

    // Another adapter's profile is read and dropped.
    profiles_["if1"] = Profile{"if1", 1, {}, {MakeZone("10.9.9.9", Action::Allow)}};
    Emit<IRpcNetworkProtectionSignal::Method::ProfileChanged>(std::string("if1"));
    EXPECT_EQ(ZoneRow(1), "-|| disabled");

    // The first zones: zone 0 selected; a click selects another; a shrinking list keeps a selection on it.
    profiles_["if0"].Zones = {MakeZone("10.0.0.1", Action::Allow), MakeZone("10.0.0.2", Action::Deny),
                              MakeZone("10.0.0.3", Action::Report)};
    Emit<IRpcNetworkProtectionSignal::Method::ProfileChanged>(std::string("if0"));
    EXPECT_EQ(ZoneRow(1), "0|10.0.0.1|Allow checked");
    EXPECT_FALSE(Disabled(ZoneSettingsPage, Settings + L"edit-zone"));
    ASSERT_TRUE(driver_->Click(Element(ZoneSettingsPage, ZonesTable)->AsTable()->Row(3)));
    RunUntilIdle();
    EXPECT_EQ(ZoneRow(1), "0|10.0.0.1|Allow");
    EXPECT_EQ(ZoneRow(3), "2|10.0.0.3|Report checked");
    profiles_["if0"].Zones.pop_back();
    Emit<IRpcNetworkProtectionSignal::Method::ProfileChanged>(std::string("if0"));
    EXPECT_EQ(ZoneRow(2), "1|10.0.0.2|Deny checked");
    // The header row names no zone: logged, the selection stays.
    ASSERT_TRUE(driver_->Click(Element(ZoneSettingsPage, ZonesTable)->AsTable()->Row(0)));
    RunUntilIdle();
    EXPECT_EQ(ZoneRow(2), "1|10.0.0.2|Deny checked");
    EXPECT_EQ(logger_->Find(4000, L"bad lexical cast: source type value could not be interpreted as target").size(),
              1u);
}

TEST_F(NetworkProtectionAdaptersTest, AddAndEditSendTheChangedProfileAndRefuseWhatTheFirewallCannotTake) {
    OpenSettings({MakeZone("10.0.0.1", Action::Allow), MakeZone("10.0.0.2", Action::Deny)});

    // A new zone: the box empty, Save disabled until the user types.
    ASSERT_TRUE(ClickSettings(L"add-zone"));
    EXPECT_EQ(ShownLightBox(), "NetworkProtectionAddZone");
    EXPECT_EQ(Element(AddZone, ZoneIp)->GetValue(), L"");
    EXPECT_TRUE(Disabled(AddZone, ZoneSave));
    ASSERT_TRUE(Type(AddZone, ZoneIp, L"10.0.0.9"));
    EXPECT_FALSE(Disabled(AddZone, ZoneSave));
    ASSERT_TRUE(Type(AddZone, ZoneIp, L""));
    EXPECT_TRUE(Disabled(AddZone, ZoneSave));
    SaveZone(L"10.0.0.9", Action::Deny);
    EXPECT_EQ(ShownLightBox(), "none");
    ASSERT_EQ(ProfilesSent().size(), 1u);
    EXPECT_EQ(Zones(ProfilesSent().back()), "10.0.0.1/0 10.0.0.2/1 10.0.0.9/1");
    EXPECT_EQ(ProfilesSent().back().Flags, 7u);
    // Nothing shows before the service reports it.
    EXPECT_EQ(ZoneRow(3), "-|| disabled");

    // Refused at the page, nothing sent: no address, a number past 255, a network, a range, a list, IPv6, a listed
    // address. The warning says what is wrong with what was typed, in front of the box, which stays with the text.
    const struct {
        const wchar_t* address;
        const wchar_t* warning;
    } refused[] = {
        {L"192.168.1",
         L"This is not an IP address: an IPv4 address is four numbers from 0 to 255 with dots between them, for "
         L"example "
         L"192.168.1.20."},
        {L"300.1.1.1",
         L"This is not an IP address: each of the four numbers of an IPv4 address goes from 0 to 255, for example "
         L"192.168.1.20."},
        {L"10.0.0.0/8",
         L"Networks such as 10.0.0.0/8 cannot be given here: give one IPv4 address, for example 192.168.1.20."},
        // Markup is no network, whatever slash it holds.
        {L"<b>x</b>",
         L"This is not an IP address: an IPv4 address is four numbers from 0 to 255 with dots between them, for "
         L"example 192.168.1.20."},
        {L"10.0.0.1-10.0.0.9",
         L"Ranges of addresses cannot be given here: give one IPv4 address, for example 192.168.1.20."},
        {L"10.0.0.1,10.0.0.9", L"Only one address can be given here: give one IPv4 address, for example 192.168.1.20."},
        {L"fe80::1", L"Only IPv4 addresses can be given here."},
        {L"10.0.0.2", L"The rule for this zone has already been created."},
    };
    EXPECT_TRUE(Element(AddZone, L"#network-protection-add-zone-ip-format")->IsVisible());
    for (const auto& row : refused) {
        SCOPED_TRACE(StringHelper::ToNarrow(row.address));
        ASSERT_TRUE(ClickSettings(L"add-zone"));
        SaveZone(row.address, Action::Allow);
        EXPECT_EQ(ShownLightBox(), "MessageBox");
        EXPECT_EQ(MessageBoxText(), row.warning);
        EXPECT_EQ(ProfilesSent().size(), 1u);
        Window().HideMessageBox();
        RunUntilIdle();
        EXPECT_EQ(ShownLightBox(), "NetworkProtectionAddZone");
        EXPECT_EQ(Element(AddZone, ZoneIp)->GetValue(), row.address);
        Window().HideAllLightBoxes();
    }

    // Edit: the box shows the selected zone; its own text with a new action is taken.
    ASSERT_TRUE(ClickSettings(L"edit-zone"));
    EXPECT_EQ(Element(AddZone, ZoneIp)->GetValue(), L"10.0.0.1");
    EXPECT_FALSE(Disabled(AddZone, ZoneSave));
    SaveZone(L"10.0.0.1", Action::Deny);
    EXPECT_EQ(Zones(ProfilesSent().back()), "10.0.0.1/1 10.0.0.2/1");
    // Another zone's text is refused and nothing sent.
    const std::size_t edited = ProfilesSent().size();
    ASSERT_TRUE(ClickSettings(L"edit-zone"));
    SaveZone(L"10.0.0.2", Action::Deny);
    EXPECT_EQ(MessageBoxText(), L"The rule for this zone has already been created.");
    EXPECT_EQ(ProfilesSent().size(), edited);
    Window().HideAllLightBoxes();

    // Cancel sends nothing.
    const std::size_t sent = ProfilesSent().size();
    ASSERT_TRUE(ClickSettings(L"add-zone"));
    ASSERT_TRUE(Click(AddZone, L"#network-protection-add-zone-cancel"));
    EXPECT_EQ(ShownLightBox(), "none");
    EXPECT_EQ(ProfilesSent().size(), sent);

    // What the service still refuses is told with its reason; a refusal to this user with the refusal box.
    fake_->Fail<IRpcNetworkProtection::Method::SetProfile>(RCF::RcfError_UserException,
                                                           "a zone address that is no IPv4 address");
    ASSERT_TRUE(ClickSettings(L"add-zone"));
    SaveZone(L"10.0.0.7", Action::Allow);
    EXPECT_EQ(ShownLightBox(), "MessageBox");
    EXPECT_EQ(MessageBoxText(), L"A zone address that is no IPv4 address.");
    Window().HideAllLightBoxes();
    fake_->Fail<IRpcNetworkProtection::Method::SetProfile>(RCF::RcfError_AccessDenied, "administrators only");
    ASSERT_TRUE(ClickSettings(L"add-zone"));
    SaveZone(L"10.0.0.7", Action::Allow);
    EXPECT_EQ(MessageBoxText(),
              L"Only an administrator of this computer can change the firewall's settings: they apply to every user.");
}

TEST_F(NetworkProtectionAdaptersTest, IsFoundAnotherLooksAtEveryOtherZone) {
    const std::vector<Zone> zones = {MakeZone("10.0.0.1", Action::Allow), MakeZone("10.0.0.2", Action::Deny),
                                     MakeZone("10.0.0.2", Action::Allow)};
    const struct {
        std::uint64_t index;
        const char* text;
        bool found;
    } rows[] = {
        {0, "10.0.0.1", false},
        {0, "10.0.0.5", false},
        {0, "10.0.0.2", true},
        // Another zone duplicates the edited one's own text: refused whatever the new text.
        {1, "10.0.0.5", true},
        {3, "10.0.0.5", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(NetworkProtectionAdapterSettings::IsFoundAnother(zones, row.index, row.text), row.found);
    }
    EXPECT_EQ(logger_->Count(4000, L"selected_zone_index out of range"), 1u);
}

TEST_F(NetworkProtectionAdaptersTest, RemovalAsksFirstAndOnlyItsOwnYesRemovesTheSelectedZone) {
    OpenSettings(
        {MakeZone("10.0.0.1", Action::Allow), MakeZone("10.0.0.2", Action::Deny), MakeZone("10.0.0.3", Action::Allow)});
    ASSERT_TRUE(driver_->Click(Element(ZoneSettingsPage, ZonesTable)->AsTable()->Row(2)));
    RunUntilIdle();
    ASSERT_TRUE(ClickSettings(L"remove-zone"));
    EXPECT_EQ(MessageBoxText(), L"Are you sure you want to delete the selected zone? This cannot be undone.");
    ASSERT_TRUE(Click(L"MessageBox", L"#message-box-right"));
    RunUntilIdle();
    EXPECT_TRUE(ProfilesSent().empty());

    ASSERT_TRUE(ClickSettings(L"remove-zone"));
    ASSERT_TRUE(AnswerYes());
    ASSERT_EQ(ProfilesSent().size(), 1u);
    EXPECT_EQ(Zones(ProfilesSent().back()), "10.0.0.1/0 10.0.0.3/0");

    // Another page's question with its left button removes nothing here.
    Page<CorvaneDesktop::View::IMessageBox>(L"MessageBox")
        .SetActionType(CorvaneDesktop::View::IMessageBox::ActionType::RemoveApplicationRule);
    Window().ShowMessageBox();
    RunUntilIdle();
    ASSERT_TRUE(AnswerYes());
    EXPECT_EQ(ProfilesSent().size(), 1u);
}

// The service applies every profile with stealth mode off, so the page offers none (a choice of it could never
// stick); a zone's change sends the profile with the stealth value it was read with.
TEST_F(NetworkProtectionAdaptersTest, NoStealthModeIsOfferedAndAChangeKeepsTheValueRead) {
    OpenSettings({MakeZone("10.0.0.1", Action::Allow)}, static_cast<CorvaneNetworkProtection::Stealth::Enum>(0));
    EXPECT_FALSE(Document(ZoneSettingsPage)->QuerySelector(L"#network-protection-adapter-settings-stealth-mode"));
    EXPECT_EQ(driver_->VisibleText(Element(ZoneSettingsPage, L"#network-protection-adapter-settings")).find(L"Stealth"),
              std::wstring::npos);
    ASSERT_TRUE(ClickSettings(L"add-zone"));
    SaveZone(L"10.0.0.9", Action::Deny);
    ASSERT_EQ(ProfilesSent().size(), 1u);
    EXPECT_EQ(ProfilesSent().back().Stealth, 0);
    EXPECT_EQ(Zones(ProfilesSent().back()), "10.0.0.1/0 10.0.0.9/1");
}

TEST_F(NetworkProtectionAdaptersTest, TheLinksLeadOnInTheSection) {
    OpenSettings({});
    const struct {
        const wchar_t* link;
        const wchar_t* page;
    } rows[] = {{L"network-protection", L"NetworkProtection"},
                {L"advanced-settings", L"NetworkProtectionAdvancedSettings"},
                {L"adapters-settings", AdaptersPage}};
    for (const auto& row : rows) {
        SCOPED_TRACE(StringHelper::ToNarrow(row.link));
        Coordinator().ShowAdapterSettings();
        ASSERT_TRUE(ClickSettings(row.link));
        EXPECT_TRUE(IsShown(row.page));
    }
    ASSERT_TRUE(Click(AdaptersPage, L"#network-protection-adapters-settings-advanced-settings"));
    EXPECT_TRUE(IsShown(L"NetworkProtectionAdvancedSettings"));
    Coordinator().ShowAdaptersSettings();
    ASSERT_TRUE(Click(AdaptersPage, L"#network-protection-adapters-settings-network-protection"));
    EXPECT_TRUE(IsShown(L"NetworkProtection"));
}

}  // namespace
}  // namespace CorvaneDesktopTests
