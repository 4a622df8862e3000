#pragma once

#include "PlatformHelpers/CorvaneCommon/SettingsTable.h"

#include <string>

// The PIN lock's own settings, one row a setting (PlatformHelpers/CorvaneCommon/SettingsTable.h gives the columns):
// the machine's, kept in Options/PinCode.db's one row of `pin_code_options` (`enabled`, `email`, `setup_completed`),
// told by the module's signal of its Announce's name and its callback. The kernel answers the lock off, no address
// and the set-up not completed without the module, and a change then does nothing.
// - Enable and Enabled keep the interface's two names. A fresh store reads the lock on (it opens only once switched
//   off); the module's Reset clears the PIN, the address and the set-up flag and switches the lock off, so the reset
//   is the module's own, not the first values.
// - The switch and the address are changes behind the lock (PinLockSetting: the requester's session whenever a PIN
//   is stored, even with the lock off); each has a setter of its own that applies at once for who confirmed the PIN
//   (EnableWithoutPinRequest, RetrievalEmailWithoutPinRequest), the interface's own methods beside the table.
// - On the desktop both keep shapes of their own, not the settings binding's: the lock is switched on through the
//   PIN's own set-up, and the address is the set-up page's typed text, checked and sent as a whole.
// - The address goes to the programs, which show it, and never reaches the log; an address the module refuses (more
//   than 254 characters, not exactly one "@") changes nothing and is told by no signal.
// - The set-up flag is told by no signal and no callback (Unannounced); storing a PIN marks it completed.
// - The PIN itself is a secret of another shape and no row: it is set (CurrentPinCode, SetPinWithoutPinRequest) but
//   never read back (CurrentPinCode answers empty text, SecurityPinChanged carries empty text), and PinCodeExists
//   tells whether one is stored; those are the interface's own methods.
// The module's columns: (the setting's column of `pin_code_options`, the column's declaration). The row keeps the
// layout it has always had; a store of an earlier version without a setting's column gains it, and the setting reads as
// its first value there until set.
namespace CorvanePinCode {
namespace SettingWords {
inline constexpr char ConfirmedAdministrator[] = "administrator; with a PIN, one who confirmed it";
}  // namespace SettingWords
}  // namespace CorvanePinCode

// clang-format off
#define CORVANE_PINCODE_SETTINGS(S, X) \
    S(X, 6, Enable, 8, Enabled, bool, true, Machine, (Any), AdministratorIf(SwitchesOff), PinLockSetting, Made, \
      Enabled, "administrator to switch the lock off, then the PIN lock", (enabled, "INTEGER")) \
    S(X, 10, RetrievalEmail, 11, RetrievalEmail, std::wstring, {}, Machine, (Text<EmailBytes>), Administrator, \
      PinLockSetting, Made, RetrievalEmailChanged, \
      "administrator (a recovery PIN goes to the address, and whoever gets it holds the lock), then the PIN lock", \
      (email, "TEXT")) \
    S(X, 18, PinSetupCompleted, 17, PinSetupCompleted, bool, false, Machine, (Any), Administrator, PinConfirmed, \
      Made, Unannounced, CorvanePinCode::SettingWords::ConfirmedAdministrator, \
      (setup_completed, "INTEGER NOT NULL DEFAULT 0"))
// clang-format on

namespace CorvanePinCode {
// The settings as types, for the layers that walk them (CORVANE_SETTING_ROW), and their list in row order.
namespace Setting {
CORVANE_PINCODE_SETTINGS(CORVANE_SETTING_ROW, _)
using All = CORVANE_SETTING_LIST(CORVANE_PINCODE_SETTINGS);
}  // namespace Setting
}  // namespace CorvanePinCode
