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
    R(1, Send, ChangesPerUser, Everyone, Direct, (Checked<FeedbackBounds>), Quota(OwnForms, FeedbackForms), \
        "everyone; the form and its answer are the caller's") \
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
    // What the logs attachment of one form may take at most (the feedback module's cap), as the quota counts it; the
    // sender's program logs together send no more than this either.
    static constexpr std::size_t LogsBytes = 10 * 1024 * 1024;
    static constexpr std::size_t ProgramLogsCount = 100;
    static std::string Describe() {
        return "a name, an address and a version of at most " + std::to_string(EmailBytes) +
               " bytes each, a description of at most " + std::to_string(DescriptionBytes) +
               ", a program's part of at most " + std::to_string(ExtraBytes) + " and at most " +
               std::to_string(ProgramLogsCount) + " program logs of " + std::to_string(LogsBytes) +
               " bytes together, each a log's file name";
    }
    // A program log's name is a file name of a log, as the sending program found it in the user's own folder: it names
    // an entry of the attachment and nothing else.
    static bool LogName(const std::wstring& name) {
        if (name.size() <= 4 || name.compare(name.size() - 4, 4, L".log") != 0 || WireBytes(name) > NameBytes)
            return false;
        for (const wchar_t c : name)
            if (c == L'/' || c == L'\\' || static_cast<std::uint32_t>(c) < 0x20 || c == 0x7F) return false;
        return true;
    }
    static std::string Fault(const Feedback& form) {
        for (const std::wstring* text : {&form.UserName, &form.Email, &form.ProductVersion})
            if (WireBytes(*text) > EmailBytes)
                return "a name, address or version of more than " + std::to_string(EmailBytes) + " bytes";
        if (WireBytes(form.Description) > DescriptionBytes)
            return "a description of more than " + std::to_string(DescriptionBytes) + " bytes";
        if (WireBytes(form.Extra) > ExtraBytes)
            return "a program's part of more than " + std::to_string(ExtraBytes) + " bytes";
        if (form.ProgramLogs.size() > ProgramLogsCount)
            return "more than " + std::to_string(ProgramLogsCount) + " program logs";
        std::size_t bytes = 0;
        for (const FeedbackLog& log : form.ProgramLogs) {
            if (!LogName(log.Name)) return "a program log whose name is no log's file name";
            if (log.Content.size() > log.Size) return "a program log of more bytes than its file";
            bytes += log.Content.size();
        }
        if (bytes > LogsBytes) return "program logs of more than " + std::to_string(LogsBytes) + " bytes";
        return std::string();
    }
};
}  // namespace MethodRules

// The callbacks of `IRpcFeedbackSignal`, one M##_V<n>(id, Name, Audience, arguments) each (CallBackList.h): the
// declaration below, who receives each callback and the programs' callback objects are made from this list.
// clang-format off
#define CORVANE_SIGNAL_METHODS_Feedback(M) \
    M##_V0(0, Started, Requesters) \
    M##_V0(1, Stoped, Requesters) \
    M##_V0(2, Failed, Requesters) \
    M##_V0(3, Done, Requesters)
// clang-format on

RCF_BEGIN(IRpcFeedbackSignal, "IRpcFeedbackSignal")
CORVANE_SIGNAL_METHODS(Feedback, RCF_METHOD)
RCF_END(IRpcFeedbackSignal)
CORVANE_SIGNAL_AUDIENCES(Feedback)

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
