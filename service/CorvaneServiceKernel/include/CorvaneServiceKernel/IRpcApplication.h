#pragma once

#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/Lightbox.h"
#include "CorvaneServiceKernel/MethodRules.h"
#include "CorvaneServiceKernel/Page.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <string>

namespace CorvaneServiceKernel {

// The programs of the users' sessions as a whole: a program announces itself, asks every program to show a page,
// a light-box or the desktop window, changes the interface language, or stops the service. The requests reach
// the programs as callbacks; the kernel answers none of them with a result. CallerIsAdministrator tells a program
// whether the user it runs for is one of the service's administrators (the programs' own check is no guard, the
// service decides; a program asks only to offer what such a user alone may do). Added last: a service without it
// answers its number with RcfError_UnknownFunction.
RCF_BEGIN(IRpcApplication, "IRpcApplication")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
RCF_METHOD_V0(1, Start)
RCF_METHOD_V1(2, ShowPage, ::CorvaneServiceKernel::Page::Enum)
RCF_METHOD_V1(3, SetLocale, std::uint64_t)
RCF_METHOD_V1(4, Restore, const std::wstring&)
RCF_METHOD_V0(5, StopService)
RCF_METHOD_V0(6, StopServiceWithoutPin)
RCF_METHOD_V2(7, ShowLightbox, ::CorvaneServiceKernel::Lightbox::Enum, bool)
RCF_METHOD_R0(8, bool, CallerIsAdministrator)
RCF_END(IRpcApplication)

// The words of the rules several rows below share, each named once.
namespace ApplicationWords {
inline constexpr char OwnProgramsOnly[] = "everyone; reaches only the caller's own programs";
}  // namespace ApplicationWords

// Who may call each method, what it reads or changes and how large its arguments may be, one row a method
// (CorvaneServiceKernel/MethodRules.h); the kernel refuses a call against its row before the method runs.
// clang-format off
#define CORVANE_METHOD_RULES_Application(R) \
    R(0, Identify, Connection, Everyone, Direct, (Any, Text<PathBytes>), NoQuota, "everyone, for its own process") \
    R(1, Start, Connection, Everyone, Direct, (), NoQuota, "everyone (it only logs that a program started)") \
    R(2, ShowPage, ChangesPerUser, Everyone, Direct, (Range<Page::Home, Page::RealTimeProtectionHistory>), NoQuota, \
        ApplicationWords::OwnProgramsOnly) \
    R(3, SetLocale, ChangesMachineWide, Harmless, PinLockLogged(LocaleLog), (Languages), NoQuota, \
        "everyone: the language the programs show lowers no protection and touches no user's entries") \
    R(4, Restore, ChangesPerUser, Everyone, Direct, (Text<NameBytes>), NoQuota, ApplicationWords::OwnProgramsOnly) \
    R(5, StopService, ChangesMachineWide, Administrator, PinLockLogged(StopServiceLog), (), NoQuota, \
        "administrator, then the PIN lock") \
    R(6, StopServiceWithoutPin, ChangesMachineWide, RootOrServiceUser, Direct, (), NoQuota, \
        "root and the service's own user") \
    R(7, ShowLightbox, ChangesPerUser, Everyone, Direct, \
        (Range<Lightbox::PinManagement, Lightbox::ApplicationFeatureUnavailable>, Any), NoQuota, \
        ApplicationWords::OwnProgramsOnly) \
    R(8, CallerIsAdministrator, ReadsCallers, Everyone, Direct, (), NoQuota, "everyone")
// clang-format on

// The callbacks of `IRpcApplicationSignal`, one M##_V<n>(id, Name, Audience, arguments) each (CallBackList.h): the
// declaration below, who receives each callback and the programs' callback objects are made from this list.
// clang-format off
#define CORVANE_SIGNAL_METHODS_Application(M) \
    M##_V1(0, Restore, Requesters, const std::wstring&) \
    M##_V0(1, Close, Everyone) \
    M##_V1(2, RequestLocaleChange, Everyone, std::uint64_t) \
    M##_V1(3, ShowPageRequest, Requesters, ::CorvaneServiceKernel::Page::Enum) \
    M##_V2(4, ShowLightboxRequest, Requesters, ::CorvaneServiceKernel::Lightbox::Enum, bool)
// clang-format on

RCF_BEGIN(IRpcApplicationSignal, "IRpcApplicationSignal")
CORVANE_SIGNAL_METHODS(Application, RCF_METHOD)
RCF_END(IRpcApplicationSignal)
CORVANE_SIGNAL_AUDIENCES(Application)

template <>
inline std::wstring PipeName<IRpcApplication>() {
    return L"{8F3CDE0D-1936-4C5F-8027-F04C5621E125}";
}

// What the kernel's interface server and the programs' connections are built from.
struct RpcApplicationData {
    typedef IRpcApplication Interface;
    typedef IRpcApplicationSignal Signal;
};

}  // namespace CorvaneServiceKernel
