#pragma once

#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/Feedback.h"
#include "CorvaneServiceKernel/PipeName.h"
#include "RCF/Interface.h"

#include <cstdint>
#include <string>

namespace CorvaneServiceKernel {

// Sending the user's feedback form; the outcome comes back as callbacks.
RCF_BEGIN(IRpcFeedback, "IRpcFeedback")
RCF_METHOD_V2(0, Identify, std::uint32_t, const std::wstring&)
RCF_METHOD_V1(1, Send, const Feedback&)
RCF_METHOD_V0(2, Stop)
RCF_END(IRpcFeedback)

// The callbacks of `IRpcFeedbackSignal`, one M##_V<n>(id, Name, arguments) each: the declaration below and the
// programs' callback objects are both made from this list (CallBackList.h).
// clang-format off
#define CORVANE_SIGNAL_METHODS_Feedback(M) \
    M##_V0(0, Started) \
    M##_V0(1, Stoped) \
    M##_V0(2, Failed) \
    M##_V0(3, Done)
// clang-format on

RCF_BEGIN(IRpcFeedbackSignal, "IRpcFeedbackSignal")
CORVANE_SIGNAL_METHODS(Feedback, RCF_METHOD)
RCF_END(IRpcFeedbackSignal)

template <>
inline std::wstring PipeName<IRpcFeedback>() {
    return L"{2901AE27-AB97-43DF-8A42-0698E049E2AC}";
}

// What the kernel's interface server and the programs' connections are built from.
struct RpcFeedbackData {
    typedef IRpcFeedback Interface;
    typedef IRpcFeedbackSignal Signal;
};

}  // namespace CorvaneServiceKernel
