#pragma once

#include "CorvaneNetworkProtection/Action.h"
#include "PlatformHelpers/CorvaneCommon/SettingsTable.h"

// The firewall's settings, one row a setting (PlatformHelpers/CorvaneCommon/SettingsTable.h gives the columns): the
// machine's, each stored in Options/NetworkProtection.db's settings row and applied, every change behind the PIN lock,
// told by the module's signal of its Announce's name and its callback. The switches keep the interface's two names
// (Enable and Enabled). The kernel answers each switch off and the default action Allow without the module. The
// desktop's advanced settings page keeps its own shape: its switches have a third state (the firewall has not started
// yet), and each callback reads its own setting again after asking whether the firewall started.
//
// The module's columns: (the setting's column of the settings row, the column's place in the row, from 1). The row
// keeps the layout it has always had (later versions read the file), and the reset to the defaults sets the settings
// in the row's order, as it always has. The rows themselves keep the order the interface's methods, the kernel's
// rules rows and the tables made from them follow; neither order is the other.
namespace CorvaneNetworkProtection {
namespace SettingWords {
inline constexpr char SwitchOff[] = "administrator to switch it off";
}  // namespace SettingWords
}  // namespace CorvaneNetworkProtection

// clang-format off
#define CORVANE_NETWORKPROTECTION_SETTINGS(S, X) \
    S(X, 3, Enable, 4, Enabled, bool, true, Machine, (Any), AdministratorIf(SwitchesOff), PinLock, Made, Enabled, \
      CorvaneNetworkProtection::SettingWords::SwitchOff, (enabled, 1)) \
    S(X, 5, EnableIsc, 6, EnabledIsc, bool, true, Machine, (Any), AdministratorIf(SwitchesOff), PinLock, Made, \
      IscEnabled, "administrator to switch sharing off", (enabled_isc, 4)) \
    S(X, 7, EnableBlockPortScans, 8, EnabledBlockPortScans, bool, true, Machine, (Any), AdministratorIf(SwitchesOff), \
      PinLock, Made, BlockPortScansEnabled, CorvaneNetworkProtection::SettingWords::SwitchOff, \
      (enabled_block_port_scans, 5)) \
    S(X, 9, EnableMonitorProcessChanges, 10, EnabledMonitorProcessChanges, bool, true, Machine, (Any), \
      AdministratorIf(SwitchesOff), PinLock, Made, MonitorProcessChangesEnabled, \
      CorvaneNetworkProtection::SettingWords::SwitchOff, (enabled_monitor_process_changes, 3)) \
    S(X, 11, DefaultAction, 12, DefaultAction, CorvaneNetworkProtection::Action::Enum, \
      CorvaneNetworkProtection::Action::Allow, Machine, \
      (Range<CorvaneNetworkProtection::Action::Allow, CorvaneNetworkProtection::Action::Report>), Administrator, \
      PinLock, Made, DefaultActionChanged, "administrator (every default opens or closes connections of every user)", \
      (default_action, 2))
// clang-format on

namespace CorvaneNetworkProtection {
// The settings as types, for the layers that walk them (CORVANE_SETTING_ROW), and their list in row order.
namespace Setting {
CORVANE_NETWORKPROTECTION_SETTINGS(CORVANE_SETTING_ROW, _)
using All = CORVANE_SETTING_LIST(CORVANE_NETWORKPROTECTION_SETTINGS);
}  // namespace Setting

// The module's columns of a setting's row.
struct SettingColumns {
    // The column of the settings row that stores it.
    const char* column;
    // The column's place in the row, from 1: also the setting's place in the reset to the defaults.
    int place;
};

template <class Row>
constexpr SettingColumns ColumnsOf();

#define CORVANE_DETAIL_NP_COLUMNS_OF(getter_, column_, place_) \
    template <>                                                \
    constexpr SettingColumns ColumnsOf<Setting::getter_>() {   \
        return {#column_, place_};                             \
    }
CORVANE_NETWORKPROTECTION_SETTINGS(CORVANE_SETTING_MODULE_COLUMNS, CORVANE_DETAIL_NP_COLUMNS_OF)
#undef CORVANE_DETAIL_NP_COLUMNS_OF

namespace Detail {
// The places are 1 to the number of rows, each one setting's.
template <class... Rows>
constexpr bool PlacesAreARow(CorvaneCommon::Settings::List<Rows...>) {
    const int places[] = {ColumnsOf<Rows>().place...};
    for (int place = 1; place <= static_cast<int>(sizeof...(Rows)); ++place) {
        int same = 0;
        for (int other : places) same += other == place ? 1 : 0;
        if (same != 1) return false;
    }
    return true;
}
}  // namespace Detail
static_assert(Detail::PlacesAreARow(Setting::All()), "each column of the settings row is one setting's");

}  // namespace CorvaneNetworkProtection
