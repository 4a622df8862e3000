#pragma once

#include "CorvanePinCode/Settings.h"
#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/MethodRules.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "CorvaneServiceKernel/SettingMethods.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <string>

namespace CorvaneServiceKernel {

// The PIN lock on settings: entering, confirming and cancelling a PIN, the lock's settings, whose methods (ids 6 and 8,
// 10 and 11, 18 and 17) are made from the module's table (CorvanePinCode/Settings.h), the PIN itself and the direct
// setters beside them, and the mail-out of a forgotten PIN.
RCF_BEGIN(IRpcPinCode, "IRpcPinCode")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
RCF_METHOD_R0(1, bool, Initialized)
RCF_METHOD_V1(2, EnterPinCode, const std::wstring&)
RCF_METHOD_V1(3, ForcePinCode, const std::wstring&)
RCF_METHOD_V0(4, ResetEnteredPin)
RCF_METHOD_V0(5, Cancel)
CORVANE_PINCODE_SETTINGS(CORVANE_SETTING_METHODS, _)
RCF_METHOD_V1(7, EnableWithoutPinRequest, bool)
RCF_METHOD_V1(9, RetrievalEmailWithoutPinRequest, const std::wstring&)
RCF_METHOD_V1(12, SetPinWithoutPinRequest, const std::wstring&)
RCF_METHOD_V1(13, CurrentPinCode, const std::wstring&)
RCF_METHOD_R0(14, std::wstring, CurrentPinCode)
RCF_METHOD_R0(15, bool, PinCodeConfirmed)
RCF_METHOD_R0(16, bool, PinCodeExists)
RCF_METHOD_V0(19, Reject)
RCF_METHOD_V4(20, SendPinCode, const std::string&, const std::wstring&, const std::wstring&, std::int32_t)
RCF_METHOD_V0(21, RequestPinCodeSetup)
// The seconds the caller's entries are still refused unchecked after too many wrong ones; 0 while they are checked.
// A refused entry answers PinCodeConfirmed(false) like a wrong one: this tells the two apart. Last, so the wire of
// the methods above is unchanged.
RCF_METHOD_R0(22, std::uint32_t, LockOutSeconds)
RCF_END(IRpcPinCode)

// The words of the rules several rows below share, each named once.
namespace PinCodeWords {
inline constexpr char ConfirmsForTheCaller[] = "everyone; confirms the PIN for the caller";
inline constexpr char EndsOwnWaitingChanges[] =
    "everyone; ends the caller's own waiting changes (an administrator's, every user's)";
}  // namespace PinCodeWords

// Who may call each method, what it reads or changes and how large its arguments may be, one row a method
// (CorvaneServiceKernel/MethodRules.h); the kernel refuses a call against its row before the method runs.
// clang-format off
#define CORVANE_METHOD_RULES_PinCode(R) \
    R(0, Identify, Connection, Everyone, Direct, (Any, Text<PathBytes>), NoQuota, "everyone, for its own process") \
    R(1, Initialized, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(2, EnterPinCode, ChangesPerUser, Everyone, Direct, (Text<PinBytes>), NoQuota, \
        PinCodeWords::ConfirmsForTheCaller) \
    R(3, ForcePinCode, ChangesPerUser, Everyone, Direct, (Text<PinBytes>), NoQuota, \
        PinCodeWords::ConfirmsForTheCaller) \
    R(4, ResetEnteredPin, ChangesPerUser, Everyone, Direct, (), NoQuota, "everyone; the caller's own confirmation") \
    R(5, Cancel, ChangesPerUser, Everyone, Direct, (), NoQuota, PinCodeWords::EndsOwnWaitingChanges) \
    CORVANE_PINCODE_SETTINGS(CORVANE_SETTING_RULES, R) \
    R(7, EnableWithoutPinRequest, ChangesMachineWide, AdministratorIf(SwitchesOff), PinConfirmed, (), NoQuota, \
        "administrator to switch the lock off; with a PIN, who confirmed it") \
    R(9, RetrievalEmailWithoutPinRequest, ChangesMachineWide, Administrator, PinConfirmed, (Text<EmailBytes>), \
        NoQuota, \
        "administrator (a recovery PIN goes to the address, and whoever gets it holds the lock); with a PIN, one who " \
        "confirmed it") \
    R(12, SetPinWithoutPinRequest, ChangesMachineWide, Administrator, PinConfirmed, (Text<PinBytes>), NoQuota, \
        CorvanePinCode::SettingWords::ConfirmedAdministrator) \
    R(13, CurrentPinCode, ChangesMachineWide, Administrator, PinLockSetting, (Text<PinBytes>), NoQuota, \
        "administrator (whoever sets the PIN holds the lock; knowing it is not enough), then the PIN lock") \
    R(14, CurrentPinCode, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone (always empty)") \
    R(15, PinCodeConfirmed, ReadsCallers, Everyone, Direct, (), NoQuota, "everyone") \
    R(16, PinCodeExists, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(19, Reject, ChangesPerUser, Everyone, Direct, (), NoQuota, PinCodeWords::EndsOwnWaitingChanges) \
    R(20, SendPinCode, ChangesMachineWide, Harmless, Direct, \
        (Text<PinBytes>, Text<EmailBytes>, Text<NameBytes>, Any), NoQuota, \
        "everyone: a fresh recovery PIN goes to the address the administrator stored, never to one given") \
    R(21, RequestPinCodeSetup, ChangesMachineWide, Harmless, Direct, (), NoQuota, \
        "everyone: reaches only the caller's own programs, which offer the set-up, an administrator's to make") \
    R(22, LockOutSeconds, ReadsCallers, Everyone, Direct, (), NoQuota, \
        "everyone; how long the caller's own entries are still refused")
// clang-format on

// The callbacks of `IRpcPinCodeSignal`, one M##_V<n>(id, Name, Audience, arguments) each (CallBackList.h): the
// declaration below, who receives each callback and the programs' callback objects are made from this list.
// clang-format off
#define CORVANE_SIGNAL_METHODS_PinCode(M) \
    M##_V0(0, PinCodeRequested, Everyone) \
    M##_V0(1, PinCodeEnterCanceled, Everyone) \
    M##_V0(2, PinCodeEnterTimeout, Everyone) \
    M##_V1(3, PinCodeConfirmed, Everyone, bool) \
    M##_V0(4, PinCodeSendSucceeded, Requesters) \
    M##_V0(5, PinCodeSendFailed, Requesters) \
    M##_V1(6, Enabled, Everyone, bool) \
    M##_V1(7, RetrievalEmailChanged, Everyone, const std::wstring&) \
    M##_V1(8, SecurityPinChanged, Everyone, const std::wstring&) \
    M##_V0(9, PinCodeSetupRequested, Requesters) \
    M##_V2(10, ProtectedChangeFailed, Requesters, const std::wstring&, const std::wstring&)
// clang-format on

RCF_BEGIN(IRpcPinCodeSignal, "IRpcPinCodeSignal")
CORVANE_SIGNAL_METHODS(PinCode, RCF_METHOD)
RCF_END(IRpcPinCodeSignal)
CORVANE_SIGNAL_AUDIENCES(PinCode)

template <>
inline std::wstring PipeName<IRpcPinCode>() {
    return L"{B39F9B61-C892-4D30-B80B-8F83ED4B5F38}";
}

// What the kernel's interface server and the programs' connections are built from.
struct RpcPinCodeData {
    typedef IRpcPinCode Interface;
    typedef IRpcPinCodeSignal Signal;
};

}  // namespace CorvaneServiceKernel
