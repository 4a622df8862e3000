#include "CorvaneCommon/Visibility.h"
#include "DirectorImpl.h"
#include "ExceptionHelper/Exception.h"
#include "ParametersImpl.h"

CORVANE_EXPORT boost::intrusive_ptr<CorvaneScannerHistory::IParameters> CreateParameters() {
    return DllHelper::Create<CorvaneScannerHistory::Detail::ParametersImpl<CorvaneScannerHistory::IParameters>>();
}

// Fails with ExceptionHelper::Exception when the history database cannot be used; the kernel then goes on
// without the module.
CORVANE_EXPORT boost::intrusive_ptr<CorvaneScannerHistory::IDirector> CreateDirector(
    boost::intrusive_ptr<CorvaneScannerHistory::IParameters> parameters) {
    return DllHelper::Create<CorvaneScannerHistory::Detail::DirectorImpl<CorvaneScannerHistory::IDirector>>(
        std::move(parameters));
}
