#pragma once

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace View {

// The controls of a page that are bound to settings by name: the page's elements say which setting each shows or
// changes (SettingControls.h), and the page's presenter binds them to the service's table of those settings
// (Presenter::SettingBinding). A value is the setting's as a number (a switch 0 or 1, an enumeration's value).
class ISettingControls {
  public:
    // The question the page asks before the change (its control's words), empty for none.
    typedef boost::function<void(const std::string& setting, std::int64_t value, const std::wstring& question)>
        ChangeSlot;

    // The value shown of a setting whose module has not started yet (a firewall still starting): no value of the
    // setting's own, a face of the page's own (`<Name>=not-started`).
    static constexpr std::int64_t NotStarted = std::numeric_limits<std::int64_t>::min();
    // Likewise the value shown of a setting whose module is not installed (`<Name>=not-installed`).
    static constexpr std::int64_t NotInstalled = NotStarted + 1;

    virtual ~ISettingControls() = default;
    // The user asked for the setting to take the value (a check box clicked, a switch's button, a list's entry), maybe
    // to be asked first.
    virtual boost::signals2::connection ConnectSettingChanged(const ChangeSlot& slot) = 0;
    // The settings the page has a control of, each once, in page order.
    virtual std::vector<std::string> BoundSettings() = 0;
    // Shows the value the service holds, NotStarted or NotInstalled.
    virtual void ShowSetting(const std::string& setting, std::int64_t value) = 0;
    // The values the page's controls of the setting ask for (a check box both states, a switch's buttons their own, a
    // list its entries'), each once, in page order.
    virtual std::vector<std::int64_t> SettingValues(const std::string& setting) = 0;
    // Offers the controls that ask for `value` (a list's entry of that value), or keeps them disabled (the service
    // would refuse this user), the setting's line saying who may while a refused control is shown.
    virtual void OfferSetting(const std::string& setting, std::int64_t value, bool offered) = 0;
    // The values the service takes, from `low` to `high`, for a control the user types a value into.
    virtual void ShowSettingBound(const std::string& setting, std::int64_t low, std::int64_t high) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
