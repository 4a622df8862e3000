#pragma once

#include "PlatformHelpers/CorvaneCommon/SettingsTable.h"

#include <string>

// Web protection's settings, one row a setting (PlatformHelpers/CorvaneCommon/SettingsTable.h gives the columns): the
// machine's, applied to the next page the proxy checks, every change behind the PIN lock, told by the signal of its
// Announce's name and its callback. Each keeps its two names on the interface (a setter `...Enable`, a getter
// `...Enabled`; Enable and Enabled for web protection as a whole).
// The module's column: the object that keeps the setting, its own setter and getter there, and where that object
// stores it, `(Holder, Setter, Getter, (table, name))`: the setting's row in that table of WebProtection.db
// (option_name, option_value), missing until the setting is first set. The tables and names stay as earlier
// versions stored them. The holders: `Options`, the module's IOptions (WebProtection.db, its signals on ISignals),
// which read every switch but web protection's own off while web protection is off; `ScannerOptions`, its malware
// scanner's IMalwareScannerOptions (the malware_scanner table, its signals on IMalwareScannerSignals), absent while
// the scanner could not be made; `ParentalOptions`, parental control's IOptions (its own store, no place here), its
// CurrentPresetChanged passed on by the module's ISignals.
// - CurrentPreset: parental control's setting, reached through the kernel's parental control module, not through web
//   protection; its first value is parental control's store's (the "Teen (under 18)" preset), a text the store also
//   holds. The desktop chooses it from parental control's own list of presets (their ids and names, which the user
//   may add to and delete from), not through the settings binding, which shows and sends a number.
// - AdultContentDetectionIgnoreWebProtectionEnabled (the stored adult-content switch whatever web protection says) and
//   CurrentLocale (the block page's language, set only, kept in memory) are no pairs and stay the interface's own.
namespace CorvaneWebProtection {
namespace SettingWords {
inline constexpr char SwitchOff[] = "administrator to switch it off";
}  // namespace SettingWords
}  // namespace CorvaneWebProtection

// clang-format off
#define CORVANE_WEBPROTECTION_SETTINGS(S, X) \
    S(X, 3, Enable, 4, Enabled, bool, true, Machine, (Any), AdministratorIf(SwitchesOff), PinLockQuiet, Made, \
      Enabled, CorvaneWebProtection::SettingWords::SwitchOff, \
      (Options, WebProtectionEnable, WebProtectionEnabled, (web_protection, enabled))) \
    S(X, 5, PhishingDetectionEnable, 6, PhishingDetectionEnabled, bool, true, Machine, (Any), \
      AdministratorIf(SwitchesOff), PinLockQuiet, Made, PhishingDetectionEnabled, \
      CorvaneWebProtection::SettingWords::SwitchOff, \
      (Options, PhishingDetectionEnable, PhishingDetectionEnabled, (phishing_detection, enabled))) \
    S(X, 7, AdultContentDetectionEnable, 8, AdultContentDetectionEnabled, bool, false, Machine, (Any), \
      AdministratorIf(SwitchesOff), PinLockQuiet, Made, AdultContentDetectionEnabled, \
      CorvaneWebProtection::SettingWords::SwitchOff, \
      (Options, AdultContentDetectionEnable, AdultContentDetectionEnabled, (parental_control, enabled))) \
    S(X, 11, CurrentPreset, 12, CurrentPreset, std::wstring, std::wstring(L"49aa38d3-9291-4a96-9335-c990d7a64800"), \
      Machine, (Text<NameBytes>), Administrator, PinLockQuiet, Made, CurrentPresetChanged, \
      "administrator (the preset decides every user's pages)", \
      (ParentalOptions, CurrentPreset, CurrentPreset, ())) \
    S(X, 33, MalwareScannerEnable, 31, MalwareScannerEnabled, bool, true, Machine, (Any), \
      AdministratorIf(SwitchesOff), PinLockLogged(EnableLog), Made, MalwareScannerEnabled, \
      CorvaneWebProtection::SettingWords::SwitchOff, \
      (Options, MalwareScannerEnable, MalwareScannerEnabled, (malware_scanner, enabled))) \
    S(X, 34, MalwareUrlsDetectionEnable, 32, MalwareUrlsDetectionEnabled, bool, true, Machine, (Any), \
      AdministratorIf(SwitchesOff), PinLockLogged(EnableLog), Made, MalwareUrlsDetectionEnabled, \
      CorvaneWebProtection::SettingWords::SwitchOff, \
      (Options, MalwareUrlsDetectionEnable, MalwareUrlsDetectionEnabled, (malware_urls, enabled))) \
    S(X, 35, ScanArchivesEnable, 39, ScanArchivesEnabled, bool, false, Machine, (Any), AdministratorIf(SwitchesOff), \
      PinLockLogged(EnableLog), Made, ScanArchivesEnabled, CorvaneWebProtection::SettingWords::SwitchOff, \
      (ScannerOptions, ScanArchives, ScanArchives, (malware_scanner, scan_archives))) \
    S(X, 36, ScanPackedEnable, 40, ScanPackedEnabled, bool, true, Machine, (Any), AdministratorIf(SwitchesOff), \
      PinLockLogged(EnableLog), Made, ScanPackedEnabled, CorvaneWebProtection::SettingWords::SwitchOff, \
      (ScannerOptions, ScanPacked, ScanPacked, (malware_scanner, scan_packed))) \
    S(X, 37, SmartScanEnable, 41, SmartScanEnabled, bool, true, Machine, (Any), Administrator, \
      PinLockLogged(EnableLog), Made, SmartScanEnabled, \
      "administrator (it decides which of every user's pages are scanned)", \
      (ScannerOptions, SmartScan, SmartScan, (malware_scanner, smart_scan))) \
    S(X, 38, DeepScanEnable, 42, DeepScanEnabled, bool, false, Machine, (Any), AdministratorIf(SwitchesOff), \
      PinLockLogged(EnableLog), Made, DeepScanEnabled, CorvaneWebProtection::SettingWords::SwitchOff, \
      (ScannerOptions, DeepScan, DeepScan, (malware_scanner, deep_scan)))
// clang-format on

namespace CorvaneWebProtection {
// The settings as types, for the layers that walk them (CORVANE_SETTING_ROW), and their list in row order.
namespace Setting {
CORVANE_WEBPROTECTION_SETTINGS(CORVANE_SETTING_ROW, _)
using All = CORVANE_SETTING_LIST(CORVANE_WEBPROTECTION_SETTINGS);
}  // namespace Setting
}  // namespace CorvaneWebProtection
