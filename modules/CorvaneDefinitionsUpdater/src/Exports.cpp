// The module contract: the kernel binds these two by name.

#include "CorvaneCommon/Visibility.h"
#include "CorvaneDefinitionsUpdater/IDirector.h"
#include "CorvaneDefinitionsUpdater/IParameters.h"
#include "DirectorImpl.h"
#include "DllHelper/DllObject.h"
#include "ParametersImpl.h"

// The object stores nothing: a logger set on it goes straight to the shared holder, whether or not
// the object is passed on to CreateDirector.
CORVANE_EXPORT boost::intrusive_ptr<CorvaneDefinitionsUpdater::IParameters> CreateParameters() {
    return DllHelper::Create<
        CorvaneDefinitionsUpdater::Detail::ParametersImpl<CorvaneDefinitionsUpdater::IParameters>>();
}

// Throws when the vendor update library cannot be loaded.
CORVANE_EXPORT boost::intrusive_ptr<CorvaneDefinitionsUpdater::IDirector> CreateDirector(
    boost::intrusive_ptr<CorvaneDefinitionsUpdater::IParameters> parameters) {
    return CorvaneDefinitionsUpdater::DirectorImpl::Create(parameters);
}
