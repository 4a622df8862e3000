#include "CorvaneCommon/Visibility.h"
#include "DirectorImpl.h"
#include "ParametersImpl.h"

CORVANE_EXPORT boost::intrusive_ptr<CorvanePromo::IParameters> CreateParameters() {
    return DllHelper::Create<CorvanePromo::Detail::ParametersImpl>();
}

// The re-check thread runs when the director is handed out; the module needs no collaborator.
CORVANE_EXPORT boost::intrusive_ptr<CorvanePromo::IDirector> CreateDirector(
    boost::intrusive_ptr<CorvanePromo::IParameters> parameters) {
    return DllHelper::Create<CorvanePromo::Detail::DirectorImpl>(std::move(parameters));
}
