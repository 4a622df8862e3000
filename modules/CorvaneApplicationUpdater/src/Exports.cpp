#include "CorvaneCommon/Visibility.h"
#include "DirectorImpl.h"
#include "ParametersImpl.h"

CORVANE_EXPORT boost::intrusive_ptr<CorvaneApplicationUpdater::IParameters> CreateParameters() {
    return DllHelper::Create<CorvaneApplicationUpdater::Detail::ParametersImpl>();
}

// The scheduler thread runs when the director is handed out; the module needs no collaborator.
CORVANE_EXPORT boost::intrusive_ptr<CorvaneApplicationUpdater::IDirector> CreateDirector(
    boost::intrusive_ptr<CorvaneApplicationUpdater::IParameters> parameters) {
    return DllHelper::Create<CorvaneApplicationUpdater::Detail::DirectorImpl>(std::move(parameters));
}
