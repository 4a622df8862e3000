#include "CorvaneCommon/Visibility.h"
#include "DirectorImpl.h"
#include "ParametersImpl.h"

CORVANE_EXPORT boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IParameters> CreateParameters() {
    return DllHelper::Create<
        CorvaneRealTimeProtectionHistory::Detail::ParametersImpl<CorvaneRealTimeProtectionHistory::IParameters>>();
}

// Fails with ExceptionHelper::Exception when the history database cannot be used; the kernel then goes on
// without the module.
CORVANE_EXPORT boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector> CreateDirector(
    boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IParameters> parameters) {
    return DllHelper::Create<
        CorvaneRealTimeProtectionHistory::Detail::DirectorImpl<CorvaneRealTimeProtectionHistory::IDirector>>(
        std::move(parameters));
}
