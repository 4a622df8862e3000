// The module contract: the kernel binds these two by name.

#include "CorvaneAntiSpam/IDirector.h"
#include "CorvaneAntiSpam/IParameters.h"
#include "CorvaneCommon/Visibility.h"
#include "DirectorImpl.h"
#include "DllHelper/DllObject.h"
#include "ParametersImpl.h"

CORVANE_EXPORT boost::intrusive_ptr<CorvaneAntiSpam::IParameters> CreateParameters() {
    return DllHelper::Create<CorvaneAntiSpam::Detail::ParametersImpl>();
}

CORVANE_EXPORT boost::intrusive_ptr<CorvaneAntiSpam::IDirector> CreateDirector(
    boost::intrusive_ptr<CorvaneAntiSpam::IParameters> parameters) {
    return CorvaneAntiSpam::Detail::DirectorImpl::Create(parameters);
}
