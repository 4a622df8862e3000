// The module contract: the kernel binds these two by name.

#include "CorvaneCommon/Visibility.h"
#include "CorvaneQuarantine/IDirector.h"
#include "CorvaneQuarantine/IParameters.h"
#include "DirectorImpl.h"
#include "DllHelper/DllObject.h"
#include "ParametersImpl.h"

CORVANE_EXPORT boost::intrusive_ptr<CorvaneQuarantine::IParameters> CreateParameters() {
    return DllHelper::Create<CorvaneQuarantine::Detail::ParametersImpl>();
}

CORVANE_EXPORT boost::intrusive_ptr<CorvaneQuarantine::IDirector> CreateDirector(
    boost::intrusive_ptr<CorvaneQuarantine::IParameters> parameters) {
    return CorvaneQuarantine::Detail::DirectorImpl::Create(parameters);
}
