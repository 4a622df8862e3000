/*
 * Passes each call unchanged to the CorvaneCommon function of the same name, so the desktop's
 * presenters can use its own header and namespace.
 */
#include "CorvaneDesktop/Shell/RemoteCall.h"

#include "CorvaneClient/CorvaneCommon/RemoteCall.h"

namespace CorvaneDesktop {
namespace Presenter {

// The tray's step, under the desktop's component.
bool ContainRemoteFailure(const char* function, const std::function<void()>& step) {
    // The CorvaneCommon qualifier matters here and below: without it the name would find this
    // function itself and recurse.
    return CorvaneCommon::ContainRemoteFailure(function, step);
}

bool IsAccessDenied(const std::exception& failure) { return CorvaneCommon::IsAccessDenied(failure); }

std::wstring ProtectedChangeRefusalText() { return CorvaneCommon::ProtectedChangeRefusalText(); }

std::wstring FailedChangeText(const std::wstring& reason) { return CorvaneCommon::FailedChangeText(reason); }

std::wstring FailureReason(const std::exception& failure) { return CorvaneCommon::FailureReason(failure); }

}  // namespace Presenter
}  // namespace CorvaneDesktop
