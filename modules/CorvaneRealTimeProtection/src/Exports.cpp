// The module contract: the kernel binds these two by name.

#include "CorvaneCommon/Visibility.h"
#include "DirectorImpl.h"
#include "DllHelper/DllObject.h"
#include "ParametersImpl.h"

CORVANE_EXPORT boost::intrusive_ptr<CorvaneRealTimeProtection::IParameters> CreateParameters() {
    return DllHelper::Create<CorvaneRealTimeProtection::Detail::ParametersImpl>();
}

// Takes parameters that are already filled in, since the director brings the minifilter up while
// it is being built; it then holds them through a const pointer that cannot be reseated later.
CORVANE_EXPORT boost::intrusive_ptr<CorvaneRealTimeProtection::IDirector> CreateDirector(
    boost::intrusive_ptr<CorvaneRealTimeProtection::IParameters> parameters) {
    return DllHelper::Create<CorvaneRealTimeProtection::Detail::DirectorImpl<CorvaneRealTimeProtection::IDirector>>(
        parameters);
}
