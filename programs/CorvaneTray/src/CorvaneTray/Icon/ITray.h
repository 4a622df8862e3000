#pragma once

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>

namespace CorvaneTray {
namespace View {

class IPopupMenu;

// The program's icon in the notification area (page "Tray", no page file).
class ITray {
  public:
    typedef boost::function<void()> Slot;

    // The icon resources: the service is reachable, it is not, and the active icon's form for a state that needs
    // the user (the service reachable all the same).
    static constexpr std::uint32_t ActiveIcon = 103;
    static constexpr std::uint32_t DisabledIcon = 104;
    static constexpr std::uint32_t AttentionIcon = 105;

    virtual ~ITray() = default;

    // Puts the icon in the notification area, with the disabled icon.
    virtual void Show() = 0;
    // The icon's four notifications: 0 the mouse moved over it, 1 click, 2 activation (double click), 3 the menu
    // asked for.
    virtual boost::signals2::connection OnTrayEvent(int notification, const Slot& slot) = 0;
    virtual void ShowActiveIcon() = 0;
    virtual void SetDisabledIcon() = 0;
    virtual void ShowAttentionIcon() = 0;
    // The pop-up menu page whose "#popup-menu" is the icon's menu: named to the session's panel at once, opened by
    // ShowPopupMenu.
    virtual void SetPopupMenu(const boost::shared_ptr<IPopupMenu>& menu) = 0;
    virtual void ShowPopupMenu() = 0;
    virtual void SetToolTip(const std::wstring& text) = 0;
};

}  // namespace View
}  // namespace CorvaneTray
