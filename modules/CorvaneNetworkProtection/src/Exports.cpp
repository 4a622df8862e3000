// The module contract: the kernel binds these two by name.

#include "CorvaneCommon/Visibility.h"
#include "DirectorImpl.h"
#include "DllHelper/DllObject.h"
#include "ParametersImpl.h"

CORVANE_EXPORT boost::intrusive_ptr<CorvaneNetworkProtection::IParameters> CreateParameters() {
    return DllHelper::Create<CorvaneNetworkProtection::Detail::ParametersImpl>();
}

// A failing start leaves as an exception: the kernel goes on without the module.
CORVANE_EXPORT boost::intrusive_ptr<CorvaneNetworkProtection::IDirector> CreateDirector(
    boost::intrusive_ptr<CorvaneNetworkProtection::IParameters> parameters) {
    return DllHelper::Create<CorvaneNetworkProtection::Detail::DirectorImpl<CorvaneNetworkProtection::IDirector>>(
        parameters);
}
