#include "CorvaneCommon/Visibility.h"
#include "DirectorImpl.h"
#include "ParametersImpl.h"

CORVANE_EXPORT boost::intrusive_ptr<CorvaneReset::IParameters> CreateParameters() {
    return DllHelper::Create<CorvaneReset::Detail::ParametersImpl>();
}

// The module needs no collaborator: a director is built even without parameters or a logger.
CORVANE_EXPORT boost::intrusive_ptr<CorvaneReset::IDirector> CreateDirector(
    boost::intrusive_ptr<CorvaneReset::IParameters> parameters) {
    return DllHelper::Create<CorvaneReset::Detail::DirectorImpl>(std::move(parameters));
}
