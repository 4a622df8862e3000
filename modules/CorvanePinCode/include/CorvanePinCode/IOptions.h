#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvanePinCode/Settings.h"
#include "DllHelper/DllObject.h"

#include <string>

namespace CorvanePinCode {

// The lock's settings: its switch, the PIN, the retrieval address and the set-up flag, kept by the module in its
// root-only store. The PIN is kept only as a salted slow hash: it is never given back. Each setter but the set-up
// flag's raises its signal once the value is stored; a value out of bounds (a PIN of more than 64 characters, an
// address of more than 254 characters or without exactly one "@") is refused, logged without the value, and changes
// nothing. A value the store refuses (a full disk, an unreadable store) is thrown as CorvaneCommon::StoreWriteFailed
// ("the PIN lock's settings could not be stored: the service's data disk is full"), in effect nowhere and announced
// by no signal.
class CORVANE_VISIBLE IOptions : public DllHelper::IDllObject {
  public:
    // The settings of CorvanePinCode/Settings.h, a getter and a setter each, in row order: the switch, the retrieval
    // address and the set-up flag (which raises no signal).
    CORVANE_PINCODE_SETTINGS(CORVANE_SETTING_VIRTUALS, _)
    // The PIN, a secret of its own shape. Always empty: the stored form cannot give the PIN back. PinCodeExists
    // tells whether one is set.
    virtual std::wstring CurrentPinCode() = 0;
    // An empty PIN clears it; a PIN marks the set-up completed. SecurityPinChanged carries an empty text.
    virtual void SetPin(const std::wstring& pin) = 0;
    virtual bool PinCodeExists() = 0;
};

}  // namespace CorvanePinCode
