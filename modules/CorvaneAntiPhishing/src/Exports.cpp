// The module contract: the kernel binds these two by name.

#include "CorvaneAntiPhishing/IDirector.h"
#include "CorvaneAntiPhishing/IParameters.h"
#include "CorvaneCommon/Visibility.h"
#include "DirectorImpl.h"
#include "DllHelper/DllObject.h"
#include "ParametersImpl.h"

CORVANE_EXPORT boost::intrusive_ptr<CorvaneAntiPhishing::IParameters> CreateParameters() {
    return DllHelper::Create<CorvaneAntiPhishing::Detail::ParametersImpl>();
}

CORVANE_EXPORT boost::intrusive_ptr<CorvaneAntiPhishing::IDirector> CreateDirector(
    boost::intrusive_ptr<CorvaneAntiPhishing::IParameters> parameters) {
    return CorvaneAntiPhishing::Detail::DirectorImpl::Create(parameters);
}
