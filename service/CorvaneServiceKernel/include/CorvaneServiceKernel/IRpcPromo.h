#pragma once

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

RCF_BEGIN(IRpcPromoSignal, "IRpcPromoSignal")
RCF_METHOD_V1(0, PromoAvailable, const Promo&)
RCF_METHOD_V0(1, NoPromoAvailable)
RCF_METHOD_V0(2, CheckForPromoByScheduler)
RCF_END(IRpcPromoSignal)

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
