#include "CorvaneCommon/Visibility.h"
#include "DirectorImpl.h"
#include "ParametersImpl.h"

CORVANE_EXPORT boost::intrusive_ptr<CorvaneNotice::IParameters> CreateParameters() {
    return DllHelper::Create<CorvaneNotice::Detail::ParametersImpl>();
}

// The re-check thread runs when the director is handed out; the module needs no collaborator.
CORVANE_EXPORT boost::intrusive_ptr<CorvaneNotice::IDirector> CreateDirector(
    boost::intrusive_ptr<CorvaneNotice::IParameters> parameters) {
    return DllHelper::Create<CorvaneNotice::Detail::DirectorImpl>(std::move(parameters));
}
