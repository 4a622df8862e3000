#pragma once

#include "PlatformHelpers/CorvaneCommon/SettingsTable.h"

#include <cstdint>

// The schedule of automatic definitions updates, one row a setting (PlatformHelpers/CorvaneCommon/SettingsTable.h
// gives the columns): the machine's, both kept in Options/DefinitionsUpdaterScheduler.db's one row (`enabled`,
// `interval`), every change behind the PIN lock, told by the module's signal of its Announce's name and its callback.
// Enable and Enabled keep the interface's two names. The interval is in hours; 0 is stored and told as given, and the
// worker waits the first hour for it. The kernel answers the switch off and an interval of one hour without the
// module. The module has no reset of its own: a fresh store holds the first values.

// clang-format off
#define CORVANE_DEFINITIONSUPDATERSCHEDULER_SETTINGS(S, X) \
    S(X, 2, Enable, 3, Enabled, bool, true, Machine, (Any), AdministratorIf(SwitchesOff), PinLock, Made, Enabled, \
      "administrator to switch it off", ()) \
    S(X, 4, Interval, 5, Interval, std::uint64_t, 1, Machine, (Range<std::uint64_t{1}, std::uint64_t{8760}>), \
      AdministratorIf(LengthensInterval), PinLock, Absent(1), IntervalChanged, "administrator to lengthen it", ())
// clang-format on

namespace CorvaneDefinitionsUpdaterScheduler {
// The settings as types, for the layers that walk them (CORVANE_SETTING_ROW), and their list in row order.
namespace Setting {
CORVANE_DEFINITIONSUPDATERSCHEDULER_SETTINGS(CORVANE_SETTING_ROW, _)
using All = CORVANE_SETTING_LIST(CORVANE_DEFINITIONSUPDATERSCHEDULER_SETTINGS);
}  // namespace Setting
}  // namespace CorvaneDefinitionsUpdaterScheduler
