/*
 * Maps the tray menu's named events and settings onto positions on one page, so callers never
 * handle selectors. Clicks go through ConnectClicked with an item position, while switches go
 * through SetSwitch, Disable and SwitchSelector with a switch position from 0 to 4. These are two
 * separate numberings, and the inline methods here are where most names meet their numbers. Events
 * flow out through the On... connections, and state flows in through the Set... and Disable...
 * methods.
 */
#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/Window.h"
#include "CorvaneTray/Menu/IPopupMenu.h"

#include <boost/signals2/signal.hpp>

#include <array>

namespace CorvaneTray {
namespace View {

// Page "PopupMenu", a window page that is never shown itself: the icon shows its "#popup-menu".
class PopupMenu : public MarkupFrame::BaseView<MarkupFrame::Window, IPopupMenu> {
  public:
    PopupMenu();

    boost::signals2::connection OnReady(const Slot& slot) override { return ConnectLoaded(slot); }
    // Click position 0 is the open-application item, whereas switch position 0 is real-time
    // protection. Quick scan, start and stop use click positions 6, 7 and 8, so these numbers have
    // to follow the order of the clickable items.
    boost::signals2::connection OnOpenApplication(const Slot& slot) override { return ConnectClicked(0, slot); }
    boost::signals2::connection OnRealTimeProtection(const SwitchSlot& slot) override;
    boost::signals2::connection OnEmailProtection(const SwitchSlot& slot) override;
    boost::signals2::connection OnNetworkProtection(const SwitchSlot& slot) override;
    boost::signals2::connection OnWebProtection(const SwitchSlot& slot) override;
    boost::signals2::connection OnGamingMode(const SwitchSlot& slot) override;
    boost::signals2::connection OnQuickScan(const Slot& slot) override { return ConnectClicked(6, slot); }
    boost::signals2::connection OnStartService(const Slot& slot) override { return ConnectClicked(7, slot); }
    boost::signals2::connection OnStopService(const Slot& slot) override { return ConnectClicked(8, slot); }

    // A click in the icon's menu is the element's click.
    void MenuItemClick(boost::intrusive_ptr<MarkupFrame::IElement> element) override { ButtonClick(element); }

    void Create() override;
    void Refresh() override;
    boost::intrusive_ptr<MarkupFrame::IElement> MenuElement() override;
    void SetQuickScanText(const std::wstring& text) override;
    void SetRealTimeProtectionEnabled(bool enabled) override { SetSwitch(0, enabled); }
    void SetEmailProtectionEnabled(bool enabled) override { SetSwitch(1, enabled); }
    void SetNetworkProtectionEnabled(bool enabled) override { SetSwitch(2, enabled); }
    void SetWebProtectionEnabled(bool enabled) override { SetSwitch(3, enabled); }
    void SetGamingModeEnabled(bool enabled) override { SetSwitch(4, enabled); }
    // True means disabled here, the opposite sense of the Set...Enabled methods.
    // DisableEmailProtection(true) acts on the selector of switch 1 and does not call SetSwitch.
    void DisableRealTimeProtection(bool disabled) override { Disable(SwitchSelector(0), disabled); }
    void DisableEmailProtection(bool disabled) override { Disable(SwitchSelector(1), disabled); }
    void DisableNetworkProtection(bool disabled) override { Disable(SwitchSelector(2), disabled); }
    void DisableWebProtection(bool disabled) override { Disable(SwitchSelector(3), disabled); }
    void DisableGamingMode(bool disabled) override { Disable(SwitchSelector(4), disabled); }
    void DisableQuickScan(bool disabled) override;
    void SetSwitchRefused(std::size_t position, const std::wstring& why) override;
    void SetServiceStarted(bool started) override;
    void SetStopServiceRefused(const std::wstring& why) override;

    // The switch at that position (0 real-time ... 4 gaming mode) shows on: its "enable" is exactly "true".
    bool IsSwitchedOn(std::size_t position);

  private:
    // Disable takes a std::wstring built from this pointer, so positions 0 to 4 must give a
    // non-null, terminated string.
    static const wchar_t* SwitchSelector(std::size_t position);
    boost::signals2::connection ConnectSwitch(std::size_t position, const SwitchSlot& slot);
    boost::intrusive_ptr<MarkupFrame::IElement> Element(const std::wstring& selector);
    void SetSwitch(std::size_t position, bool enabled);
    void Disable(const std::wstring& selector, bool disabled);
};

}  // namespace View
}  // namespace CorvaneTray
