#include "CorvaneCommon/Visibility.h"
#include "DirectorImpl.h"
#include "ParametersImpl.h"

CORVANE_EXPORT boost::intrusive_ptr<CorvaneTime::IParameters> CreateParameters() {
    return DllHelper::Create<CorvaneTime::Detail::ParametersImpl>();
}

// The clock is running when the director is handed out; the module needs no collaborator.
CORVANE_EXPORT boost::intrusive_ptr<CorvaneTime::IDirector> CreateDirector(
    boost::intrusive_ptr<CorvaneTime::IParameters> parameters) {
    return DllHelper::Create<CorvaneTime::Detail::DirectorImpl>(std::move(parameters));
}
