#include "CorvaneDesktop/Shell/RemoteCall.h"

#include "CorvaneCommon/RemoteCall.h"
#include "RCF/Exception.h"

namespace CorvaneDesktop {
namespace Presenter {

// The tray's step, under the desktop's component.
bool ContainRemoteFailure(const char* function, const std::function<void()>& step) {
    return CorvaneCommon::ContainRemoteFailure(function, step);
}

bool IsAccessDenied(const std::exception& failure) {
    const auto* remote = dynamic_cast<const RCF::Exception*>(&failure);
    return remote && remote->getErrorId() == RCF::RcfError_AccessDenied;
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
