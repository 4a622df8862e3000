#pragma once

#include "CorvaneNetworkProtection/Action.h"
#include "PlatformHelpers/CorvaneCommon/SettingsTable.h"

// The firewall's settings, one row a setting (PlatformHelpers/CorvaneCommon/SettingsTable.h gives the columns): the
// machine's, each stored in Options/NetworkProtection.db's settings row and applied, every change behind the PIN lock,
// told by the module's signal of its Announce's name and its callback. The switches keep the interface's two names
// (Enable and Enabled). The kernel answers each switch off and the default action Allow without the module. The
// desktop's advanced settings page keeps its own shape: its switches have a third state (the firewall has not started
// yet), and each callback reads its own setting again after asking whether the firewall started.
namespace CorvaneNetworkProtection {
namespace SettingWords {
inline constexpr char SwitchOff[] = "administrator to switch it off";
}  // namespace SettingWords
}  // namespace CorvaneNetworkProtection

// clang-format off
#define CORVANE_NETWORKPROTECTION_SETTINGS(S, X) \
    S(X, 3, Enable, 4, Enabled, bool, true, Machine, (Any), AdministratorIf(SwitchesOff), PinLock, Made, Enabled, \
      CorvaneNetworkProtection::SettingWords::SwitchOff, ()) \
    S(X, 5, EnableIsc, 6, EnabledIsc, bool, true, Machine, (Any), AdministratorIf(SwitchesOff), PinLock, Made, \
      IscEnabled, "administrator to switch sharing off", ()) \
    S(X, 7, EnableBlockPortScans, 8, EnabledBlockPortScans, bool, true, Machine, (Any), AdministratorIf(SwitchesOff), \
      PinLock, Made, BlockPortScansEnabled, CorvaneNetworkProtection::SettingWords::SwitchOff, ()) \
    S(X, 9, EnableMonitorProcessChanges, 10, EnabledMonitorProcessChanges, bool, true, Machine, (Any), \
      AdministratorIf(SwitchesOff), PinLock, Made, MonitorProcessChangesEnabled, \
      CorvaneNetworkProtection::SettingWords::SwitchOff, ()) \
    S(X, 11, DefaultAction, 12, DefaultAction, CorvaneNetworkProtection::Action::Enum, \
      CorvaneNetworkProtection::Action::Allow, Machine, \
      (Range<CorvaneNetworkProtection::Action::Allow, CorvaneNetworkProtection::Action::Report>), Administrator, \
      PinLock, Made, DefaultActionChanged, "administrator (every default opens or closes connections of every user)", \
      ())
// clang-format on

namespace CorvaneNetworkProtection {
// The settings as types, for the layers that walk them (CORVANE_SETTING_ROW), and their list in row order.
namespace Setting {
CORVANE_NETWORKPROTECTION_SETTINGS(CORVANE_SETTING_ROW, _)
using All = CORVANE_SETTING_LIST(CORVANE_NETWORKPROTECTION_SETTINGS);
}  // namespace Setting
}  // namespace CorvaneNetworkProtection
