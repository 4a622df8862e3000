#pragma once

#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/MethodRules.h"
#include "CorvaneServiceKernel/NotificationAction.h"
#include "CorvaneServiceKernel/NotificationType.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "CorvaneServiceKernel/ProtectionStatus.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <string>

namespace CorvaneServiceKernel {

// The notification center: which notifications are actual, the user's answers to them, and the protection
// status they add up to. Its one callback says that something changed; programs then ask again.
RCF_BEGIN(IRpcNotificationCenter, "IRpcNotificationCenter")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
RCF_METHOD_R1(1, bool, Actual, ::CorvaneServiceKernel::NotificationType::Enum)
RCF_METHOD_V2(2, Action, ::CorvaneServiceKernel::NotificationType::Enum,
              ::CorvaneServiceKernel::NotificationAction::Enum)
RCF_METHOD_R1(3, bool, Postponed, ::CorvaneServiceKernel::NotificationType::Enum)
RCF_METHOD_R1(4, bool, Ignored, ::CorvaneServiceKernel::NotificationType::Enum)
RCF_METHOD_R1(5, bool, Dismissed, ::CorvaneServiceKernel::NotificationType::Enum)
RCF_METHOD_R0(6, std::uint64_t, ActualNotificationsCountIncludePostponed)
RCF_METHOD_R0(7, std::uint64_t, ActualNotificationsCount)
RCF_METHOD_R0(8, ::CorvaneServiceKernel::ProtectionStatus::Enum, ProtectionStatus)
RCF_END(IRpcNotificationCenter)

// Who may call each method, what it reads or changes and how large its arguments may be, one row a method
// (CorvaneServiceKernel/MethodRules.h); the kernel refuses a call against its row before the method runs.
// clang-format off
#define CORVANE_METHOD_RULES_NotificationCenter(R) \
    R(0, Identify, Connection, Everyone, Direct, (Any, Text<PathBytes>), NoQuota, "everyone, for its own process") \
    R(1, Actual, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(2, Action, ChangesMachineWide, AdministratorIf(HidesProtectionDown), PinLockWhen(SwitchesProtectionOn), \
        (Range<NotificationType::SoftwareUpdateAvailable, NotificationType::SpecialOffer>, \
         Range<NotificationAction::None, NotificationAction::Dismissed>), NoQuota, \
        "administrator to hide a warning that protection is down; the other kinds tell of offers, notices and " \
        "updates, which protect nothing") \
    R(3, Postponed, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(4, Ignored, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(5, Dismissed, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(6, ActualNotificationsCountIncludePostponed, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(7, ActualNotificationsCount, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(8, ProtectionStatus, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone")
// clang-format on

// The callbacks of `IRpcNotificationCenterSignal`, one M##_V<n>(id, Name, Audience, arguments) each (CallBackList.h):
// the declaration below, who receives each callback and the programs' callback objects are made from this list.
// clang-format off
#define CORVANE_SIGNAL_METHODS_NotificationCenter(M) \
    M##_V0(0, Changed, Everyone)
// clang-format on

RCF_BEGIN(IRpcNotificationCenterSignal, "IRpcNotificationCenterSignal")
CORVANE_SIGNAL_METHODS(NotificationCenter, RCF_METHOD)
RCF_END(IRpcNotificationCenterSignal)
CORVANE_SIGNAL_AUDIENCES(NotificationCenter)

template <>
inline std::wstring PipeName<IRpcNotificationCenter>() {
    return L"{0D84D47C-6402-4030-B168-BDC856FC8E59}";
}

// What the kernel's interface server and the programs' connections are built from.
struct RpcNotificationCenterData {
    typedef IRpcNotificationCenter Interface;
    typedef IRpcNotificationCenterSignal Signal;
};

}  // namespace CorvaneServiceKernel
