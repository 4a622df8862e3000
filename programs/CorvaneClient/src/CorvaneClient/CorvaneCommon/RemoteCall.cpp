#include "CorvaneClient/CorvaneCommon/RemoteCall.h"

#include "CorvaneClient/CorvaneCommon/LogComponent.h"
#include "CorvaneClient/CorvaneCommon/Translation.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/MethodRules.h"
#include "Logger/Log.h"
#include "RCF/Exception.h"
#include "StringHelper/StringHelper.h"

namespace CorvaneCommon {

bool ContainRemoteFailure(const char* function, const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const RCF::RemoteException& e) {
        CORVANE_LOG_FUNCTION(LogComponent(), function, Logger::LevelError,
                             L"RCF::RemoteException:" << StringHelper::ToWide(e.getErrorString()));
    } catch (const RCF::Exception& e) {
        CORVANE_LOG_FUNCTION(LogComponent(), function, Logger::LevelError,
                             L"RCF::Exception:" << StringHelper::ToWide(e.getErrorString()));
    }
    return false;
}

bool IsAccessDenied(const std::exception& failure) {
    const auto* remote = dynamic_cast<const RCF::Exception*>(&failure);
    return remote && remote->getErrorId() == RCF::RcfError_AccessDenied;
}

std::wstring ProtectedChangeRefusalText() {
    return Translate("Only an administrator of this computer can turn off or lower this protection.");
}

bool ContainRefusedChange(const char* function, const std::function<void()>& step, const std::function<void()>& tell) {
    return ContainRefusedChange(function, step, tell, {});
}

bool ContainRefusedChange(const char* function, const std::function<void()>& step, const std::function<void()>& tell,
                          const std::function<void(const std::wstring& reason)>& failed) {
    std::wstring reason;
    try {
        step();
        return true;
    } catch (const RCF::Exception& e) {
        if (!IsAccessDenied(e)) {
            // Logged exactly as every other contained failure.
            ContainRemoteFailure(function, [] { throw; });
            reason = FailureReason(e);
        } else {
            CORVANE_LOG_FUNCTION(LogComponent(), function, Logger::LevelWarning,
                                 L"refused: " << StringHelper::ToWide(e.getErrorString()));
            if (tell) tell();
            return false;
        }
    }
    if (failed) failed(reason);
    return false;
}

std::wstring ReasonWithoutNames(const std::string& text) {
    std::wstring reason = StringHelper::ToWide(text);
    // The kernel's texts name the interface or method they refused for, for the log ("IRpcScanner::AddScanPaths:
    // ...", "IRpcScanner: no scanner module"): a user is told the reason alone.
    static const std::wstring identifier = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_:<>";
    for (;;) {
        const std::size_t colon = reason.find(L": ");
        if (colon == std::wstring::npos || colon == 0) break;
        const std::wstring head = reason.substr(0, colon);
        const bool named = head.find_first_not_of(identifier) == std::wstring::npos &&
                           (head.find(L"::") != std::wstring::npos || head.compare(0, 4, L"IRpc") == 0);
        if (!named) break;
        reason.erase(0, colon + 2);
    }
    while (!reason.empty() && (reason.back() == L' ' || reason.back() == L'\n')) reason.pop_back();
    return reason;
}

std::wstring ReasonInWords(const std::string& text) {
    std::wstring reason = ReasonWithoutNames(text);
    if (reason.empty()) return reason;
    // A sentence of its own: its first letter a capital, its end a full stop.
    if (reason[0] >= L'a' && reason[0] <= L'z') reason[0] = static_cast<wchar_t>(reason[0] - L'a' + L'A');
    const wchar_t last = reason.back();
    if (last != L'.' && last != L'!' && last != L'?' && last != L'\u2026') reason += L'.';
    return reason;
}

std::wstring FailureReason(const std::exception& failure) {
    const auto* remote = dynamic_cast<const RCF::Exception*>(&failure);
    if (!remote) return ReasonInWords(failure.what());
    if (remote->getErrorId() == RCF::RcfError_UserException &&
        remote->getSubSystemError() == CorvaneServiceKernel::MethodRules::ValueOutOfBoundsError)
        return Translate("Something you entered is longer or larger than Corvane can keep.");
    return ReasonInWords(remote->getErrorString());
}

bool ScanWaitsItsTurn(const std::exception& answer) {
    const auto* remote = dynamic_cast<const RCF::Exception*>(&answer);
    return remote && remote->getErrorId() == RCF::RcfError_UserException &&
           remote->getSubSystemError() == CorvaneServiceKernel::ScanWaitsItsTurnError;
}

std::wstring ScanWaitsTitle() { return Translate("The scan waits its turn"); }

std::wstring ScanWaitsText(const std::string& serviceText) {
    // The service words its reason for the log and counts the scans before this one; the count is not for a
    // catalogue, so only the reason without it has a translation.
    static const char* const Usual =
        "Another scan has the scanner: yours waits its turn and starts by itself when it "
        "comes.";
    const std::wstring reason = ReasonInWords(serviceText);
    return reason == StringHelper::ToWide(Usual) ? Translate(Usual) : reason;
}

std::wstring FailedChangeText(const std::wstring& reason) {
    const std::wstring text = Translate("The change was not made.");
    // A reason the service sent in a callback comes as the log words it: told as a sentence of its own.
    const std::wstring sentence = ReasonInWords(StringHelper::ToNarrow(reason));
    return sentence.empty() ? text : text + L" " + sentence;
}

}  // namespace CorvaneCommon
