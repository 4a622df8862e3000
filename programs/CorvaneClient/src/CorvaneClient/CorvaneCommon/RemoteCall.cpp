#include "CorvaneClient/CorvaneCommon/RemoteCall.h"

#include "CorvaneClient/CorvaneCommon/LogComponent.h"
#include "CorvaneClient/CorvaneCommon/Translation.h"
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

std::wstring FailureReason(const std::exception& failure) {
    const auto* remote = dynamic_cast<const RCF::Exception*>(&failure);
    if (!remote) return StringHelper::ToWide(failure.what());
    if (remote->getErrorId() == RCF::RcfError_UserException &&
        remote->getSubSystemError() == CorvaneServiceKernel::MethodRules::ValueOutOfBoundsError)
        return Translate("Something you entered is longer or larger than Corvane can keep.");
    return StringHelper::ToWide(remote->getErrorString());
}

std::wstring FailedChangeText(const std::wstring& reason) {
    const std::wstring text = Translate("The change was not made.");
    return reason.empty() ? text : text + L" " + reason;
}

}  // namespace CorvaneCommon
