#include "CorvaneDesktop/NetworkProtection/NetworkProtectionAddRuleView.h"

#include "CorvaneClient/CorvaneCommon/ServiceBounds.h"
#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/FieldBounds.h"
#include "Logger/Log.h"
#include "MarkupFrame/IDocument.h"
#include "MarkupFrame/IElementList.h"
#include "MarkupFrame/ISelectElement.h"
#include "StringHelper/StringHelper.h"

#include <boost/lexical_cast.hpp>
#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

enum NetworkProtectionAddRuleClicked : std::size_t {
    NetworkProtectionAddRuleNetworkProtectionLink,
    NetworkProtectionAddRuleAdvancedSettingsLink,
    ApplicationsRulesLink,
    Browse,
    NetworkProtectionAddRuleSave,
    NetworkProtectionAddRuleCancel
};

const std::wstring Prefix = L"#network-protection-add-rule-";
const std::wstring LocalSide = L"local-address";
const std::wstring RemoteSide = L"remote-address";

const struct {
    const wchar_t* radio;
    std::uint32_t protocol;
} ProtocolRadios[] = {{L"protocol-any", 0}, {L"protocol-tcp", 6}, {L"protocol-udp", 17}};

const bool NetworkProtectionAddRuleViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
         L"NetworkProtectionAddRule", [] { return boost::make_shared<NetworkProtectionAddRule>(); }),
     true);

void ShowElement(const boost::intrusive_ptr<MarkupFrame::IElement>& element, bool show) {
    if (!element) return;
    if (show)
        element->Show();
    else
        element->Hide();
}

}  // namespace

NetworkProtectionAddRule::NetworkProtectionAddRule()
    : BaseView(L"NetworkProtectionAddRule.htm",
               {Prefix + L"network-protection", Prefix + L"advanced-settings", Prefix + L"applications-rules",
                Prefix + L"browse", Prefix + L"save", Prefix + L"cancel"},
               MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection NetworkProtectionAddRule::ConnectLoaded(const Slot& slot) {
    return BaseView::ConnectLoaded(slot);
}
boost::signals2::connection NetworkProtectionAddRule::ConnectNetworkProtectionClicked(const Slot& slot) {
    return ConnectClicked(NetworkProtectionAddRuleNetworkProtectionLink, slot);
}
boost::signals2::connection NetworkProtectionAddRule::ConnectAdvancedSettingsClicked(const Slot& slot) {
    return ConnectClicked(NetworkProtectionAddRuleAdvancedSettingsLink, slot);
}
boost::signals2::connection NetworkProtectionAddRule::ConnectApplicationsRulesClicked(const Slot& slot) {
    return ConnectClicked(ApplicationsRulesLink, slot);
}
boost::signals2::connection NetworkProtectionAddRule::ConnectBrowseClicked(const Slot& slot) {
    return ConnectClicked(Browse, slot);
}
boost::signals2::connection NetworkProtectionAddRule::ConnectSaveClicked(const Slot& slot) {
    return ConnectClicked(NetworkProtectionAddRuleSave, slot);
}
boost::signals2::connection NetworkProtectionAddRule::ConnectCancelClicked(const Slot& slot) {
    return ConnectClicked(NetworkProtectionAddRuleCancel, slot);
}

boost::intrusive_ptr<MarkupFrame::IElement> NetworkProtectionAddRule::Find(const std::wstring& suffix) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    return document ? document->QuerySelector(Prefix + suffix) : nullptr;
}

std::wstring NetworkProtectionAddRule::Value(const std::wstring& suffix) {
    const boost::intrusive_ptr<MarkupFrame::IElement> element = Find(suffix);
    return element ? element->GetValue() : std::wstring();
}

void NetworkProtectionAddRule::SetValue(const std::wstring& suffix, const std::wstring& value) {
    if (const boost::intrusive_ptr<MarkupFrame::IElement> element = Find(suffix)) element->SetValue(value);
}

std::wstring NetworkProtectionAddRule::ProgramPath() { return Value(L"program-path"); }

void NetworkProtectionAddRule::ProgramPath(const std::wstring& path) {
    if (!Find(L"program-path")) return;
    SetValue(L"program-path", path);
    EnableSave(!path.empty());
}

void NetworkProtectionAddRule::Specify(const std::wstring& side, bool specify) {
    if (const boost::intrusive_ptr<MarkupFrame::IElement> any = Find(side + L"-any")) any->SetChecked(!specify);
    if (const boost::intrusive_ptr<MarkupFrame::IElement> specific = Find(side + L"-specific"))
        specific->SetChecked(specify);
    ShowElement(Find(side), specify);
}

void NetworkProtectionAddRule::SpecifyLocalAddress(bool specify) { Specify(LocalSide, specify); }
void NetworkProtectionAddRule::SpecifyRemoteAddress(bool specify) { Specify(RemoteSide, specify); }

std::wstring NetworkProtectionAddRule::LocalAddress() {
    return IsLocalAddressAny() ? std::wstring() : Value(LocalSide + L"-ip");
}
void NetworkProtectionAddRule::LocalAddress(const std::wstring& address) { SetValue(LocalSide + L"-ip", address); }
std::wstring NetworkProtectionAddRule::LocalPorts() {
    return IsLocalAddressAny() ? std::wstring() : Value(LocalSide + L"-port");
}
void NetworkProtectionAddRule::LocalPorts(const std::wstring& ports) { SetValue(LocalSide + L"-port", ports); }
std::wstring NetworkProtectionAddRule::RemoteAddress() {
    return IsRemoteAddressAny() ? std::wstring() : Value(RemoteSide + L"-ip");
}
void NetworkProtectionAddRule::RemoteAddress(const std::wstring& addresses) {
    SetValue(RemoteSide + L"-ip", addresses);
}
std::wstring NetworkProtectionAddRule::RemotePorts() {
    return IsRemoteAddressAny() ? std::wstring() : Value(RemoteSide + L"-port");
}
void NetworkProtectionAddRule::RemotePorts(const std::wstring& ports) { SetValue(RemoteSide + L"-port", ports); }

std::uint32_t NetworkProtectionAddRule::Protocol() {
    std::uint32_t protocol = 0;
    for (const auto& radio : ProtocolRadios) {
        const boost::intrusive_ptr<MarkupFrame::IElement> element = Find(radio.radio);
        if (element && element->IsChecked()) protocol = radio.protocol;
    }
    const boost::intrusive_ptr<MarkupFrame::IElement> other = Find(L"protocol-other");
    if (!other || !other->IsChecked()) return protocol;
    try {
        return boost::lexical_cast<std::uint32_t>(Value(L"protocol"));
    } catch (const std::exception& error) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneDesktop::View::NetworkProtectionAddRule::Protocol", Logger::LevelError,
                             StringHelper::ToWide(error.what()));
        return 0;
    }
}

void NetworkProtectionAddRule::Protocol(std::uint32_t protocol) {
    if (const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document()) {
        const boost::intrusive_ptr<MarkupFrame::IElementList> radios = document->QuerySelectorAll(L"[name='protocol']");
        while (const boost::intrusive_ptr<MarkupFrame::IElement> radio = radios->Next()) radio->SetChecked(false);
    }
    SetValue(L"protocol", L"");
    const wchar_t* chosen = L"protocol-other";
    for (const auto& radio : ProtocolRadios)
        if (radio.protocol == protocol) chosen = radio.radio;
    if (const boost::intrusive_ptr<MarkupFrame::IElement> radio = Find(chosen)) radio->SetChecked(true);
    const bool other = std::wstring(chosen) == L"protocol-other";
    ShowElement(Find(L"protocol"), other);
    if (other) SetValue(L"protocol", std::to_wstring(protocol));
}

std::int32_t NetworkProtectionAddRule::Listed(const std::wstring& suffix, std::int32_t missing) {
    const boost::intrusive_ptr<MarkupFrame::IElement> element = Find(suffix);
    const boost::intrusive_ptr<MarkupFrame::ISelectElement> list = element ? element->AsSelect() : nullptr;
    return list ? list->SelectedValue() : missing;
}

void NetworkProtectionAddRule::List(const std::wstring& suffix, std::int32_t value) {
    const boost::intrusive_ptr<MarkupFrame::IElement> element = Find(suffix);
    if (const boost::intrusive_ptr<MarkupFrame::ISelectElement> list = element ? element->AsSelect() : nullptr)
        list->SetSelectedValue(value);
}

std::int32_t NetworkProtectionAddRule::Direction() { return Listed(L"direction", 3); }
void NetworkProtectionAddRule::Direction(std::int32_t direction) { List(L"direction", direction); }
std::int32_t NetworkProtectionAddRule::IpVersion() { return Listed(L"ip-version", 3); }
void NetworkProtectionAddRule::IpVersion(std::int32_t ipVersion) { List(L"ip-version", ipVersion); }
std::int32_t NetworkProtectionAddRule::Action() { return Listed(L"permission", 0); }
void NetworkProtectionAddRule::Action(std::int32_t action) { List(L"permission", action); }

void NetworkProtectionAddRule::EnableSave(bool enable) {
    if (const boost::intrusive_ptr<MarkupFrame::IElement> save = Find(L"save")) save->SetDisabled(!enable);
}

bool NetworkProtectionAddRule::IsLocalAddressAny() {
    const boost::intrusive_ptr<MarkupFrame::IElement> any = Find(LocalSide + L"-any");
    return any && any->IsChecked();
}
bool NetworkProtectionAddRule::IsRemoteAddressAny() {
    const boost::intrusive_ptr<MarkupFrame::IElement> any = Find(RemoteSide + L"-any");
    return any && any->IsChecked();
}

void NetworkProtectionAddRule::ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (!element) return;
    // A radio reports its click before it is checked: what was clicked says which block to show.
    for (const std::wstring& side : {LocalSide, RemoteSide}) {
        if (element->Matches(Prefix + side + L"-any")) ShowElement(Find(side), false);
        if (element->Matches(Prefix + side + L"-specific")) ShowElement(Find(side), true);
    }
    if (element->Matches(L"[name='protocol']"))
        ShowElement(Find(L"protocol"), element->Matches(Prefix + L"protocol-other"));
    BaseView::ButtonClick(element);
}

void NetworkProtectionAddRule::InputChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (element && element->Matches(Prefix + L"program-path")) EnableSave(!element->GetValue().empty());
}

void NetworkProtectionAddRule::Ready() {
    using RuleBound =
        CorvaneServiceKernel::MethodRules::BoundOf<CorvaneServiceKernel::IRpcNetworkProtection::Method::AddRule,
                                                   1>::Record;
    SetFieldLimit(Document(), L"#network-protection-add-rule-program-path", RuleBound::ProgramPathBytes);
    SetFieldLimit(Document(), L"#network-protection-add-rule-local-address-ip", RuleBound::NetworkBytes);
    BaseView::Ready();
}

}  // namespace View
}  // namespace CorvaneDesktop
