/*
 * Drives the page model's icon object and passes its mouse events on to subscribers. Initialise
 * has to run before Show, the icon setters and SetToolTip, which use tray_ unchecked. The menu is
 * held weakly: SetPopupMenu names its element to the icon at once and again whenever the menu
 * reports ready, and ShowPopupMenu looks the element up anew at each opening.
 */
#include "CorvaneTray/Icon/TrayView.h"

#include "CorvaneTray/IProgram.h"
#include "Logger/Log.h"

namespace CorvaneTray {
namespace View {

Tray::~Tray() {
    // The icon is reference-counted and can outlive this object, so it must not keep a pointer to
    // a destroyed sink.
    if (tray_) tray_->SetEventSink(nullptr);
}

void Tray::Initialise(boost::intrusive_ptr<MarkupFrame::IFactory> factory) {
    if (tray_) tray_->SetEventSink(nullptr);
    tray_ = factory->CreateTray();
    tray_->SetEventSink(this);
}

void Tray::Show() {
    tray_->Show();
    SetDisabledIcon();
}

boost::signals2::connection Tray::OnTrayEvent(int notification, const Slot& slot) {
    // at() throws std::out_of_range for a notification outside 0 to 3.
    return events_.at(static_cast<std::size_t>(notification)).connect(slot);
}

void Tray::ShowActiveIcon() {
    CORVANE_LOG_FUNCTION(Component, "CorvaneTray::View::Tray::SetActiveIcon", Logger::LevelInfo,
                         L"Set active tray icon");
    tray_->SetIcon(ActiveIcon);
}

void Tray::SetDisabledIcon() {
    CORVANE_LOG_FUNCTION(Component, "CorvaneTray::View::Tray::SetDisabledIcon", Logger::LevelInfo,
                         L"Set disabled tray icon");
    tray_->SetIcon(DisabledIcon);
}

void Tray::ShowAttentionIcon() {
    CORVANE_LOG_FUNCTION(Component, "CorvaneTray::View::Tray::ShowAttentionIcon", Logger::LevelInfo,
                         L"Set attention tray icon");
    tray_->SetIcon(AttentionIcon);
}

boost::intrusive_ptr<MarkupFrame::IElement> Tray::MenuElement() {
    const boost::shared_ptr<IPopupMenu> menu = menu_.lock();
    return menu ? menu->MenuElement() : nullptr;
}

void Tray::SetPopupMenu(const boost::shared_ptr<IPopupMenu>& menu) {
    menu_ = menu;
    // Ends the former menu's connection even when the new menu is null; MenuElement() then finds
    // nothing and SetMenu is not called.
    menuReady_.disconnect();
    // The panel of the session shows the menu by itself, so it is named as soon as its page has loaded, not only
    // when opened here.
    const auto name = [this] {
        if (const boost::intrusive_ptr<MarkupFrame::IElement> element = MenuElement()) tray_->SetMenu(element);
    };
    if (menu) menuReady_ = menu->OnReady(name);
    name();
}

void Tray::ShowPopupMenu() {
    if (const boost::intrusive_ptr<MarkupFrame::IElement> element = MenuElement()) tray_->ShowMenu(element);
}

void Tray::SetToolTip(const std::wstring& text) { tray_->SetToolTip(text); }

}  // namespace View
}  // namespace CorvaneTray
