#include "CorvaneCommon/Visibility.h"
#include "DirectorImpl.h"
#include "ParametersImpl.h"

CORVANE_EXPORT boost::intrusive_ptr<CorvaneFeedback::IParameters> CreateParameters() {
    return DllHelper::Create<CorvaneFeedback::Detail::ParametersImpl>();
}

// The director is idle until a form is sent; the module needs no collaborator.
CORVANE_EXPORT boost::intrusive_ptr<CorvaneFeedback::IDirector> CreateDirector(
    boost::intrusive_ptr<CorvaneFeedback::IParameters> parameters) {
    return DllHelper::Create<CorvaneFeedback::Detail::DirectorImpl>(std::move(parameters));
}
