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
//   and reads at most LargestFileSizeLimit however much is stored; the limit reads on only with a size. The desktop
//   sets the size in a light box of its own, typed in megabytes and a 0 refused in words, not through the settings
//   binding.
// - ScanAction reads only what the module acts on: Disinfect when nothing is stored, QuarMove when the store cannot
//   be read; the kernel answers Disinfect without the module.
// The module's columns: (the object of the module that keeps the setting, its place in the reset to the defaults,
// where Options/RealTimeProtection.db stores it: its table and its key there).
// - The object: `Advanced`, the scan options the scan paths read (the director's AdvancedSettings), or `Options`,
//   those it pushes into the minifilter (its options object, IOptions).
// - The place: the reset sets the settings to their defaults in this order, from 1, the order the feature reset has
//   always kept (the switch and network files first, the action and the size limit last), which is not the rows'.
//   The rows keep the order the advanced settings page reads them in, which the interface's methods, the kernel's
//   rules rows and the tables made from them follow. 0: not set by the reset, FileSizeLimitEnabled, which a
//   MaxFileSize of 0 switches off.
// - The table and key: a column of the table's row 1 (options, scan_options, default_action), or the option's id in
//   advanced_options, a row an option. The store keeps the layout it has always had (later versions read it).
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
      ScanActionChanged, "administrator to choose an action but the quarantine or deletion", \
      (Advanced, 8, default_action, action)) \
    S(X, 9, ScanArchivedFiles, 10, ScanArchivedFiles, bool, false, Machine, (Any), AdministratorIf(SwitchesOff), \
      PinLock, Made, ScanArchivedFiles, CorvaneRealTimeProtection::SettingWords::SwitchOff, \
      (Advanced, 7, advanced_options, 0)) \
    S(X, 11, ScanEmails, 12, ScanEmails, bool, false, Machine, (Any), AdministratorIf(SwitchesOff), PinLock, Made, \
      ScanEmails, CorvaneRealTimeProtection::SettingWords::SwitchOff, (Advanced, 5, advanced_options, 1)) \
    S(X, 13, DeepScan, 14, DeepScan, bool, false, Machine, (Any), AdministratorIf(SwitchesOff), PinLock, Made, \
      DeepScan, CorvaneRealTimeProtection::SettingWords::SwitchOff, (Advanced, 4, advanced_options, 2)) \
    S(X, 15, SmartScan, 16, SmartScan, bool, true, Machine, (Any), Administrator, PinLock, Made, SmartScan, \
      "administrator (it decides which opens every user's files are scanned at)", (Advanced, 3, advanced_options, 3)) \
    S(X, 17, ScanBootSectors, 18, ScanBootSectors, bool, false, Machine, (Any), AdministratorIf(SwitchesOff), \
      PinLock, Made, ScanBootSectors, CorvaneRealTimeProtection::SettingWords::SwitchOff, \
      (Advanced, 6, advanced_options, 4)) \
    S(X, 5, ScanNetworkFiles, 6, ScanNetworkFiles, bool, true, Machine, (Any), AdministratorIf(SwitchesOff), \
      PinLock, Made, ScanNetworkFiles, CorvaneRealTimeProtection::SettingWords::SwitchOff, \
      (Options, 2, options, scan_network_files)) \
    S(X, 20, EnableFileSizeLimit, 19, FileSizeLimitEnabled, bool, false, Machine, (Any), AdministratorIf(SwitchesOn), \
      PinLock, Made, FileSizeLimit, "administrator to switch the limit on", \
      (Options, 0, scan_options, size_limit_enabled)) \
    S(X, 21, MaxFileSize, 22, MaxFileSize, std::uint64_t, 0, Machine, \
      (Range<std::uint64_t{0}, CorvaneRealTimeProtection::LargestFileSizeLimit>), AdministratorIf(SetsLimit), \
      PinLock, Made, MaxFileSize, "administrator to set a limit", (Options, 9, scan_options, max_file_size)) \
    S(X, 3, Enable, 4, Enabled, bool, true, Machine, (Any), AdministratorIf(SwitchesOff), PinLock, Made, Enabled, \
      CorvaneRealTimeProtection::SettingWords::SwitchOff, (Options, 1, options, enabled))
// clang-format on

namespace CorvaneRealTimeProtection {
// The settings as types, for the layers that walk them (CORVANE_SETTING_ROW), and their list in row order.
namespace Setting {
CORVANE_REALTIMEPROTECTION_SETTINGS(CORVANE_SETTING_ROW, _)
using All = CORVANE_SETTING_LIST(CORVANE_REALTIMEPROTECTION_SETTINGS);
}  // namespace Setting

// The object of the module that keeps a setting.
enum class KeptIn { Advanced, Options };

// The module's columns of a setting's row.
struct SettingColumns {
    KeptIn keptIn;
    // The setting's place in the reset to the defaults, from 1; 0 when the reset leaves it to another setting.
    int resetPlace;
};

template <class Row>
constexpr SettingColumns ColumnsOf();

#define CORVANE_DETAIL_RTP_COLUMNS_OF(getter_, keptIn_, resetPlace_, ...) \
    template <>                                                           \
    constexpr SettingColumns ColumnsOf<Setting::getter_>() {              \
        return {KeptIn::keptIn_, resetPlace_};                            \
    }
CORVANE_REALTIMEPROTECTION_SETTINGS(CORVANE_SETTING_MODULE_COLUMNS, CORVANE_DETAIL_RTP_COLUMNS_OF)
#undef CORVANE_DETAIL_RTP_COLUMNS_OF

namespace Detail {
// Each place of the reset is one setting's, and none lies beyond the rows.
template <class... Rows>
constexpr bool ResetPlacesAreDistinct(CorvaneCommon::Settings::List<Rows...>) {
    const int places[] = {ColumnsOf<Rows>().resetPlace...};
    for (int place : places) {
        if (place < 0 || place > static_cast<int>(sizeof...(Rows))) return false;
        int same = 0;
        for (int other : places) same += place > 0 && other == place ? 1 : 0;
        if (same > 1) return false;
    }
    return true;
}
}  // namespace Detail
static_assert(Detail::ResetPlacesAreDistinct(Setting::All()), "two settings share a place in the reset");

}  // namespace CorvaneRealTimeProtection
