#include "CorvaneDesktop/Shell/RemoteCall.h"

#include "CorvaneDesktop/Main.h"
#include "Logger/Log.h"
#include "RCF/Exception.h"
#include "StringHelper/StringHelper.h"

namespace CorvaneDesktop {
namespace Presenter {

bool ContainRemoteFailure(const char* function, const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const RCF::RemoteException& e) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError,
                             L"RCF::RemoteException:" << StringHelper::ToWide(e.getErrorString()));
    } catch (const RCF::Exception& e) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError,
                             L"RCF::Exception:" << StringHelper::ToWide(e.getErrorString()));
    }
    return false;
}

bool IsAccessDenied(const std::exception& failure) {
    const auto* remote = dynamic_cast<const RCF::Exception*>(&failure);
    return remote && remote->getErrorId() == RCF::RcfError_AccessDenied;
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
