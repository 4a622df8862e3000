#pragma once

#include "PlatformHelpers/CorvaneCommon/SettingsTable.h"

// Community threat sharing's switch, the one setting of its remote interface (PlatformHelpers/CorvaneCommon/
// SettingsTable.h gives the columns): the machine's, kept in Options/Halvenet.json (`enabled`), its change behind the
// PIN lock and told, only when the stored switch changed, by the module's signal of the same name and its callback.
// Enable and Enabled keep the interface's two names. The kernel answers it off without the module, and a change then
// fails as "feature not available". The desktop's box for it is its own, not the settings binding's: it shows off
// without the service, tells a refusal in its own words and is read again only once its question box has closed.
// The module's column: (the key of the recorded state that keeps the switch).

// clang-format off
#define CORVANE_HALVENET_SETTINGS(S, X) \
    S(X, 1, Enable, 2, Enabled, bool, true, Machine, (Any), AdministratorIf(SwitchesOff), PinLock, Made, Enabled, \
      "administrator to switch it off", (enabled))
// clang-format on

namespace CorvaneHalvenet {
// The settings as types, for the layers that walk them (CORVANE_SETTING_ROW), and their list in row order.
namespace Setting {
CORVANE_HALVENET_SETTINGS(CORVANE_SETTING_ROW, _)
using All = CORVANE_SETTING_LIST(CORVANE_HALVENET_SETTINGS);
// The key of the recorded state that keeps each setting (the module column): StoredKey(Row{}).
CORVANE_HALVENET_SETTINGS(CORVANE_SETTING_MODULE_COLUMNS, CORVANE_SETTING_STORED_KEY)
}  // namespace Setting
}  // namespace CorvaneHalvenet
