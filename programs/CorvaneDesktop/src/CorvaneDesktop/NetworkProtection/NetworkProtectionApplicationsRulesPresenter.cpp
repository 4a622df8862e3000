/*
 * Lists the firewall's application rules and adds, edits and removes them through the service. The
 * service addresses a rule by its index, so an edit or a removal remembers the index with a copy
 * of the rule, and before sending it reads the list again and goes on only if that index still
 * holds an equal rule. A save runs from reading the form, through a question when another rule
 * disagrees, to the send; adding_ decides between a new rule and replacing edited_. Both questions
 * use one message box and continue after it has closed.
 */
#include "CorvaneDesktop/NetworkProtection/NetworkProtectionApplicationsRulesPresenter.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceBounds.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Action.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/NetworkProtection/FirewallChange.h"
#include "CorvaneDesktop/NetworkProtection/NetworkAddress.h"
#include "CorvaneDesktop/NetworkProtection/RuleTexts.h"
#include "CorvaneDesktop/NetworkProtection/SectionPage.h"
#include "CorvaneDesktop/Shell/FieldBounds.h"
#include "CorvaneDesktop/Shell/MessageBoxQuestion.h"
#include "CorvaneDesktop/Shell/PageElement.h"
#include "CorvaneDesktop/Shell/ProtectionSwitch.h"
#include "CorvaneDesktop/Shell/RemoteCall.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "Logger/Log.h"
#include "PathHelper/PlainPath.h"
#include "StringHelper/StringHelper.h"

#include <sys/stat.h>

#include <boost/algorithm/string/join.hpp>
#include <boost/algorithm/string/replace.hpp>
#include <cerrno>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

typedef NetworkProtectionApplicationsRules NetworkProtectionApplicationsRulesPage;
typedef CorvaneCommon::NetworkProtectionServer NetworkProtectionApplicationsRulesConnection;
typedef View::IMessageBox::ActionType NetworkProtectionApplicationsRulesActionType;
typedef CorvaneServiceKernel::Rule Rule;

// The firewall's IP version of IPv6 alone (1 IPv4, 3 both).
constexpr std::int32_t Ipv6Only = 2;

// The hooks bring in views that belong to other pages: the message box, the application, the
// coordinator and the rule form.
const bool NetworkProtectionApplicationsRulesPresenterRegistered =
    (NetworkProtectionApplicationsRulesPage::RegisterHook<View::IMessageBox>(
         L"MessageBox", &NetworkProtectionApplicationsRulesPage::OnMessageBox),
     NetworkProtectionApplicationsRulesPage::RegisterHook<View::IApplication>(
         L"Application", &NetworkProtectionApplicationsRulesPage::OnApplication),
     NetworkProtectionApplicationsRulesPage::Register(L"NetworkProtectionApplicationsRules"),
     NetworkProtectionApplicationsRulesPage::RegisterHook<View::INetworkProtectionCoordinator>(
         L"NetworkProtectionCoordinator", &NetworkProtectionApplicationsRulesPage::OnCoordinator),
     NetworkProtectionApplicationsRulesPage::RegisterHook<View::INetworkProtectionAddRule>(
         L"NetworkProtectionAddRule", &NetworkProtectionApplicationsRulesPage::OnAddRule),
     true);

// The name must be a string literal, since it is joined to the prefix by literal concatenation.
#define CORVANE_PAGE_FUNCTION(name) "CorvaneDesktop::Presenter::NetworkProtectionApplicationsRules::" name

void NetworkProtectionApplicationsRulesLog(const char* function, const wchar_t* message) {
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError, message);
}

bool Same(const CorvaneServiceKernel::PortRange& a, const CorvaneServiceKernel::PortRange& b) {
    return a.MinValue == b.MinValue && a.MaxValue == b.MaxValue;
}
bool Same(const CorvaneServiceKernel::Network& a, const CorvaneServiceKernel::Network& b) { return a.Ip == b.Ip; }
// Must stand after the two overloads above: their argument types come from another namespace, so
// the call inside the template finds these functions only if they are already declared.
template <class Item>
bool Same(const std::vector<Item>& a, const std::vector<Item>& b) {
    // Passing both ends compares the lengths too, so the ports 80 and the ports 80, 443 differ.
    // The order counts as well: 443, 80 is not the same as 80, 443.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Item& x, const Item& y) { return Same(x, y); });
}
// Compares the nine fields that ReadRuleForm fills. A field added to the form belongs here too, or
// StillListed would not notice that someone else had changed it.
bool Same(const Rule& a, const Rule& b) {
    return a.Action == b.Action && a.Protocol == b.Protocol && a.IpVersion == b.IpVersion &&
           a.Direction == b.Direction && Same(a.LocalNetwork, b.LocalNetwork) &&
           Same(a.RemoteNetworks, b.RemoteNetworks) && Same(a.LocalPorts, b.LocalPorts) &&
           Same(a.RemotePorts, b.RemotePorts) && a.Process.Path == b.Process.Path;
}

}  // namespace

// The left button's handler gets the type of whichever question was open. A disagreeing rule is
// dealt with here; the rest goes to RemoveSelectedRule, which ignores types other than its own, so
// plain warnings of type None lead to nothing.
void NetworkProtectionApplicationsRules::OnMessageBox(const boost::shared_ptr<View::IMessageBox>& view) {
    messageBox_ = view;
    if (view)
        confirmation_ = view->ConnectLeftButton(Guard([this](NetworkProtectionApplicationsRulesActionType::Enum type) {
            if (type != NetworkProtectionApplicationsRulesActionType::SaveDisagreeingRule)
                return RemoveSelectedRule(type);
            // After the question has closed, so that what the change tells in the same box stays.
            const auto callBack = NetworkProtectionApplicationsRulesConnection::Instance()->CallBack();
            AfterQuestionCloses(callBack ? callBack->GuiLoop() : nullptr, Guard([this] {
                                    // The rule is taken out and forgotten before it is sent, so
                                    // one question leads to one send at most.
                                    const boost::optional<Rule> rule = disagreeing_;
                                    disagreeing_ = boost::none;
                                    if (rule) SendRule(*rule);
                                }));
        }));
}

// Save belongs to the form's view, not to the list page, so it is connected when that view arrives
// and not in AttachEvents.
void NetworkProtectionApplicationsRules::OnAddRule(const boost::shared_ptr<View::INetworkProtectionAddRule>& view) {
    addRule_ = view;
    if (view) save_ = view->ConnectSaveClicked(Guard([this] { SaveRule(); }));
}

void NetworkProtectionApplicationsRules::AttachEvents(
    const boost::shared_ptr<View::INetworkProtectionApplicationsRules>& view) {
    // Emptied first, so that the subscriptions made for an earlier view are not kept beside the
    // new ones.
    subscriptions_.clear();
    Keep(view->ConnectNetworkProtectionClicked(
        Guard([this] { ShowSectionPage(coordinator_, &View::INetworkProtectionCoordinator::ShowNetworkProtection); })));
    Keep(view->ConnectAdvancedSettingsClicked(
        Guard([this] { ShowSectionPage(coordinator_, &View::INetworkProtectionCoordinator::ShowAdvancedSettings); })));
    Keep(view->ConnectAddRuleClicked(Guard([this] { OpenAddRule(); })));
    Keep(view->ConnectEditRuleClicked(Guard([this] { OpenEditRule(); })));
    Keep(view->ConnectRemoveRuleClicked(Guard([this] { ConfirmRemoveRule(); })));

    // A page that loads while the program is connected hears the Started it missed at once.
    const auto update = Guard(Contained(CORVANE_PAGE_FUNCTION("UpdateRules"), [this](auto&&...) { UpdateRules(); }));
    Keep(CorvaneCommon::ApplicationServer::Instance()->OnStarted(update));
    // One handler serves the start, the changed rules and the changed language: its lambda accepts
    // and drops whatever arguments a signal carries, and UpdateRules asks the service for the
    // whole list each time.
    if (const auto callBack = NetworkProtectionApplicationsRulesConnection::Instance()->CallBack())
        Keep(callBack->ConnectRulesChanged(update));
    // "Any" and the actions are drawn again in the new language.
    if (const boost::intrusive_ptr<Localization::IDirector> director = Main::Instance()->LocalizationDirector())
        Keep(director->Signals()->ConnectLocaleChanged(update));
}

void NetworkProtectionApplicationsRules::UpdateRules() {
    const boost::shared_ptr<View::INetworkProtectionApplicationsRules> view = GetView();
    const auto client = NetworkProtectionApplicationsRulesConnection::Instance()->Client();
    // Without a connection the rows stay as they are; the Started signal runs the update again.
    if (!view || !client) return;
    // The rules are every user's firewall: adding, editing and removing one is an administrator's, by the rows.
    view->SetControlRefusal(
        L"network-protection-applications-rules-add-rule,network-protection-applications-rules-"
        L"edit-rule,network-protection-applications-rules-remove-rule",
        RefusalOf<CorvaneServiceKernel::IRpcNetworkProtection::Method::AddRule>(
            "change the firewall's application rules"));
    std::vector<Rule> rules;
    client->QueryRules(0, 0, rules);
    // The rows keep the order in which the service returned the rules. Editing and removing depend
    // on it, because the selected row's index is sent back as the rule's index.
    view->ShowRules(rules);
}

void NetworkProtectionApplicationsRules::OpenAddRule() {
    // An edited_ left from an earlier edit may still be set; the save path does not use it while
    // this is true.
    adding_ = true;
    const boost::shared_ptr<View::INetworkProtectionCoordinator> coordinator = coordinator_.lock();
    if (!coordinator || !addRule_.lock()) return;
    // A default rule wipes what an earlier edit left in the form: the path becomes empty and, with
    // no address or port, both sides go back to "any".
    FillRuleForm(Rule());
    coordinator->ShowAddRule();
}

// Remembers the selected rule, copies it into the form and only then shows the form. Nothing is
// sent to the service until Save.
void NetworkProtectionApplicationsRules::OpenEditRule() {
    adding_ = false;
    const boost::shared_ptr<View::INetworkProtectionCoordinator> coordinator = coordinator_.lock();
    const boost::shared_ptr<View::INetworkProtectionApplicationsRules> view = GetView();
    if (!coordinator || !view || !addRule_.lock()) return;
    const boost::optional<std::uint64_t> selected = view->SelectedRowIndex();
    if (!selected)
        return NetworkProtectionApplicationsRulesLog(CORVANE_PAGE_FUNCTION("AttachEvents"), L"No selected rule");
    // The selection is a row index that may no longer fit the list: with three rules, 2 is the
    // last valid one and 3 ends here.
    if (*selected >= view->Rules().size())
        return NetworkProtectionApplicationsRulesLog(CORVANE_PAGE_FUNCTION("AttachEvents"),
                                                     L"invalid vector<T> subscript");
    // The copy is kept beside the index because the index alone would not show that the list has
    // shifted by the time the user saves.
    edited_ = Remembered(*selected, view->Rules()[*selected]);
    FillRuleForm(edited_->second);
    coordinator->ShowAddRule();
}

// Fixes which rule is meant at the moment of asking, so a new selection or a refreshed list while
// the question is open does not change what is removed.
void NetworkProtectionApplicationsRules::ConfirmRemoveRule() {
    const boost::shared_ptr<View::INetworkProtectionApplicationsRules> view = GetView();
    if (!view) return;
    const boost::optional<std::uint64_t> selected = view->SelectedRowIndex();
    // Cleared first, so that a rule remembered for an earlier question that was not confirmed
    // cannot be removed by this one. If no row fits, it stays empty and RemoveRemembered only
    // logs.
    removed_ = boost::none;
    if (selected && *selected < view->Rules().size()) removed_ = Remembered(*selected, view->Rules()[*selected]);
    ShowWarningMessage(
        Translate("Confirm Deletion"),
        Translate("Are you sure you want to delete the selected application rule? This cannot be undone."),
        NetworkProtectionApplicationsRulesActionType::RemoveApplicationRule);
}

void NetworkProtectionApplicationsRules::RemoveSelectedRule(NetworkProtectionApplicationsRulesActionType::Enum type) {
    if (type != NetworkProtectionApplicationsRulesActionType::RemoveApplicationRule) return;
    // After the question has closed, so that what the removal tells in the same box stays.
    const auto callBack = NetworkProtectionApplicationsRulesConnection::Instance()->CallBack();
    AfterQuestionCloses(callBack ? callBack->GuiLoop() : nullptr, Guard([this] { RemoveRemembered(); }));
}

// Runs after the question has closed: takes the remembered rule, checks that it is still in its
// place and sends its index to the service.
void NetworkProtectionApplicationsRules::RemoveRemembered() {
    if (!GetView() || !NetworkProtectionApplicationsRulesConnection::Instance()->Client()) return;
    if (!removed_)
        return NetworkProtectionApplicationsRulesLog(CORVANE_PAGE_FUNCTION("AttachView"), L"No selected row index");
    const Remembered remembered = *removed_;
    // Forgotten before the service is asked, so a second confirmation cannot send the same index
    // again, when it may already belong to the next rule.
    removed_ = boost::none;
    std::wstring unacceptable;
    ContainUserAction(CORVANE_PAGE_FUNCTION("RemoveSelectedRule"), [&] {
        if (!StillListed(remembered)) return;
        SendFirewallChange(
            CORVANE_PAGE_FUNCTION("RemoveSelectedRule"),
            [&] {
                // Fetched again here, because the check at the top and the query in StillListed
                // lie before this call and the connection may have gone since.
                if (const auto client = NetworkProtectionApplicationsRulesConnection::Instance()->Client())
                    client->RemoveRule(static_cast<std::int32_t>(remembered.first));
            },
            unacceptable);
    });
    if (!unacceptable.empty())
        ShowWarningMessage(Translate("Warning!"), unacceptable, NetworkProtectionApplicationsRulesActionType::None);
}

// Tells whether the remembered index still holds the remembered rule. With rules A, B, C and C
// remembered at 2, a removal of A elsewhere leaves B, C: 2 is past the end and the answer is
// false. Had a D followed, index 2 would now hold D, and the comparison would fail instead. On a
// mismatch the user is told and brought back to the list; without a client the answer is false
// with no message.
bool NetworkProtectionApplicationsRules::StillListed(const Remembered& remembered) {
    const auto client = NetworkProtectionApplicationsRulesConnection::Instance()->Client();
    if (!client) return false;
    std::vector<Rule> rules;
    client->QueryRules(0, 0, rules);
    if (remembered.first < rules.size() && Same(rules[remembered.first], remembered.second)) return true;
    ShowWarningMessage(Translate("Warning!"), Translate("The rules changed meanwhile. Please try again."),
                       NetworkProtectionApplicationsRulesActionType::None);
    // The list just read is shown at once, with no second query. Showing the section page then
    // takes the user out of the form when an edit was under way.
    if (const boost::shared_ptr<View::INetworkProtectionApplicationsRules> view = GetView()) view->ShowRules(rules);
    ShowSectionPage(coordinator_, &View::INetworkProtectionCoordinator::ShowApplicationsRules);
    return false;
}

// Reads and checks the form, then looks for a disagreeing rule, then sends. Each step can end the
// save: ReadRuleForm tells the user what is wrong, and a question hands the sending over to the
// message box's left button.
void NetworkProtectionApplicationsRules::SaveRule() {
    const boost::shared_ptr<View::INetworkProtectionAddRule> form = addRule_.lock();
    if (!GetView() || !form || !NetworkProtectionApplicationsRulesConnection::Instance()->Client()) return;
    Rule rule;
    if (!ReadRuleForm(rule)) return;
    if (!adding_ && !edited_)
        return NetworkProtectionApplicationsRulesLog(CORVANE_PAGE_FUNCTION("AttachEvents"), L"No selected row");
    bool asked = false;
    // A false result ends the save as well, so a rule is not sent when the search for disagreeing
    // ones could not be completed.
    if (!ContainUserAction(CORVANE_PAGE_FUNCTION("SaveRule"), [&] { asked = AskAboutDisagreement(rule); }) || asked)
        return;
    SendRule(rule);
}

// Returns true once a question has been put, and the caller must then not send the rule itself. It
// stops at the first disagreeing rule, so the user gets one question even when several disagree.
bool NetworkProtectionApplicationsRules::AskAboutDisagreement(const Rule& rule) {
    const auto client = NetworkProtectionApplicationsRulesConnection::Instance()->Client();
    if (!client) return false;
    std::vector<Rule> rules;
    client->QueryRules(0, 0, rules);
    for (std::size_t index = 0; index < rules.size(); ++index) {
        // The rule being edited is the one the form replaces.
        if (!adding_ && edited_ && index == edited_->first) continue;
        const Rule& other = rules[index];
        // Rules with the same action cannot contradict each other, so only a different action on
        // rules that RulesMeet finds to overlap is worth a question.
        if (other.Action == rule.Action || !RulesMeet(other, rule)) continue;
        // Keeps the rule that was checked, so a confirmation sends exactly this one without
        // reading the form again.
        disagreeing_ = rule;
        std::wstring text = Translate(
            "Another rule for {1} says {2} for some of the same connections, and this one says {3}: which of them a "
            "connection meets is not plain. Save this rule beside it?");
        // The path last: a name may hold "{2}".
        boost::algorithm::replace_all(text, L"{3}", Action::ToString(rule.Action));
        boost::algorithm::replace_all(text, L"{2}", Action::ToString(other.Action));
        boost::algorithm::replace_all(text, L"{1}", View::ShownText(other.Process.Path));
        AskMessageBox(messageBox_, application_, NetworkProtectionApplicationsRulesActionType::SaveDisagreeingRule,
                      Translate("Rules that disagree"), text);
        return true;
    }
    return false;
}

// Reached straight from SaveRule or later from the confirmed question, so the presence of an
// edited rule is tested here again. An edit is also compared with the service's current list just
// before it is sent; a new rule has no index that could have shifted.
void NetworkProtectionApplicationsRules::SendRule(const Rule& rule) {
    if (!adding_ && !edited_)
        return NetworkProtectionApplicationsRulesLog(CORVANE_PAGE_FUNCTION("SendRule"), L"No selected row");
    std::wstring unacceptable;
    // Stays false when StillListed stops an edit; that method has then already led the user back
    // to the list.
    bool sent = false;
    ContainUserAction(CORVANE_PAGE_FUNCTION("SaveRule"), [&] {
        if (!adding_ && !StillListed(*edited_)) return;
        sent = SendFirewallChange(
            CORVANE_PAGE_FUNCTION("SaveRule"),
            [&] {
                const auto client = NetworkProtectionApplicationsRulesConnection::Instance()->Client();
                if (!client) return;
                if (adding_)
                    client->AddRule(rule);
                else
                    client->EditRule(static_cast<std::int32_t>(edited_->first), rule);
            },
            unacceptable);
    });
    if (!unacceptable.empty())
        return ShowWarningMessage(Translate("Warning!"), unacceptable,
                                  NetworkProtectionApplicationsRulesActionType::None);
    // A change not sent keeps the user's form; the list shows the change when the service reports it.
    if (sent) ShowSectionPage(coordinator_, &View::INetworkProtectionCoordinator::ShowApplicationsRules);
}

void NetworkProtectionApplicationsRules::ShowWarningMessage(const std::wstring& title, const std::wstring& text,
                                                            NetworkProtectionApplicationsRulesActionType::Enum type) {
    // Qualified, because this method's own name hides the free function that does the work.
    CorvaneDesktop::Presenter::ShowWarningMessage(CORVANE_PAGE_FUNCTION("ShowWarningMessage"), messageBox_,
                                                  application_, title, text, type,
                                                  NetworkProtectionApplicationsRulesActionType::RemoveApplicationRule);
}

// Shows the text and gives false, so that a check in ReadRuleForm can refuse and return in one
// statement.
bool NetworkProtectionApplicationsRules::Warn(const char* text) {
    ShowWarningMessage(Translate("Warning!"), Translate(text), NetworkProtectionApplicationsRulesActionType::None);
    return false;
}

// Writes a rule into the form; ReadRuleForm is its counterpart, so a field added to one is needed
// in the other. An empty rule serves as the blank form for adding.
void NetworkProtectionApplicationsRules::FillRuleForm(const Rule& rule) {
    const boost::shared_ptr<View::INetworkProtectionAddRule> form = addRule_.lock();
    if (!form) return;
    form->ProgramPath(rule.Process.Path);
    const std::wstring localAddress = StringHelper::ToWide(rule.LocalNetwork.Ip);
    const std::wstring localPorts = FormatPortRanges(rule.LocalPorts);
    form->LocalAddress(localAddress);
    form->LocalPorts(localPorts);
    // Either value is enough to choose the specific side, so a rule that has only ports still
    // shows them. Only when both are empty is "any" chosen.
    form->SpecifyLocalAddress(!localAddress.empty() || !localPorts.empty());
    std::vector<std::wstring> remote;
    for (const CorvaneServiceKernel::Network& network : rule.RemoteNetworks)
        remote.push_back(StringHelper::ToWide(network.Ip));
    const std::wstring remoteAddress = boost::algorithm::join(remote, L",");
    const std::wstring remotePorts = FormatPortRanges(rule.RemotePorts);
    form->RemoteAddress(remoteAddress);
    form->RemotePorts(remotePorts);
    form->SpecifyRemoteAddress(!remoteAddress.empty() || !remotePorts.empty());
    form->Protocol(rule.Protocol);
    form->Direction(rule.Direction);
    form->IpVersion(rule.IpVersion);
    form->Action(rule.Action);
}

// Fills the rule from the form and stops at the first problem with a warning, so the rule may be
// half filled and counts only when the result is true. SaveRule passes an empty rule, which is why
// a side left at "any" ends up with no addresses and no ports.
bool NetworkProtectionApplicationsRules::ReadRuleForm(Rule& rule) {
    const boost::shared_ptr<View::INetworkProtectionAddRule> form = addRule_.lock();
    if (!form) return false;
    rule.Protocol = form->Protocol();
    // The form gives an unsigned number, so only the upper end needs a test: 255 passes, 256 is
    // refused.
    if (rule.Protocol > 255) return Warn("Inputted protocol is invalid. Protocol should be from 0 to 255.");
    // As the firewall keeps and compares it: "/usr/bin/../bin/curl" is "/usr/bin/curl".
    rule.Process.Path = PathHelper::PlainPath(form->ProgramPath());
    // The firewall knows a program by the absolute path it runs from; any other text names no program it will see.
    if (rule.Process.Path.empty() || rule.Process.Path[0] != L'/')
        return Warn(
            "The program is named by its full path, starting with \"/\", for example /usr/bin/firefox. "
            "Choose it with Browse.");
    using RuleBound =
        CorvaneServiceKernel::MethodRules::BoundOf<CorvaneServiceKernel::IRpcNetworkProtection::Method::AddRule,
                                                   1>::Record;
    // Measured after PlainPath, because the shortened path is the one that is sent. The limit is
    // the service's own bound for AddRule, counted in bytes.
    if (const std::optional<std::wstring> refusal = PathLengthRefusal(rule.Process.Path, RuleBound::ProgramPathBytes)) {
        ShowWarningMessage(Translate("Warning!"), *refusal, NetworkProtectionApplicationsRulesActionType::None);
        return false;
    }
    // A rule for a program that is not there never matches anything: a mistyped path is refused here. A path this
    // user may not look into is left to the service, and so is the program of a rule being edited that the form
    // keeps (the program may have gone since; the rule's other fields can still change).
    const bool keptProgram =
        !adding_ && edited_ && PathHelper::PlainPath(edited_->second.Process.Path) == rule.Process.Path;
    struct stat status;
    const std::string program = StringHelper::ToNarrow(rule.Process.Path);
    // ENOENT and ENOTDIR say that nothing is there; another error, such as EACCES, lets the path
    // through. When stat succeeds the target must be a regular file, so the directory "/usr/bin"
    // is refused, while a symbolic link to a program passes because stat follows it.
    if (!keptProgram &&
        (::stat(program.c_str(), &status) != 0 ? (errno == ENOENT || errno == ENOTDIR) : !S_ISREG(status.st_mode)))
        return Warn("There is no program at this path. Choose it with Browse.");

    // One side's ports: refused as the firewall would refuse them.
    const auto readPorts = [this](const std::wstring& text, std::vector<CorvaneServiceKernel::PortRange>& ranges) {
        // True comes only from None; Warn supplies the false for the rest. The default also covers
        // any problem value added later, with the general text.
        switch (ReadPortRanges(text, ranges)) {
            case PortListProblem::None:
                return true;
            case PortListProblem::Reversed:
                return Warn("A port range goes from the lower port to the higher one, for example 8000-9000.");
            default:
                // The product's words, with what a port may be: "try again" alone leaves the user guessing.
                return Warn(
                    "Inputted port is invalid: a port is a number from 1 to 65535, or a range of two (8000-9000); "
                    "several are separated by commas.");
        }
    };
    // Both given, or neither; one without the other names no traffic.
    const auto pair = [this](const std::wstring& address, const std::wstring& ports) {
        if (address.empty() && !ports.empty())
            return Warn("The IP Address field is empty. Please enter the IP address.");
        if (!address.empty() && ports.empty())
            return Warn("The Port field is empty. Please enter the port number for this IP address.");
        // Both empty passes even when the specific radio is chosen; the side is then stored with
        // no address and no ports, just as "any" is.
        return true;
    };

    rule.LocalNetwork = CorvaneServiceKernel::Network();
    // The typed text is not looked at while "any" is chosen, so something wrong left in the fields
    // of that side does not block the save.
    if (!form->IsLocalAddressAny()) {
        const std::wstring address = form->LocalAddress();
        const std::wstring ports = form->LocalPorts();
        if (!pair(address, ports)) return false;
        if (!address.empty()) {
            rule.LocalNetwork.Ip = StringHelper::ToNarrow(address);
            // Tested in the narrow form in which the rule stores it. Only one local address is
            // possible, whereas the remote side below takes a list.
            if (const char* why = WhyNotIpv4Address(rule.LocalNetwork.Ip)) return Warn(why);
            if (!readPorts(ports, rule.LocalPorts)) return false;
        }
    }
    if (!form->IsRemoteAddressAny()) {
        const std::wstring address = form->RemoteAddress();
        const std::wstring ports = form->RemotePorts();
        if (!pair(address, ports)) return false;
        if (!address.empty()) {
            // The first test can name the exact reason for a refusal. ParseAddressList then fills
            // the rule, and whatever it still refuses gets the general text.
            if (const char* why = WhyNotIpv4AddressList(StringHelper::ToNarrow(address))) return Warn(why);
            if (!ParseAddressList(address, rule.RemoteNetworks))
                return Warn(
                    "This is not an IP address: an IPv4 address is four numbers from 0 to 255 with dots between "
                    "them, for example 192.168.1.20.");
            if (!readPorts(ports, rule.RemotePorts)) return false;
        }
    }
    // The page's lists carry the firewall's own numbers, so the three values are cast without any
    // translation.
    rule.Direction = static_cast<CorvaneNetworkProtection::Direction::Enum>(form->Direction());
    rule.IpVersion = static_cast<CorvaneNetworkProtection::IpVersion::Enum>(form->IpVersion());
    rule.Action = static_cast<CorvaneNetworkProtection::Action::Enum>(form->Action());
    // The firewall takes a local address only in the rule's own IP version, which is IPv4 here.
    if (!rule.LocalNetwork.Ip.empty() && rule.IpVersion == Ipv6Only)
        return Warn("Only IPv4 addresses can be given here.");
    return true;
}

}  // namespace Presenter
}  // namespace CorvaneDesktop

#undef CORVANE_PAGE_FUNCTION
