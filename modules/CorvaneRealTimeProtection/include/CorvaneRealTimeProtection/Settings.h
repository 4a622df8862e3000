#pragma once

#include "CorvaneAntiMalwareEngine/ScanAction.h"
#include "PlatformHelpers/CorvaneCommon/SettingsTable.h"

#include <cstdint>

// Real-time protection's settings, one row a setting (PlatformHelpers/CorvaneCommon/SettingsTable.h gives the
// columns): the machine's, each stored in Options/RealTimeProtection.db and applied to the next object scanned on
// access, every change behind the PIN lock, told by the module's signal of the same name and its callback. The rows
// stand in the order the advanced settings page reads them; their ids are the interface's.
// - Enable and Enabled, EnableFileSizeLimit and FileSizeLimitEnabled: a setter and a getter of two names, as the
//   interface has them.
// - ScanNetworkFiles reads off while protection is off; MaxFileSize also switches the limit on (a size) or off (0),
//   and reads at most LargestFileSizeLimit however much is stored; the limit reads on only with a size.
// - ScanAction reads only what the module acts on: Disinfect when nothing is stored, QuarMove when the store cannot
//   be read; the kernel answers Disinfect without the module.
// The module's column: the object of the module that keeps the setting, `Advanced` (the scan options the scan paths
// read, AdvancedSettings) or `Options` (those it pushes into the minifilter, OptionsImpl).
namespace CorvaneRealTimeProtection {

// The largest file size limit the module keeps, in bytes (9999 MiB): a larger stored one reads as this, so a larger
// one asked for would be stored and not be what is in force.
constexpr std::uint64_t LargestFileSizeLimit = 9999ull * 1048576ull;

namespace SettingWords {
inline constexpr char SwitchOff[] = "administrator to switch it off";
}  // namespace SettingWords

}  // namespace CorvaneRealTimeProtection

// clang-format off
#define CORVANE_REALTIMEPROTECTION_SETTINGS(S, X) \
    S(X, 7, ScanAction, 8, ScanAction, CorvaneAntiMalwareEngine::ScanAction::Enum, \
      CorvaneAntiMalwareEngine::ScanAction::Disinfect, Machine, \
      (Range<CorvaneAntiMalwareEngine::ScanAction::Default, CorvaneAntiMalwareEngine::ScanAction::Skip>), \
      AdministratorIf(LeavesDetections), PinLock, Absent(CorvaneAntiMalwareEngine::ScanAction::Disinfect), \
      ScanActionChanged, "administrator to choose an action but the quarantine or deletion", (Advanced)) \
    S(X, 9, ScanArchivedFiles, 10, ScanArchivedFiles, bool, false, Machine, (Any), AdministratorIf(SwitchesOff), \
      PinLock, Made, ScanArchivedFiles, CorvaneRealTimeProtection::SettingWords::SwitchOff, (Advanced)) \
    S(X, 11, ScanEmails, 12, ScanEmails, bool, false, Machine, (Any), AdministratorIf(SwitchesOff), PinLock, Made, \
      ScanEmails, CorvaneRealTimeProtection::SettingWords::SwitchOff, (Advanced)) \
    S(X, 13, DeepScan, 14, DeepScan, bool, false, Machine, (Any), AdministratorIf(SwitchesOff), PinLock, Made, \
      DeepScan, CorvaneRealTimeProtection::SettingWords::SwitchOff, (Advanced)) \
    S(X, 15, SmartScan, 16, SmartScan, bool, true, Machine, (Any), Administrator, PinLock, Made, SmartScan, \
      "administrator (it decides which opens every user's files are scanned at)", (Advanced)) \
    S(X, 17, ScanBootSectors, 18, ScanBootSectors, bool, false, Machine, (Any), AdministratorIf(SwitchesOff), \
      PinLock, Made, ScanBootSectors, CorvaneRealTimeProtection::SettingWords::SwitchOff, (Advanced)) \
    S(X, 5, ScanNetworkFiles, 6, ScanNetworkFiles, bool, true, Machine, (Any), AdministratorIf(SwitchesOff), \
      PinLock, Made, ScanNetworkFiles, CorvaneRealTimeProtection::SettingWords::SwitchOff, (Options)) \
    S(X, 20, EnableFileSizeLimit, 19, FileSizeLimitEnabled, bool, false, Machine, (Any), AdministratorIf(SwitchesOn), \
      PinLock, Made, FileSizeLimit, "administrator to switch the limit on", (Options)) \
    S(X, 21, MaxFileSize, 22, MaxFileSize, std::uint64_t, 0, Machine, \
      (Range<std::uint64_t{0}, CorvaneRealTimeProtection::LargestFileSizeLimit>), AdministratorIf(SetsLimit), \
      PinLock, Made, MaxFileSize, "administrator to set a limit", (Options)) \
    S(X, 3, Enable, 4, Enabled, bool, true, Machine, (Any), AdministratorIf(SwitchesOff), PinLock, Made, Enabled, \
      CorvaneRealTimeProtection::SettingWords::SwitchOff, (Options))
// clang-format on

namespace CorvaneRealTimeProtection {
// The settings as types, for the layers that walk them (CORVANE_SETTING_ROW), and their list in row order.
namespace Setting {
CORVANE_REALTIMEPROTECTION_SETTINGS(CORVANE_SETTING_ROW, _)
using All = CORVANE_SETTING_LIST(CORVANE_REALTIMEPROTECTION_SETTINGS);
}  // namespace Setting
}  // namespace CorvaneRealTimeProtection
