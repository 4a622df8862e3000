#include "CorvaneTray/Menu/PopupMenuView.h"

#include "CorvaneClient/CorvaneCommon/Translation.h"

namespace CorvaneTray {
namespace View {

namespace {

// The clickable items, in the order a click is tested against them (the first match acts).
const std::vector<std::wstring> Selectors = {
    L"#popup-menu-open-application",   L"#popup-menu-realtime-protection", L"#popup-menu-email-protection",
    L"#popup-menu-network-protection", L"#popup-menu-web-protection",      L"#popup-menu-gaming-mode",
    L"#popup-menu-quick-scan",         L"#popup-menu-start-service",       L"#popup-menu-stop-service"};

}  // namespace

PopupMenu::PopupMenu() : BaseView(L"PopupMenu.htm", Selectors, MarkupFrame::ClickDispatch::FirstMatch) {}

const wchar_t* PopupMenu::SwitchSelector(std::size_t position) { return Selectors.at(position + 1).c_str(); }

boost::signals2::connection PopupMenu::ConnectSwitch(std::size_t position, const SwitchSlot& slot) {
    // The state is read at the click, so the click asks for the opposite of what the user saw.
    return ConnectClicked(position + 1, [this, position, slot] { slot(!IsSwitchedOn(position)); });
}

boost::signals2::connection PopupMenu::OnRealTimeProtection(const SwitchSlot& slot) { return ConnectSwitch(0, slot); }
boost::signals2::connection PopupMenu::OnEmailProtection(const SwitchSlot& slot) { return ConnectSwitch(1, slot); }
boost::signals2::connection PopupMenu::OnNetworkProtection(const SwitchSlot& slot) { return ConnectSwitch(2, slot); }
boost::signals2::connection PopupMenu::OnWebProtection(const SwitchSlot& slot) { return ConnectSwitch(3, slot); }
boost::signals2::connection PopupMenu::OnGamingMode(const SwitchSlot& slot) { return ConnectSwitch(4, slot); }

boost::intrusive_ptr<MarkupFrame::IElement> PopupMenu::Element(const std::wstring& selector) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document();
    return document ? document->QuerySelector(selector) : nullptr;
}

void PopupMenu::Create() {
    if (const boost::intrusive_ptr<MarkupFrame::IWindow> window = GetWindow()) window->Create();
}

void PopupMenu::Refresh() {
    if (const boost::intrusive_ptr<MarkupFrame::IWindow> window = GetWindow()) window->Refresh();
}

boost::intrusive_ptr<MarkupFrame::IElement> PopupMenu::MenuElement() { return Element(L"#popup-menu"); }

void PopupMenu::SetQuickScanText(const std::wstring& text) {
    if (const boost::intrusive_ptr<MarkupFrame::IElement> item = Element(L"#popup-menu-quick-scan")) {
        item->SetText(text);
        item->Update();
    }
}

bool PopupMenu::IsSwitchedOn(std::size_t position) {
    const boost::intrusive_ptr<MarkupFrame::IElement> item = Element(SwitchSelector(position));
    return item && item->GetAttribute("enable") == L"true";
}

void PopupMenu::SetSwitch(std::size_t position, bool enabled) {
    const boost::intrusive_ptr<MarkupFrame::IElement> item = Element(SwitchSelector(position));
    if (!item) return;
    item->SetAttribute("enable", enabled ? L"true" : L"false");
    // The page runs no script: the check mark a menu shows is set here, for the panel and for assistive tools.
    item->SetAttribute("aria-checked", enabled ? L"true" : L"false");
    item->SetChecked(enabled);
}

void PopupMenu::Disable(const std::wstring& selector, bool disabled) {
    const boost::intrusive_ptr<MarkupFrame::IElement> item = Element(selector);
    if (!item) return;
    item->SetDisabled(disabled);
    item->SetAttribute("aria-disabled", disabled ? L"true" : L"false");
}

void PopupMenu::DisableQuickScan(bool disabled) { Disable(L"#popup-menu-quick-scan", disabled); }

void PopupMenu::SetServiceStarted(bool started) {
    if (const boost::intrusive_ptr<MarkupFrame::IElement> menu = MenuElement())
        menu->SetAttribute("service-started", started ? L"1" : L"0");
    // Only the service item that can act is offered.
    const boost::intrusive_ptr<MarkupFrame::IElement> start = Element(L"#popup-menu-start-service");
    const boost::intrusive_ptr<MarkupFrame::IElement> stop = Element(L"#popup-menu-stop-service");
    if (start) started ? (void)start->Hide() : (void)start->Show();
    if (stop) started ? (void)stop->Show() : (void)stop->Hide();
}

void PopupMenu::SetSwitchRefused(std::size_t position, const std::wstring& why) {
    const boost::intrusive_ptr<MarkupFrame::IElement> item = Element(SwitchSelector(position));
    if (!item) return;
    static const char* const names[] = {"Real-time protection", "E-mail protection", "Network protection",
                                        "Web protection", "Gaming mode"};
    const std::wstring name = CorvaneCommon::Translate(names[position]);
    if (!why.empty()) Disable(SwitchSelector(position), true);
    // The panel's menu shows an item's text alone: who may turn the switch is said in it.
    item->SetText(why.empty() ? name : name + L" (" + why + L")");
}

void PopupMenu::SetStopServiceRefused(const std::wstring& why) {
    const boost::intrusive_ptr<MarkupFrame::IElement> stop = Element(L"#popup-menu-stop-service");
    if (!stop) return;
    Disable(L"#popup-menu-stop-service", !why.empty());
    // The panel's menu shows an item's text alone: who may stop the service is said in it.
    stop->SetText(why.empty() ? CorvaneCommon::Translate("Stop service")
                              : CorvaneCommon::Translate("Stop service") + L" (" + why + L")");
}

}  // namespace View
}  // namespace CorvaneTray
