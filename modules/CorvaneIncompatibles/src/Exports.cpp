#include "CorvaneCommon/Visibility.h"
#include "DirectorImpl.h"
#include "ParametersImpl.h"

CORVANE_EXPORT boost::intrusive_ptr<CorvaneIncompatibles::IParameters> CreateParameters() {
    return DllHelper::Create<CorvaneIncompatibles::Detail::ParametersImpl>();
}

// The list is made before the director is handed out; the director is built whatever the vendor library does.
CORVANE_EXPORT boost::intrusive_ptr<CorvaneIncompatibles::IDirector> CreateDirector(
    boost::intrusive_ptr<CorvaneIncompatibles::IParameters> parameters) {
    return DllHelper::Create<CorvaneIncompatibles::Detail::DirectorImpl>(std::move(parameters));
}
