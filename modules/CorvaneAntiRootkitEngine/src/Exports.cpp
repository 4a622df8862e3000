// The module contract: the kernel binds these two by name.

#include "CorvaneAntiRootkitEngine/IDirector.h"
#include "CorvaneAntiRootkitEngine/IParameters.h"
#include "CorvaneCommon/Visibility.h"
#include "DirectorImpl.h"
#include "DllHelper/DllObject.h"
#include "ParametersImpl.h"

// Each call makes a new parameters object.
CORVANE_EXPORT boost::intrusive_ptr<CorvaneAntiRootkitEngine::IParameters> CreateParameters() {
    return DllHelper::Create<CorvaneAntiRootkitEngine::Detail::ParametersImpl<CorvaneAntiRootkitEngine::IParameters>>();
}

// No wait is passed, so scanners made through this director sleep 250 ms between polls. A library
// that cannot be loaded or started shows as an exception from this call.
CORVANE_EXPORT boost::intrusive_ptr<CorvaneAntiRootkitEngine::IDirector> CreateDirector(
    boost::intrusive_ptr<CorvaneAntiRootkitEngine::IParameters> parameters) {
    return CorvaneAntiRootkitEngine::Detail::DirectorImpl<CorvaneAntiRootkitEngine::IDirector>::Create(parameters);
}
