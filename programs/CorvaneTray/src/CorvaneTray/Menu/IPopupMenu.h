#pragma once

#include "MarkupFrame/IElement.h"

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <string>

namespace CorvaneTray {
namespace View {

class IPopupMenuBase {
  public:
    typedef boost::function<void()> Slot;
    typedef boost::function<void(bool)> SwitchSlot;

    virtual ~IPopupMenuBase() = default;
    virtual boost::signals2::connection OnReady(const Slot& slot) = 0;
    virtual boost::signals2::connection OnOpenApplication(const Slot& slot) = 0;
    // The five switches' clicks carry the state opposite to the one the switch shows.
    virtual boost::signals2::connection OnRealTimeProtection(const SwitchSlot& slot) = 0;
    virtual boost::signals2::connection OnEmailProtection(const SwitchSlot& slot) = 0;
    virtual boost::signals2::connection OnNetworkProtection(const SwitchSlot& slot) = 0;
    virtual boost::signals2::connection OnWebProtection(const SwitchSlot& slot) = 0;
    virtual boost::signals2::connection OnGamingMode(const SwitchSlot& slot) = 0;
    virtual boost::signals2::connection OnQuickScan(const Slot& slot) = 0;
    virtual boost::signals2::connection OnStartService(const Slot& slot) = 0;
    virtual boost::signals2::connection OnStopService(const Slot& slot) = 0;
};

// Page "PopupMenu": the icon's menu. The page runs no script: the view writes each item's state itself.
class IPopupMenu : public IPopupMenuBase {
  public:
    // Makes the page's window (hidden until the icon opens the menu).
    virtual void Create() = 0;
    virtual void Refresh() = 0;
    // "#popup-menu", the element the icon shows as its menu; empty before the page has loaded.
    virtual boost::intrusive_ptr<MarkupFrame::IElement> MenuElement() = 0;
    virtual void SetQuickScanText(const std::wstring& text) = 0;
    virtual void SetRealTimeProtectionEnabled(bool enabled) = 0;
    virtual void SetEmailProtectionEnabled(bool enabled) = 0;
    virtual void SetNetworkProtectionEnabled(bool enabled) = 0;
    virtual void SetWebProtectionEnabled(bool enabled) = 0;
    virtual void SetGamingModeEnabled(bool enabled) = 0;
    virtual void DisableRealTimeProtection(bool disabled) = 0;
    virtual void DisableEmailProtection(bool disabled) = 0;
    virtual void DisableNetworkProtection(bool disabled) = 0;
    virtual void DisableWebProtection(bool disabled) = 0;
    virtual void DisableGamingMode(bool disabled) = 0;
    virtual void DisableQuickScan(bool disabled) = 0;
    // The switch at that position (0 real-time protection ... 4 gaming mode) for a user the service would refuse the
    // way it offers: disabled, its label saying who may and which way (`why`); empty `why` gives the label back and
    // leaves the item as Disable... set it.
    virtual void SetSwitchRefused(std::size_t position, const std::wstring& why) = 0;
    // "service-started" of "#popup-menu", and which of the two service items is offered.
    virtual void SetServiceStarted(bool started) = 0;
    // "Stop service" for a user the service would refuse: disabled, its label saying who may (`why`); empty `why`
    // offers it again.
    virtual void SetStopServiceRefused(const std::wstring& why) = 0;
};

}  // namespace View
}  // namespace CorvaneTray
