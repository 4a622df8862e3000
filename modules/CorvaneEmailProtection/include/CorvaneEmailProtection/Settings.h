#pragma once

#include "CorvaneAntiSpam/ProtectionLevel.h"
#include "PlatformHelpers/CorvaneCommon/SettingsTable.h"

// E-mail protection's settings, one row a setting (PlatformHelpers/CorvaneCommon/SettingsTable.h gives the columns):
// the machine's, applied to the next message the proxy hands over, every change behind the PIN lock, told by the
// module's signal of its Announce's name and its callback.
// - Enable and Enabled: a setter and a getter of two names, as the interface has them; the options keep the switch
//   (`email_protection_enabled` in the module's database) under their own names, EmailProtectionEnable and
//   EmailProtectionEnabled.
// - AggresivityLevel: the anti-spam engine's level, kept by the engine e-mail protection was made with (its options
//   and its AggresivityLevelChanged signal), reached only through the director; the kernel answers Medium without
//   the module. Lowering it lets more spam through.
// The module's columns: the object that keeps the setting, `Options` (the module's IOptions) or `AntiSpam` (the
// anti-spam engine's IOptions); for the options' settings, then the setting's column of `pop3_interceptor`
// (EmailProtection.db) and its type. The anti-spam engine lies below e-mail protection and names its own store
// (AntiSpam.db's `anti_spam`). The table keeps the layout it has always had.
// clang-format off
#define CORVANE_EMAILPROTECTION_SETTINGS(S, X) \
    S(X, 3, Enable, 4, Enabled, bool, true, Machine, (Any), AdministratorIf(SwitchesOff), PinLock, Made, Enabled, \
      "administrator to switch it off", (Options, email_protection_enabled, INTEGER)) \
    S(X, 5, AggresivityLevel, 6, AggresivityLevel, CorvaneAntiSpam::ProtectionLevel::Enum, \
      CorvaneAntiSpam::ProtectionLevel::Medium, Machine, \
      (Range<CorvaneAntiSpam::ProtectionLevel::Low, CorvaneAntiSpam::ProtectionLevel::High>), \
      AdministratorIf(LowersLevel), PinLock, Absent(CorvaneAntiSpam::ProtectionLevel::Medium), \
      AggresivityLevelChanged, "administrator to lower it", (AntiSpam))
// clang-format on

namespace CorvaneEmailProtection {
// The settings as types, for the layers that walk them (CORVANE_SETTING_ROW), and their list in row order.
namespace Setting {
CORVANE_EMAILPROTECTION_SETTINGS(CORVANE_SETTING_ROW, _)
using All = CORVANE_SETTING_LIST(CORVANE_EMAILPROTECTION_SETTINGS);
}  // namespace Setting
}  // namespace CorvaneEmailProtection
