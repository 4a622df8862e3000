#pragma once

#include "PlatformHelpers/CorvaneCommon/SettingsTable.h"

// The scan options of a scan type, one row an option (PlatformHelpers/CorvaneCommon/SettingsTable.h gives the
// columns). Each is a switch of the custom set, which is each user's own: stored in Options/Scanner.db, one row a
// user, a column an option, off until set. The quick, full and context-menu sets are fixed: their values are the
// row's own, and a change of them is refused. The remote methods take the scan type before the value.
//
// The module's columns: (the store's column, the quick set's value, the full set's, the context menu's, what the
// option scans: `Paths` looks at the paths the scan is given, `WholeMachine` at the machine itself, so a scan with it
// on needs no path).
namespace CorvaneScanner {
namespace SettingWords {
inline constexpr char OwnOrSharedSet[] =
    "everyone for the caller's own custom and context-menu sets; the quick and full sets, which every user's scans "
    "read, an administrator's";
}  // namespace SettingWords
}  // namespace CorvaneScanner

// clang-format off
#define CORVANE_SCANNER_SETTINGS(S, X) \
    S(X, 3, ScanArchives, 4, ScanArchives, bool, false, PerUser, (Any), AdministratorIf(SharedSet), Direct, Made, \
      ConfigurationChanged, CorvaneScanner::SettingWords::OwnOrSharedSet, ("scan_archives", true, true, true, Paths)) \
    S(X, 5, ScanEmail, 6, ScanEmail, bool, false, PerUser, (Any), AdministratorIf(SharedSet), Direct, Made, \
      ConfigurationChanged, CorvaneScanner::SettingWords::OwnOrSharedSet, ("scan_email", false, false, false, Paths)) \
    S(X, 7, DeepScan, 8, DeepScan, bool, false, PerUser, (Any), AdministratorIf(SharedSet), Direct, Made, \
      ConfigurationChanged, CorvaneScanner::SettingWords::OwnOrSharedSet, ("deep_scan", false, false, true, Paths)) \
    S(X, 9, ScanProcesses, 10, ScanProcesses, bool, false, PerUser, (Any), AdministratorIf(SharedSet), Direct, Made, \
      ConfigurationChanged, CorvaneScanner::SettingWords::OwnOrSharedSet, \
      ("scan_processes", true, true, false, WholeMachine)) \
    S(X, 11, ScanCookies, 12, ScanCookies, bool, false, PerUser, (Any), AdministratorIf(SharedSet), Direct, Made, \
      ConfigurationChanged, CorvaneScanner::SettingWords::OwnOrSharedSet, \
      ("scan_cookies", true, true, false, WholeMachine)) \
    S(X, 13, ScanRegistry, 14, ScanRegistry, bool, false, PerUser, (Any), AdministratorIf(SharedSet), Direct, Made, \
      ConfigurationChanged, CorvaneScanner::SettingWords::OwnOrSharedSet, \
      ("scan_registry", true, true, false, WholeMachine)) \
    S(X, 15, ScanRootkits, 16, ScanRootkits, bool, false, PerUser, (Any), AdministratorIf(SharedSet), Direct, Made, \
      ConfigurationChanged, CorvaneScanner::SettingWords::OwnOrSharedSet, ("scan_rootkits", false, true, false, Paths)) \
    S(X, 17, SmartScan, 18, SmartScan, bool, false, PerUser, (Any), AdministratorIf(SharedSet), Direct, Made, \
      ConfigurationChanged, CorvaneScanner::SettingWords::OwnOrSharedSet, ("smart_scan", true, true, true, Paths)) \
    S(X, 19, ScanBootSectors, 20, ScanBootSectors, bool, false, PerUser, (Any), AdministratorIf(SharedSet), Direct, \
      Made, ConfigurationChanged, CorvaneScanner::SettingWords::OwnOrSharedSet, \
      ("scan_boot_sectors", false, true, false, WholeMachine))
// clang-format on

namespace CorvaneScanner {
// The options as types, for the layers that walk them (CORVANE_SETTING_ROW), and their list in row order.
namespace Setting {
CORVANE_SCANNER_SETTINGS(CORVANE_SETTING_ROW, _)
using All = CORVANE_SETTING_LIST(CORVANE_SCANNER_SETTINGS);
}  // namespace Setting

// The module's columns of an option's row: its column of the options table, its value in each fixed set, and whether
// it scans the machine itself rather than the paths a scan is given.
struct OptionColumns {
    const char* column;
    bool quick;
    bool full;
    bool contextMenu;
    bool wholeMachine;
};

enum class OptionScans { Paths, WholeMachine };

template <class Row>
constexpr OptionColumns ColumnsOf();

#define CORVANE_DETAIL_SCANNER_COLUMNS_OF(getter_, column_, quick_, full_, contextMenu_, scans_)         \
    template <>                                                                                          \
    constexpr OptionColumns ColumnsOf<Setting::getter_>() {                                              \
        return {column_, quick_, full_, contextMenu_, OptionScans::scans_ == OptionScans::WholeMachine}; \
    }
CORVANE_SCANNER_SETTINGS(CORVANE_SETTING_MODULE_COLUMNS, CORVANE_DETAIL_SCANNER_COLUMNS_OF)
#undef CORVANE_DETAIL_SCANNER_COLUMNS_OF

}  // namespace CorvaneScanner
