#pragma once

#include "CorvaneServiceKernel/CallBackList.h"
#include "CorvaneServiceKernel/Feedback.h"
#include "CorvaneServiceKernel/MethodRules.h"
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

// Who may call each method, what it reads or changes and how large its arguments may be, one row a method
// (CorvaneServiceKernel/MethodRules.h); the kernel refuses a call against its row before the method runs.
// clang-format off
#define CORVANE_METHOD_RULES_Feedback(R) \
    R(0, Identify, Connection, Everyone, Direct, (Any, Text<PathBytes>), NoQuota, "everyone, for its own process") \
    R(1, Send, ChangesPerUser, Everyone, Direct, (Checked<FeedbackBounds>), Quota(OwnForms, 10, 67108864), \
        "everyone; the form and its answer are the caller's; at most 10 forms and 64 MiB a user a day, a form with " \
        "logs counting 10 MiB") \
    R(2, Stop, ChangesPerUser, AdministratorOr(SendsForm), Direct, (), NoQuota, \
        "the sender of the form in progress, or an administrator")
// clang-format on

namespace MethodRules {
// A support form as one request may send it: each text far above what the form takes, so that only a program that
// is not the suite's meets the bound. What goes on to the maker is less: the kernel cuts each text to its Kept...
// characters (the programs' forms take no more, so nothing typed is cut unseen).
struct FeedbackBounds {
    static constexpr std::size_t DescriptionBytes = 256 * 1024;
    static constexpr std::size_t ExtraBytes = 64 * 1024;
    static constexpr std::size_t KeptNameCharacters = 256;
    static constexpr std::size_t KeptEmailCharacters = 256;
    static constexpr std::size_t KeptDescriptionCharacters = 64 * 1024;
    static constexpr std::size_t KeptVersionCharacters = 64;
    // What the logs attachment of one form may take at most (the feedback module's cap), as the quota counts it.
    static constexpr std::size_t LogsBytes = 10 * 1024 * 1024;
    static std::string Describe() {
        return "a name, an address and a version of at most " + std::to_string(EmailBytes) +
               " bytes each, a description of at most " + std::to_string(DescriptionBytes) +
               " and a program's part of at most " + std::to_string(ExtraBytes);
    }
    static std::string Fault(const Feedback& form) {
        for (const std::wstring* text : {&form.UserName, &form.Email, &form.ProductVersion})
            if (WireBytes(*text) > EmailBytes)
                return "a name, address or version of more than " + std::to_string(EmailBytes) + " bytes";
        if (WireBytes(form.Description) > DescriptionBytes)
            return "a description of more than " + std::to_string(DescriptionBytes) + " bytes";
        if (WireBytes(form.Extra) > ExtraBytes)
            return "a program's part of more than " + std::to_string(ExtraBytes) + " bytes";
        return std::string();
    }
};
}  // namespace MethodRules

// The callbacks of `IRpcFeedbackSignal`, one M##_V<n>(id, Name, arguments) each: the declaration below and the
// programs' callback objects are both made from this list (CallBackList.h).
// Who gets them: the programs of the user whose form the run sends, which the module's events carry. The kernel README,
// "Who each callback reaches", says why.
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
