#include "CorvaneCommon/Visibility.h"
#include "DirectorImpl.h"
#include "ParametersImpl.h"

CORVANE_EXPORT boost::intrusive_ptr<CorvaneScanner::IParameters> CreateParameters() {
    return DllHelper::Create<CorvaneScanner::Detail::ParametersImpl<CorvaneScanner::IParameters>>();
}

// Fails with ExceptionHelper::Exception when a required collaborator is missing; the kernel then goes on without
// the module.
CORVANE_EXPORT boost::intrusive_ptr<CorvaneScanner::IDirector> CreateDirector(
    boost::intrusive_ptr<CorvaneScanner::IParameters> parameters) {
    return DllHelper::Create<CorvaneScanner::Detail::DirectorImpl<CorvaneScanner::IDirector>>(std::move(parameters));
}
