// The module contract: the kernel binds these two by name.

#include "CorvaneCommon/Visibility.h"
#include "CorvaneEmailProtection/IDirector.h"
#include "CorvaneEmailProtection/IParameters.h"
#include "DirectorImpl.h"
#include "DllHelper/DllObject.h"
#include "ParametersImpl.h"

CORVANE_EXPORT boost::intrusive_ptr<CorvaneEmailProtection::IParameters> CreateParameters() {
    return DllHelper::Create<CorvaneEmailProtection::Detail::ParametersImpl>();
}

CORVANE_EXPORT boost::intrusive_ptr<CorvaneEmailProtection::IDirector> CreateDirector(
    boost::intrusive_ptr<CorvaneEmailProtection::IParameters> parameters) {
    return CorvaneEmailProtection::Detail::DirectorImpl::Create(parameters);
}
