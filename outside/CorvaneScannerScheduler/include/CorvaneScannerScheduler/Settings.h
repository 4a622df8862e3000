#pragma once

#include "CorvaneCommon/ScanType.h"
#include "CorvaneScannerScheduler/Period.h"
#include "PlatformHelpers/CorvaneCommon/SettingsTable.h"

#include <string>

// The schedule of automatic scans, one row a setting (PlatformHelpers/CorvaneCommon/SettingsTable.h gives the
// columns): the machine's, stored in Options/ScannerScheduler.db, every change behind the PIN lock, told by the
// scheduler's signal of its Announce's name and its callback. Enable and Enabled keep the interface's two names.
// - ScanTime has another shape on the wire than in the module: an ISO basic text there ("20020131T120000"), a time
//   here, so the kernel's bodies and relay of it are its own; its first value is the module's, 12:00 of the day its
//   store was first made, and the kernel answers "20020131T120000" without the module. The desktop's schedule page
//   keeps its input by hand for that shape: a time shown, checked against the scheduler's rule before the text goes.
// - The week and month days are lists set a day at a time (EnableWeekDay, QueryWeekDays ...), the interface's own
//   methods beside the table, and the schedule page's day boxes are its own for that.
// The first-run schedule (off, weekly, quick) is the module's Reset.
// The module's columns: (the setting's column of the schedule's row in the store, its SQL type). The row keeps the
// layout it has always had, the settings' columns in the rows' order, then the days' ("week_days", "month_days").

// clang-format off
#define CORVANE_SCANNERSCHEDULER_SETTINGS(S, X) \
    S(X, 2, Enable, 3, Enabled, bool, false, Machine, (Any), AdministratorIf(SwitchesOff), PinLock, Made, Enabled, \
      "administrator to switch it off", (enabled, integer)) \
    S(X, 4, Period, 5, Period, CorvaneScannerScheduler::Period::Enum, CorvaneScannerScheduler::Period::Weekly, \
      Machine, (Range<CorvaneScannerScheduler::Period::Daily, CorvaneScannerScheduler::Period::Monthly>), \
      AdministratorIf(LengthensPeriod), PinLock, Made, PeriodChanged, "administrator to lengthen it", \
      (period, integer)) \
    S(X, 6, ScanType, 7, ScanType, CorvaneCommon::ScanType::Enum, CorvaneCommon::ScanType::Quick, Machine, \
      (ScanTypes), AdministratorIf(ScansLess), PinLock, Made, ScanTypeChanged, \
      "administrator to choose a type but Full or the current", (scan_type, integer)) \
    S(X, 8, ScanTime, 9, ScanTime, std::string, {}, Machine, (IsoTime), Administrator, PinLock, Own, \
      ScanTimeChanged, "administrator (any other time may put a scan off or skip one)", (scan_time, text))
// clang-format on

namespace CorvaneScannerScheduler {
// The settings as types, for the layers that walk them (CORVANE_SETTING_ROW), and their list in row order.
namespace Setting {
CORVANE_SCANNERSCHEDULER_SETTINGS(CORVANE_SETTING_ROW, _)
using All = CORVANE_SETTING_LIST(CORVANE_SCANNERSCHEDULER_SETTINGS);
}  // namespace Setting
}  // namespace CorvaneScannerScheduler
