#pragma once

#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/MethodRules.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "CorvaneServiceKernel/Promo.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <string>

namespace CorvaneServiceKernel {

// Promotions fetched from the maker's web service, with their shown and dismissed state.
RCF_BEGIN(IRpcPromo, "IRpcPromo")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
RCF_METHOD_V1(1, CheckForPromo, const std::string&)
RCF_METHOD_R1(2, bool, CurrentPromo, Promo&)
RCF_METHOD_V0(3, SetCurrentPromoDismissed)
RCF_METHOD_R0(4, bool, GetCurrentPromoDismissed)
RCF_METHOD_V0(5, SetCurrentPromoShowed)
RCF_METHOD_R0(6, bool, GetCurrentPromoShowed)
RCF_END(IRpcPromo)

// The words of the rules several rows below share, each named once.
namespace PromoWords {
inline constexpr char NoProtectionWarning[] = "everyone: a maker's offer is no protection warning";
}  // namespace PromoWords

// Who may call each method, what it reads or changes and how large its arguments may be, one row a method
// (CorvaneServiceKernel/MethodRules.h); the kernel refuses a call against its row before the method runs.
// clang-format off
#define CORVANE_METHOD_RULES_Promo(R) \
    R(0, Identify, Connection, Everyone, Direct, (Any, Text<PathBytes>), NoQuota, "everyone, for its own process") \
    R(1, CheckForPromo, ChangesMachineWide, Harmless, Direct, (Text<NameBytes>), NoQuota, \
        "everyone: the check only asks the offers service for the maker's current offer") \
    R(2, CurrentPromo, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(3, SetCurrentPromoDismissed, ChangesMachineWide, Harmless, Direct, (), NoQuota, PromoWords::NoProtectionWarning) \
    R(4, GetCurrentPromoDismissed, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone") \
    R(5, SetCurrentPromoShowed, ChangesMachineWide, Harmless, Direct, (), NoQuota, PromoWords::NoProtectionWarning) \
    R(6, GetCurrentPromoShowed, ReadsMachineWide, Everyone, Direct, (), NoQuota, "everyone")
// clang-format on

// The callbacks of `IRpcPromoSignal`, one M##_V<n>(id, Name, Audience, arguments) each (CallBackList.h): the
// declaration below, who receives each callback and the programs' callback objects are made from this list.
// clang-format off
#define CORVANE_SIGNAL_METHODS_Promo(M) \
    M##_V1(0, PromoAvailable, Everyone, const Promo&) \
    M##_V0(1, NoPromoAvailable, Everyone) \
    M##_V0(2, CheckForPromoByScheduler, Everyone)
// clang-format on

RCF_BEGIN(IRpcPromoSignal, "IRpcPromoSignal")
CORVANE_SIGNAL_METHODS(Promo, RCF_METHOD)
RCF_END(IRpcPromoSignal)
CORVANE_SIGNAL_AUDIENCES(Promo)

template <>
inline std::wstring PipeName<IRpcPromo>() {
    return L"{2438B528-3E88-4D38-A5DB-E6620EA0ACCB}";
}

// What the kernel's interface server and the programs' connections are built from.
struct RpcPromoData {
    typedef IRpcPromo Interface;
    typedef IRpcPromoSignal Signal;
};

}  // namespace CorvaneServiceKernel
