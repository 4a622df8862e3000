// The application rules list and the rule form, on the whole page tree against the fake service.

#include "NetworkProtectionTestSupport.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/NetworkProtection/NetworkProtectionAddRulePresenter.h"
#include "CorvaneDesktop/NetworkProtection/NetworkProtectionApplicationsRulesView.h"
#include "CorvaneDesktop/Protection/INetworkProtectionCoordinator.h"
#include "MarkupFrame/IDialogResponder.h"
#include "RCF/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace CorvaneDesktopTests {
namespace {

using namespace CorvaneServiceKernel;
using CorvaneNetworkProtection::Action;

// Works the list and the form as a user would, by clicks and typed text, then checks what the
// pages show and which calls the service received. The fixture holds the rules that the fake
// answers a query with: Changed replaces them and raises the signal, while assigning rules_ alone
// leaves the page with an outdated list. Form tests go from the list to the form and save, then
// read the recorded calls or the message box. The records pile up within a test until
// ClearRecords, so expected counts depend on where that is called.
const wchar_t* const RulesPage = L"NetworkProtectionApplicationsRules";
const wchar_t* const RulesTable = L"#network-protection-applications-rules-table";
// The beginning of the element ids on the list page. The helpers add the rest, so the suffix
// "edit-rule" gives the id of the Edit button; Form serves the form page in the same way.
const std::wstring Rules = L"#network-protection-applications-rules-";
const wchar_t* const FormPage = L"NetworkProtectionAddRule";
const std::wstring Form = L"#network-protection-add-rule-";

// The protocol is a number: the list shows 6 as TCP, 17 as UDP and 0 as Any. The remaining fields
// keep their defaults, so such a rule covers both directions and names no address or port.
Rule MakeRule(const wchar_t* path, std::uint32_t protocol, Action::Enum action) {
    Rule rule;
    rule.Process.Path = path;
    rule.Protocol = protocol;
    rule.Action = action;
    return rule;
}

// Answers the open dialog with the path it holds (empty: the user cancels) and keeps what was asked.
class ProgramResponder : public MarkupFrame::IDialogResponder {
  public:
    // An empty path is the answer of a cancelled dialog. The tests here watch the dialog that
    // opens a file.
    boost::filesystem::path ChooseFolder(bool) override { return {}; }
    boost::filesystem::path ChooseFileToOpen(const std::vector<MarkupFrame::FileFilter>& filters,
                                             std::uint32_t flags) override {
        // Each filter adds its description and pattern, and the flags end the text: one filter
        // "Application" with "*" and the flags 6144 read "Application * 6144". The text is not
        // cleared, so a second dialog adds to it.
        for (const auto& filter : filters)
            asked += StringHelper::ToNarrow(filter.description) + " " + StringHelper::ToNarrow(filter.pattern) + " ";
        asked += std::to_string(flags);
        return path;
    }
    boost::filesystem::path ChooseFileToSave(const std::vector<MarkupFrame::FileFilter>&, const std::wstring&,
                                             const std::wstring&, std::uint32_t) override {
        return {};
    }
    // A test may change this between two dialogs, to cancel the first and answer the second.
    boost::filesystem::path path;
    std::string asked;
};

class NetworkProtectionRulesTest : public NetworkProtectionPageTest {
  protected:
    void SetUp() override {
        NetworkProtectionPageTest::SetUp();
        // Copies rules_ at the moment of the query, so a test changes the service's list by
        // assigning to that field. The two numbers of the call are ignored and the whole list is
        // handed out. The handler goes in after the base SetUp, and before a page is opened that
        // could ask.
        fake_->On<IRpcNetworkProtection::Method::QueryRules>(
            [this](std::int32_t, std::int32_t, std::vector<Rule>& out) { out = rules_; });
    }
    // Rules put into rules_ before this call are in the first list the page gets, without any
    // change signal.
    void OpenRules() {
        ScriptNetworkProtection(true, true, true);
        OpenSection();
        Coordinator().ShowApplicationsRules();
        RunUntilIdle();
        ASSERT_TRUE(IsShown(RulesPage));
    }
    CorvaneDesktop::View::INetworkProtectionCoordinator& Coordinator() {
        return Page<CorvaneDesktop::View::INetworkProtectionCoordinator>(L"NetworkProtectionCoordinator");
    }
    // The new rules have to be in place before the signal, because the page answers it by asking
    // for the list again.
    void Changed(const std::vector<Rule>& rules) {
        rules_ = rules;
        Emit<IRpcNetworkProtectionSignal::Method::RulesChanged>();
    }
    // Gives a row as "index|program|protocol|action", followed by its state, such as " checked".
    // The first rule has index 0 but stands in row 1, so rule i is read with i + 1.
    std::string RuleRow(std::size_t i) { return RowOf(RulesPage, RulesTable, i, "rule-index", 3); }
    // Runs the queue empty after the click, so the caller sees its effects. The result tells just
    // whether the click was taken: a Save that ends in a warning still returns true.
    bool ClickRules(const std::wstring& suffix) {
        const bool clicked = Click(RulesPage, Rules + suffix);
        RunUntilIdle();
        return clicked;
    }
    bool ClickForm(const std::wstring& suffix) {
        const bool clicked = Click(FormPage, Form + suffix);
        RunUntilIdle();
        return clicked;
    }
    std::wstring Value(const std::wstring& suffix) { return Element(FormPage, Form + suffix)->GetValue(); }
    bool ShownOnForm(const std::wstring& suffix) { return driver_->IsShown(Element(FormPage, Form + suffix)); }
    // Counts rows as the table does, so row 2 selects the rule with index 1.
    void SelectRow(std::size_t row) {
        ASSERT_TRUE(driver_->Click(Element(RulesPage, RulesTable)->AsTable()->Row(row)));
        RunUntilIdle();
    }
    // The recorded calls as pairs of position and rule, oldest first. The vector is built anew by
    // each call.
    std::vector<std::tuple<std::int32_t, Rule>> Edited() {
        return ArgumentsOf<IRpcNetworkProtection::Method::EditRule>();
    }
    std::vector<std::tuple<std::int32_t>> Removed() { return ArgumentsOf<IRpcNetworkProtection::Method::RemoveRule>(); }
    // AddRule carries a rule and no position, so the one-element tuples are unwrapped here.
    std::vector<Rule> Added() {
        std::vector<Rule> sent;
        for (const auto& arguments : ArgumentsOf<IRpcNetworkProtection::Method::AddRule>())
            sent.push_back(std::get<0>(arguments));
        return sent;
    }
    // The form filled for a new rule, the program typed, the remote side specific.
    void NewRule(const std::wstring& address, const std::wstring& ports) {
        // The add button is on the list page, so a caller has to be there already. The program
        // must be a file that exists, or the form refuses to save. The remote side is made
        // specific before its fields are typed into, since they are hidden while it is "any".
        ASSERT_TRUE(ClickRules(L"add-rule"));
        ASSERT_TRUE(IsShown(FormPage));
        ASSERT_TRUE(Type(FormPage, Form + L"program-path", L"/usr/bin/env"));
        ASSERT_TRUE(ClickForm(L"protocol-tcp"));
        ASSERT_TRUE(ClickForm(L"remote-address-specific"));
        ASSERT_TRUE(Type(FormPage, Form + L"remote-address-ip", address));
        ASSERT_TRUE(Type(FormPage, Form + L"remote-address-port", ports));
        ASSERT_TRUE(Choose(FormPage, Form + L"permission", Action::Deny));
    }
    std::vector<Rule> rules_;
};

TEST_F(NetworkProtectionRulesTest, TheListShowsEachRulesProgramProtocolAndActionAndKeepsOneSelected) {
    OpenRules();
    // An empty list still has rows, blank and disabled, with "-" in place of an index. Nothing is
    // selected, so neither Edit nor Remove can be used.
    EXPECT_EQ(RuleRow(1), "-||| disabled");
    EXPECT_TRUE(Disabled(RulesPage, Rules + L"edit-rule"));
    EXPECT_TRUE(Disabled(RulesPage, Rules + L"remove-rule"));

    // One rule for each way a protocol is written: 0 as Any, 6 and 17 by name, 47 as its number.
    // The last action has no text of its own, so its cell stays blank.
    Changed({MakeRule(L"/a", 0, Action::Allow), MakeRule(L"/b", 6, Action::Deny), MakeRule(L"/c", 17, Action::Report),
             MakeRule(L"/d", 47, static_cast<Action::Enum>(3))});
    // A list that fills from empty selects its first rule by itself, which is why Edit works below
    // without a click on a row.
    EXPECT_EQ(RuleRow(1), "0|/a|Any|Allow checked");
    EXPECT_EQ(RuleRow(2), "1|/b|TCP|Deny");
    EXPECT_EQ(RuleRow(3), "2|/c|UDP|Report");
    EXPECT_EQ(RuleRow(4), "3|/d|47|");
    EXPECT_EQ(RuleRow(5), "-||| disabled");
    EXPECT_FALSE(Disabled(RulesPage, Rules + L"edit-rule"));

    SelectRow(4);
    EXPECT_EQ(RuleRow(4), "3|/d|47| checked");
    // Index 3 was selected and two rules are left, so the selection falls back to the last of
    // them, index 1.
    Changed({MakeRule(L"/a", 0, Action::Allow), MakeRule(L"/b", 6, Action::Deny)});
    EXPECT_EQ(RuleRow(2), "1|/b|TCP|Deny checked");
    // An emptied row names no rule: logged, the selection stays.
    Element(RulesPage, RulesTable)->AsTable()->Row(6)->SetDisabled(false);
    // The row was enabled by hand just above so that the click gets through. Its index does not
    // read as a number, which gives the one log entry expected below, and the rule chosen before
    // stays checked.
    SelectRow(6);
    EXPECT_EQ(RuleRow(2), "1|/b|TCP|Deny checked");
    EXPECT_EQ(logger_->Count(4000, L"bad lexical cast: source type value could not be interpreted as target"), 1u);
    // Without rules there is nothing to select, so the buttons go off again.
    Changed({});
    EXPECT_EQ(RuleRow(1), "-||| disabled");
    EXPECT_TRUE(Disabled(RulesPage, Rules + L"remove-rule"));
}

// Two rules of one program differ by their direction, addresses and ports: each row says them, an address as text
// (never markup), and a rule that names none says so; an empty list says it holds none, not a header over no rows.
TEST_F(NetworkProtectionRulesTest, EachRowSaysItsDirectionAddressesAndPortsAndAnEmptyListSaysSo) {
    OpenRules();
    EXPECT_EQ(Element(RulesPage, RulesTable)->GetAttribute("empty"), L"1");
    Rule deny = MakeRule(L"/usr/bin/curl", 0, Action::Deny);
    // Direction 2 reads Outbound and 1 Inbound; the third rule leaves the default and reads Both.
    deny.Direction = static_cast<CorvaneNetworkProtection::Direction::Enum>(2);
    deny.RemoteNetworks = {{"10.0.0.1"}, {"10.0.0.2"}};
    // A single port is stored with equal ends and written once, so these two ranges read
    // "80,8000-9000".
    deny.RemotePorts = {{80, 80}, {8000, 9000}};
    Rule allow = MakeRule(L"/usr/bin/curl", 0, Action::Allow);
    allow.Direction = static_cast<CorvaneNetworkProtection::Direction::Enum>(1);
    allow.LocalNetwork = {"192.168.1.20"};
    allow.LocalPorts = {{22, 22}};
    Rule any = MakeRule(L"/usr/bin/curl", 6, Action::Allow);
    Changed({deny, allow, any});
    EXPECT_EQ(Element(RulesPage, RulesTable)->GetAttribute("empty"), L"0");
    // Reads the two cells after program, protocol and action, which RuleRow leaves out.
    const auto cells = [this](std::size_t row) {
        const auto element = Element(RulesPage, RulesTable)->AsTable()->Row(row);
        return StringHelper::ToNarrow(element->Child(3)->GetText() + L" | " + element->Child(4)->GetText());
    };
    EXPECT_EQ(cells(1), "Outbound | Remote 10.0.0.1, 10.0.0.2, port 80,8000-9000");
    // A side is mentioned just when the rule names something for it, so this text has no remote
    // part and the one above no local part.
    EXPECT_EQ(cells(2), "Inbound | Local 192.168.1.20, port 22");
    EXPECT_EQ(cells(3), "Both | Any address and port");
    EXPECT_NE(cells(1), cells(2)) << "the two rules of one program read apart";
}

TEST_F(NetworkProtectionRulesTest, AnotherLanguageReadsTheListAgain) {
    LoadLocalization();
    rules_ = {MakeRule(L"/a", 0, Action::Allow)};
    OpenRules();
    ASSERT_EQ(RuleRow(1), "0|/a|Any|Allow checked");
    // Drops the queries made while the page opened, so that those counted below come from the
    // change of language.
    fake_->ClearRecords();
    const auto director = CorvaneDesktop::Main::Instance()->LocalizationDirector();
    ASSERT_TRUE(director);
    ASSERT_TRUE(director->SetCurrentLocale(1));
    RunUntilIdle();
    // The list is asked for again, so its texts are drawn in the new language.
    EXPECT_GE(CountCalls<IRpcNetworkProtection::Method::QueryRules>(), 1u);
    // The row reads the same under locale 1, so it is the query count above, not this text, that
    // shows the list was asked for again.
    EXPECT_EQ(RuleRow(1), "0|/a|Any|Allow checked");
}

TEST_F(NetworkProtectionRulesTest, TheFormShowsARuleAsItsFieldsAndReadsItBack) {
    Rule rule = MakeRule(L"/bin/sh", 47, Action::Report);
    // A rule with local ports and no local address can be shown by the form but not saved by it,
    // which the first Save below runs into.
    rule.LocalPorts = {{80, 80}};
    rule.RemoteNetworks = {Network{"10.0.0.1"}, Network{"10.0.0.2"}};
    rule.RemotePorts = {{22, 22}, {8000, 8080}};
    rule.Direction = static_cast<CorvaneNetworkProtection::Direction::Enum>(2);
    rule.IpVersion = static_cast<CorvaneNetworkProtection::IpVersion::Enum>(1);
    rules_ = {rule};
    OpenRules();
    ASSERT_TRUE(ClickRules(L"edit-rule"));
    ASSERT_TRUE(IsShown(FormPage));
    EXPECT_EQ(Value(L"program-path"), L"/bin/sh");
    // Save is open at once because the rule brings its program with it.
    EXPECT_FALSE(Disabled(FormPage, Form + L"save"));
    // Ports without an address show the side as specific with an empty address.
    EXPECT_TRUE(ShownOnForm(L"local-address"));
    EXPECT_EQ(Value(L"local-address-ip"), L"");
    EXPECT_EQ(Value(L"local-address-port"), L"80");
    // The form joins addresses by a comma without a blank, although the rows of the list put a
    // blank after it.
    EXPECT_EQ(Value(L"remote-address-ip"), L"10.0.0.1,10.0.0.2");
    EXPECT_EQ(Value(L"remote-address-port"), L"22,8000-8080");
    // 47 is neither TCP nor UDP, so the form turns to "other" and shows the number in its own
    // field.
    EXPECT_TRUE(Element(FormPage, Form + L"protocol-other")->IsChecked());
    EXPECT_TRUE(ShownOnForm(L"protocol"));
    EXPECT_EQ(Value(L"protocol"), L"47");

    // The local side as filled names no address: the form's warning, nothing sent.
    ASSERT_TRUE(ClickForm(L"save"));
    EXPECT_EQ(MessageBoxText(), L"The IP Address field is empty. Please enter the IP address.");
    EXPECT_TRUE(IsShown(FormPage));
    // Puts the warning away. The form keeps its contents, so just the local side has to be changed
    // before the next Save.
    Window().HideAllLightBoxes();
    // Going back to "any" drops the port 80 along with the address, though it still stands in the
    // hidden field; the rule sent below has no local ports.
    ASSERT_TRUE(ClickForm(L"local-address-any"));
    EXPECT_FALSE(ShownOnForm(L"local-address"));
    ASSERT_TRUE(ClickForm(L"save"));
    ASSERT_EQ(Edited().size(), 1u);
    // Copied, because Edited returns a temporary vector and a reference into it would not outlive
    // this statement.
    const auto edited = Edited().back();
    EXPECT_EQ(std::get<0>(edited), 0);
    const Rule& sent = std::get<1>(edited);
    EXPECT_EQ(sent.Process.Path, L"/bin/sh");
    EXPECT_EQ(sent.Protocol, 47u);
    EXPECT_TRUE(sent.LocalNetwork.Ip.empty());
    EXPECT_TRUE(sent.LocalPorts.empty());
    ASSERT_EQ(sent.RemoteNetworks.size(), 2u);
    EXPECT_EQ(sent.RemoteNetworks[1].Ip, "10.0.0.2");
    ASSERT_EQ(sent.RemotePorts.size(), 2u);
    EXPECT_EQ(sent.RemotePorts[1].MaxValue, 8080u);
    // Direction and IP version were not touched on the form, so they have to come back with the
    // numbers set at the start.
    EXPECT_EQ(sent.Direction, 2);
    EXPECT_EQ(sent.IpVersion, 1);
    EXPECT_EQ(sent.Action, Action::Report);
    EXPECT_TRUE(IsShown(RulesPage));

    // A new rule: the defaults, the any sides hidden, Save waits for a program.
    ASSERT_TRUE(ClickRules(L"add-rule"));
    // The form has just been used for an edit, so the blank fields and defaults below also show
    // that nothing of that rule is left.
    EXPECT_EQ(Value(L"program-path"), L"");
    EXPECT_TRUE(Disabled(FormPage, Form + L"save"));
    EXPECT_FALSE(ShownOnForm(L"local-address"));
    EXPECT_FALSE(ShownOnForm(L"remote-address"));
    EXPECT_TRUE(Element(FormPage, Form + L"protocol-any")->IsChecked());
    EXPECT_FALSE(ShownOnForm(L"protocol"));
    // 3 is the bits 1 and 2 together: a new rule covers both directions and, one line below, both
    // IP versions.
    EXPECT_EQ(Element(FormPage, Form + L"direction")->AsSelect()->SelectedValue(), 3);
    EXPECT_EQ(Element(FormPage, Form + L"ip-version")->AsSelect()->SelectedValue(), 3);
    EXPECT_EQ(Element(FormPage, Form + L"permission")->AsSelect()->SelectedValue(), 0);
    ASSERT_TRUE(Type(FormPage, Form + L"program-path", L"/usr/bin/env"));
    EXPECT_FALSE(Disabled(FormPage, Form + L"save"));
    // The number field follows the protocol choice: "other" brings it up, and choosing UDP hides
    // it again.
    ASSERT_TRUE(ClickForm(L"protocol-other"));
    EXPECT_TRUE(ShownOnForm(L"protocol"));
    ASSERT_TRUE(ClickForm(L"protocol-udp"));
    EXPECT_FALSE(ShownOnForm(L"protocol"));
}

TEST_F(NetworkProtectionRulesTest, EachInputProblemGivesItsOneWarningAndSendsNothing) {
    OpenRules();
    // NewRule gives a form that could be saved, and fill then spoils one thing in it, so the
    // warning has to come from that change.
    const struct {
        const char* name;
        std::function<void()> fill;
        const wchar_t* warning;
    } rows[] = {
        {"protocol 256",
         [&] {
             // The number field is hidden until "other" is chosen. 256 is the first number past
             // the limit; the next test saves 255.
             ASSERT_TRUE(ClickForm(L"protocol-other"));
             ASSERT_TRUE(Type(FormPage, Form + L"protocol", L"256"));
         },
         L"Inputted protocol is invalid. Protocol should be from 0 to 255."},
        {"reversed range", [&] { ASSERT_TRUE(Type(FormPage, Form + L"remote-address-port", L"9000-8000")); },
         L"A port range goes from the lower port to the higher one, for example 8000-9000."},
        {"port 0", [&] { ASSERT_TRUE(Type(FormPage, Form + L"remote-address-port", L"0")); },
         L"Inputted port is invalid: a port is a number from 1 to 65535, or a range of two (8000-9000); several are "
         L"separated by commas."},
        {"IPv6 remote", [&] { ASSERT_TRUE(Type(FormPage, Form + L"remote-address-ip", L"fe80::1")); },
         L"Only IPv4 addresses can be given here."},
        {"two commas", [&] { ASSERT_TRUE(Type(FormPage, Form + L"remote-address-ip", L"10.0.0.1,,10.0.0.2")); },
         L"An entry of the list is empty: give the addresses with one comma between them, for example "
         L"10.0.0.1,10.0.0.2."},
        {"a number past 255 in the list",
         [&] { ASSERT_TRUE(Type(FormPage, Form + L"remote-address-ip", L"10.0.0.1, 300.1.1.1")); },
         L"This is not an IP address: each of the four numbers of an IPv4 address goes from 0 to 255, for example "
         L"192.168.1.20."},
        {"a remote network", [&] { ASSERT_TRUE(Type(FormPage, Form + L"remote-address-ip", L"10.0.0.0/8")); },
         L"Networks such as 10.0.0.0/8 cannot be given here: give one IPv4 address, for example 192.168.1.20."},
        {"no remote port", [&] { ASSERT_TRUE(Type(FormPage, Form + L"remote-address-port", L"")); },
         L"The Port field is empty. Please enter the port number for this IP address."},
        {"local list",
         [&] {
             // The port is filled in too, so that the warning is about the two addresses and not
             // about an empty port field.
             ASSERT_TRUE(ClickForm(L"local-address-specific"));
             ASSERT_TRUE(Type(FormPage, Form + L"local-address-ip", L"10.0.0.1,10.0.0.2"));
             ASSERT_TRUE(Type(FormPage, Form + L"local-address-port", L"80"));
         },
         L"Only one address can be given here: give one IPv4 address, for example 192.168.1.20."},
        {"local address under IPv6",
         [&] {
             // The addresses on both sides are IPv4 and would pass under the default version;
             // choosing 2 at the end is what makes them wrong.
             ASSERT_TRUE(ClickForm(L"local-address-specific"));
             ASSERT_TRUE(Type(FormPage, Form + L"local-address-ip", L"10.0.0.1"));
             ASSERT_TRUE(Type(FormPage, Form + L"local-address-port", L"80"));
             ASSERT_TRUE(Choose(FormPage, Form + L"ip-version", 2));
         },
         L"Only IPv4 addresses can be given here."},
        // A rule for a program the firewall can never see run.
        {"relative program", [&] { ASSERT_TRUE(Type(FormPage, Form + L"program-path", L"not/absolute")); },
         L"The program is named by its full path, starting with \"/\", for example /usr/bin/firefox. Choose it with "
         L"Browse."},
        {"program without its folder", [&] { ASSERT_TRUE(Type(FormPage, Form + L"program-path", L"curl")); },
         L"The program is named by its full path, starting with \"/\", for example /usr/bin/firefox. Choose it with "
         L"Browse."},
        // A mistyped path names no program that could ever run.
        {"no program there",
         [&] { ASSERT_TRUE(Type(FormPage, Form + L"program-path", L"/usr/bin/no-such-program-here")); },
         L"There is no program at this path. Choose it with Browse."},
        {"a folder", [&] { ASSERT_TRUE(Type(FormPage, Form + L"program-path", L"/usr/bin")); },
         L"There is no program at this path. Choose it with Browse."},
        {"below a file", [&] { ASSERT_TRUE(Type(FormPage, Form + L"program-path", L"/bin/sh/more")); },
         L"There is no program at this path. Choose it with Browse."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Begins a new form for each row, so whatever an earlier row spoiled is gone.
        NewRule(L"10.0.0.1", L"8001");
        row.fill();
        ASSERT_TRUE(ClickForm(L"save"));
        EXPECT_EQ(ShownLightBox(), "MessageBox");
        EXPECT_EQ(MessageBoxText(), row.warning);
        EXPECT_TRUE(IsShown(FormPage));
        // The records are not cleared within the loop, so this also shows that none of the rows
        // before sent a rule.
        EXPECT_TRUE(Added().empty());
        Window().HideAllLightBoxes();
        // NewRule starts with the add button of the list, and the refused Save has left the form
        // open.
        Coordinator().ShowApplicationsRules();
    }
}

TEST_F(NetworkProtectionRulesTest, TheFormIsReadAsTheFirewallTakesIt) {
    OpenRules();
    // fill works on the form, and check then looks at the rule as the service received it.
    const struct {
        const char* name;
        std::function<void()> fill;
        std::function<void(const Rule&)> check;
    } rows[] = {
        {"protocol 255, both sides any",
         [&] {
             // 255 is the largest number accepted. Both sides stay at their default "any", so the
             // rule must name no address and no port.
             ASSERT_TRUE(ClickForm(L"protocol-other"));
             ASSERT_TRUE(Type(FormPage, Form + L"protocol", L"255"));
         },
         [](const Rule& rule) {
             EXPECT_EQ(rule.Protocol, 255u);
             EXPECT_TRUE(rule.LocalNetwork.Ip.empty());
             EXPECT_TRUE(rule.LocalPorts.empty() && rule.RemoteNetworks.empty() && rule.RemotePorts.empty());
         }},
        {"a local address with three port pieces",
         [&] {
             ASSERT_TRUE(ClickForm(L"local-address-specific"));
             ASSERT_TRUE(Type(FormPage, Form + L"local-address-ip", L"192.168.1.10"));
             // The blanks around 443 are dropped, and the pieces arrive as 80-80, 443-443 and
             // 8000-8080, which puts the range at index 2.
             ASSERT_TRUE(Type(FormPage, Form + L"local-address-port", L"80, 443 ,8000-8080"));
         },
         [](const Rule& rule) {
             EXPECT_EQ(rule.LocalNetwork.Ip, "192.168.1.10");
             ASSERT_EQ(rule.LocalPorts.size(), 3u);
             EXPECT_EQ(rule.LocalPorts[2].MinValue, 8000u);
             EXPECT_EQ(rule.LocalPorts[2].MaxValue, 8080u);
         }},
        {"hidden fields of an any side",
         [&] {
             // The fields are filled first and hidden afterwards, so the old text is still in them
             // when the form is saved; it must not reach the rule.
             ASSERT_TRUE(ClickForm(L"remote-address-specific"));
             ASSERT_TRUE(Type(FormPage, Form + L"remote-address-ip", L"10.0.0.1"));
             ASSERT_TRUE(Type(FormPage, Form + L"remote-address-port", L"22"));
             ASSERT_TRUE(ClickForm(L"remote-address-any"));
         },
         [](const Rule& rule) { EXPECT_TRUE(rule.RemoteNetworks.empty() && rule.RemotePorts.empty()); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared for each row, so that one AddRule is the right count whatever was sent before.
        fake_->ClearRecords();
        Coordinator().ShowApplicationsRules();
        ASSERT_TRUE(ClickRules(L"add-rule"));
        ASSERT_TRUE(Type(FormPage, Form + L"program-path", L"/usr/bin/env"));
        row.fill();
        ASSERT_TRUE(ClickForm(L"save"));
        // If the form refused the rule, the failure prints the warning it gave.
        ASSERT_EQ(Added().size(), 1u) << StringHelper::ToNarrow(MessageBoxText());
        row.check(Added().back());
    }
    // A typed -1 reads as the largest number: the protocol warning first.
    Coordinator().ShowApplicationsRules();
    ASSERT_TRUE(ClickRules(L"add-rule"));
    ASSERT_TRUE(ClickForm(L"protocol-other"));
    ASSERT_TRUE(Type(FormPage, Form + L"protocol", L"-1"));
    ASSERT_TRUE(Type(FormPage, Form + L"program-path", L"/usr/bin/env"));
    ASSERT_TRUE(ClickForm(L"save"));
    EXPECT_EQ(MessageBoxText(), L"Inputted protocol is invalid. Protocol should be from 0 to 255.");
    Window().HideAllLightBoxes();
    // Letters in the number: logged, read as any protocol.
    ASSERT_TRUE(Type(FormPage, Form + L"protocol", L"abc"));
    fake_->ClearRecords();
    ASSERT_TRUE(ClickForm(L"save"));
    ASSERT_EQ(Added().size(), 1u);
    // 0 is the number the list shows as Any. The program decided nothing here: an unreadable
    // number is sent as 0 instead of being refused like 256.
    EXPECT_EQ(Added().back().Protocol, 0u);
    EXPECT_EQ(logger_->Find(4000, L"bad lexical cast: source type value could not be interpreted as target").size(),
              1u);
}

TEST_F(NetworkProtectionRulesTest, AddSendsAndShowsTheListAndARefusalKeepsTheForm) {
    OpenRules();
    NewRule(L"10.0.0.1, 10.0.0.2", L"8001");
    ASSERT_TRUE(ClickForm(L"save"));
    ASSERT_EQ(Added().size(), 1u);
    // 6 comes from the TCP button that NewRule presses; the IP version checked below is the form's
    // untouched default of 3.
    EXPECT_EQ(Added().back().Protocol, 6u);
    EXPECT_EQ(Added().back().Action, Action::Deny);
    EXPECT_EQ(Added().back().RemoteNetworks.size(), 2u);
    EXPECT_EQ(Added().back().IpVersion, 3);
    EXPECT_TRUE(IsShown(RulesPage));

    // A denied access has a fixed text of its own, and the service's words are not shown. For the
    // other error the service's text is shown, with a capital letter in front and a full stop
    // behind.
    const struct {
        int error;
        const char* text;
        const wchar_t* shown;
    } rows[] = {
        {RCF::RcfError_AccessDenied, "administrators only",
         L"Only an administrator of this computer can change the firewall's settings: they apply to every user."},
        {RCF::RcfError_UserException, "ports for a protocol without ports", L"Ports for a protocol without ports."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.error);
        // Set before the Save below, so AddRule is answered with this error and the rule is
        // refused by the service and not by the form.
        fake_->Fail<IRpcNetworkProtection::Method::AddRule>(row.error, row.text);
        // The refusal of the row before leaves the form open, while NewRule has to start on the
        // list.
        Coordinator().ShowApplicationsRules();
        NewRule(L"10.0.0.1", L"8001");
        ASSERT_TRUE(ClickForm(L"save"));
        EXPECT_EQ(ShownLightBox(), "MessageBox");
        EXPECT_EQ(MessageBoxText(), row.shown);
        EXPECT_TRUE(IsShown(FormPage));
        Window().HideAllLightBoxes();
    }
}

// A rule for "/usr/bin/./env" is one for "/usr/bin/env", and is sent so. One that says otherwise than a rule for the
// same program's same connections ("/usr/bin/../bin/env", Allow, any connection) is asked about first: "No" keeps
// the form and sends nothing, "Yes" sends it. A rule that agrees, or meets no connection of the other, is sent.
TEST_F(NetworkProtectionRulesTest, ARuleThatSaysOtherwiseForTheSameProgramsConnectionsIsAskedAboutFirst) {
    rules_ = {MakeRule(L"/usr/bin/../bin/env", 0, Action::Allow)};
    OpenRules();
    NewRule(L"10.0.0.1", L"8001");
    // Replaces the path that NewRule typed with a detour to the same program. The Deny chosen
    // there stands against the stored Allow.
    ASSERT_TRUE(Type(FormPage, Form + L"program-path", L"/usr/bin/./env"));
    ASSERT_TRUE(ClickForm(L"save"));
    EXPECT_EQ(ShownLightBox(), "MessageBox");
    EXPECT_EQ(Element(L"MessageBox", L"#message-box-title")->GetText(), L"Rules that disagree");
    // The question quotes the other rule's path as it is stored, detour included, whereas the rule
    // that is finally sent carries the shortened path.
    EXPECT_EQ(MessageBoxText(),
              L"Another rule for /usr/bin/../bin/env says Allow for some of the same connections, and this one says "
              L"Deny: which of them a connection meets is not plain. Save this rule beside it?");
    // The right button is "No" and the left one "Yes".
    ASSERT_TRUE(Click(L"MessageBox", L"#message-box-right"));
    RunUntilIdle();
    EXPECT_TRUE(Added().empty());
    EXPECT_TRUE(IsShown(FormPage));

    // "No" has kept the form filled, so the same Save raises the same question again.
    ASSERT_TRUE(ClickForm(L"save"));
    ASSERT_TRUE(Click(L"MessageBox", L"#message-box-left"));
    RunUntilIdle();
    ASSERT_EQ(Added().size(), 1u);
    EXPECT_EQ(Added().back().Process.Path, L"/usr/bin/env");
    EXPECT_EQ(Added().back().Action, Action::Deny);
    EXPECT_TRUE(IsShown(RulesPage));

    // Agreeing, or for connections the other never meets (UDP beside TCP): sent without a question.
    Changed({MakeRule(L"/usr/bin/env", 6, Action::Deny)});
    NewRule(L"10.0.0.2", L"8002");
    ASSERT_TRUE(ClickForm(L"save"));
    EXPECT_EQ(ShownLightBox(), "none");
    // The records are not cleared in this test, so the counts go on from the first rule: 1, then
    // 2, then 3.
    EXPECT_EQ(Added().size(), 2u);
    NewRule(L"10.0.0.2", L"8002");
    // UDP and the stored TCP rule have no connection in common, so Allow here does not contradict
    // Deny there.
    ASSERT_TRUE(ClickForm(L"protocol-udp"));
    ASSERT_TRUE(Choose(FormPage, Form + L"permission", Action::Allow));
    ASSERT_TRUE(ClickForm(L"save"));
    EXPECT_EQ(ShownLightBox(), "none");
    EXPECT_EQ(Added().size(), 3u);

    // A rule edited is not asked about against itself.
    Changed({MakeRule(L"/usr/bin/env", 6, Action::Deny)});
    SelectRow(1);
    ASSERT_TRUE(ClickRules(L"edit-rule"));
    // The edited rule now says Allow while its stored form says Deny, and the two name the same
    // connections. A question would come up if the rule were compared with its own stored form.
    ASSERT_TRUE(Choose(FormPage, Form + L"permission", Action::Allow));
    ASSERT_TRUE(ClickForm(L"save"));
    EXPECT_EQ(ShownLightBox(), "none");
    EXPECT_EQ(Edited().size(), 1u);
}

// A program's path longer than a path may be is refused with why, before the file is looked for.
TEST_F(NetworkProtectionRulesTest, AProgramPathLongerThanAPathMayBeIsRefusedWithWhy) {
    OpenRules();
    // The field takes up to 4096 characters and the path typed below has 309, so its length as a
    // whole is no obstacle.
    EXPECT_EQ(Element(FormPage, Form + L"program-path")->GetAttribute("maxlength"), L"4096");
    NewRule(L"10.0.0.1", L"8001");
    // The middle name has 300 letters, more than the 255 bytes one name may hold. The warning is
    // about that name and not about a missing program, although no such file is expected either.
    ASSERT_TRUE(Type(FormPage, Form + L"program-path", L"/usr/" + std::wstring(300, L'b') + L"/env"));
    ASSERT_TRUE(ClickForm(L"save"));
    EXPECT_EQ(MessageBoxText(), L"A name in the path is too long: a file or folder name may hold at most 255 bytes.");
    EXPECT_TRUE(Added().empty());
    EXPECT_TRUE(IsShown(FormPage));
}

TEST_F(NetworkProtectionRulesTest, EditAndRemoveSendOnlyWhileThePositionStillHoldsTheRuleTheUserChose) {
    rules_ = {MakeRule(L"/a", 6, Action::Allow), MakeRule(L"/b", 17, Action::Deny)};
    OpenRules();
    // Row 2 is the rule for /b at position 1, the position that the form is opened with.
    SelectRow(2);

    // The list changed between opening the form and saving: told, nothing sent, the list shown.
    ASSERT_TRUE(ClickRules(L"edit-rule"));
    EXPECT_EQ(Value(L"program-path"), L"/b");
    // Assigned without a signal, so the page still believes in two rules. /b has moved to position
    // 0 and position 1 is gone.
    rules_ = {MakeRule(L"/b", 17, Action::Deny)};
    ASSERT_TRUE(ClickForm(L"save"));
    // The page was told of no change, so this message has to come from a fresh query made on Save.
    EXPECT_EQ(MessageBoxText(), L"The rules changed meanwhile. Please try again.");
    EXPECT_TRUE(Edited().empty());
    EXPECT_TRUE(IsShown(RulesPage));
    // The list is drawn from the new answer, and the selection falls on the one rule left.
    EXPECT_EQ(RuleRow(1), "0|/b|UDP|Deny checked");
    Window().HideAllLightBoxes();

    // Still there: sent at its position.
    ASSERT_TRUE(ClickRules(L"edit-rule"));
    // Changes just the action, so the rule found at position 0 is still the one the form was
    // opened with.
    ASSERT_TRUE(Choose(FormPage, Form + L"permission", Action::Allow));
    ASSERT_TRUE(ClickForm(L"save"));
    ASSERT_EQ(Edited().size(), 1u);
    EXPECT_EQ(std::get<0>(Edited().back()), 0);
    EXPECT_EQ(std::get<1>(Edited().back()).Action, Action::Allow);

    // Removal: "No" sends nothing; "Yes" removes the rule chosen, and not another at its place.
    Changed({MakeRule(L"/a", 6, Action::Allow), MakeRule(L"/b", 17, Action::Deny)});
    // The list has grown again, but the selection stayed on position 0; /b has to be chosen anew
    // at position 1.
    SelectRow(2);
    ASSERT_TRUE(ClickRules(L"remove-rule"));
    EXPECT_EQ(MessageBoxText(),
              L"Are you sure you want to delete the selected application rule? This cannot be undone.");
    // Declining leaves both the rule and the selection alone, so the next click asks about the
    // same rule.
    ASSERT_TRUE(Click(L"MessageBox", L"#message-box-right"));
    RunUntilIdle();
    EXPECT_TRUE(Removed().empty());
    ASSERT_TRUE(ClickRules(L"remove-rule"));
    ASSERT_TRUE(Click(L"MessageBox", L"#message-box-left"));
    RunUntilIdle();
    ASSERT_EQ(Removed().size(), 1u);
    // The position counts from 0, so the rule in row 2 is removed as 1.
    EXPECT_EQ(std::get<0>(Removed().back()), 1);

    // The fake records a removal without taking the rule out of rules_, so /b is still listed and
    // selected and can be removed once more.
    ASSERT_TRUE(ClickRules(L"remove-rule"));
    // Changes the list while the question is open. Position 1 still exists but now holds /c, with
    // the same protocol and action, so the rule itself has to be compared and not just the length
    // of the list.
    rules_ = {MakeRule(L"/a", 6, Action::Allow), MakeRule(L"/c", 17, Action::Deny)};
    ASSERT_TRUE(Click(L"MessageBox", L"#message-box-left"));
    RunUntilIdle();
    // The one call is the removal confirmed before; the second confirmation added none.
    EXPECT_EQ(Removed().size(), 1u);
    EXPECT_EQ(MessageBoxText(), L"The rules changed meanwhile. Please try again.");
}

TEST_F(NetworkProtectionRulesTest, BrowseAsksForEveryFileAndACancelledDialogIsLogged) {
    // The test keeps its own pointer, because it reads what was asked and sets the answer after
    // handing the responder over.
    const boost::intrusive_ptr<ProgramResponder> responder = DllHelper::Create<ProgramResponder>();
    MarkupFrame::MarkupFrameFactory::Instance()->Factory()->SetDialogResponder(responder);
    OpenRules();
    ASSERT_TRUE(ClickRules(L"add-rule"));
    // The responder's path is still empty, so this dialog counts as cancelled: it is logged and
    // the program field stays blank.
    ASSERT_TRUE(ClickForm(L"browse"));
    EXPECT_EQ(responder->asked, "Application * 6144");
    EXPECT_EQ(logger_->Count(4000, L"No program path"), 1u);
    // Save waits for a program, and the cancelled dialog brought none.
    EXPECT_TRUE(Disabled(FormPage, Form + L"save"));
    responder->path = "/usr/bin/env";
    ASSERT_TRUE(ClickForm(L"browse"));
    // A chosen file fills the same field that is otherwise typed into, and it opens Save in the
    // same way.
    EXPECT_EQ(Value(L"program-path"), L"/usr/bin/env");
    EXPECT_FALSE(Disabled(FormPage, Form + L"save"));
    // Cancel goes back without sending.
    ASSERT_TRUE(ClickForm(L"cancel"));
    EXPECT_TRUE(IsShown(RulesPage));
    EXPECT_TRUE(Added().empty());
    // The factory is shared through Instance, so the responder is taken off again and later tests
    // do not get its answers.
    MarkupFrame::MarkupFrameFactory::Instance()->Factory()->SetDialogResponder(nullptr);
}

}  // namespace
}  // namespace CorvaneDesktopTests
