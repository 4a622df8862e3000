// The module contract: the kernel binds these two by name.

#include "CorvaneCommon/Visibility.h"
#include "DirectorImpl.h"
#include "DllHelper/DllObject.h"
#include "ParametersImpl.h"

// The caller fills the returned object with the updater before handing it to CreateDirector.
CORVANE_EXPORT boost::intrusive_ptr<CorvaneDefinitionsUpdaterScheduler::IParameters> CreateParameters() {
    return DllHelper::Create<CorvaneDefinitionsUpdaterScheduler::Detail::ParametersImpl>();
}

// Throws when `parameters` is null or holds no updater. With the stored switch on, the worker is
// already started on return.
CORVANE_EXPORT boost::intrusive_ptr<CorvaneDefinitionsUpdaterScheduler::IDirector> CreateDirector(
    boost::intrusive_ptr<CorvaneDefinitionsUpdaterScheduler::IParameters> parameters) {
    return DllHelper::Create<CorvaneDefinitionsUpdaterScheduler::Detail::DirectorImpl>(parameters);
}
