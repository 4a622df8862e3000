#include "CorvaneCommon/Visibility.h"
#include "DirectorImpl.h"
#include "ParametersImpl.h"

CORVANE_EXPORT boost::intrusive_ptr<CorvaneStatistics::IParameters> CreateParameters() {
    return DllHelper::Create<CorvaneStatistics::Detail::ParametersImpl>();
}

// The director is idle until Start; the module needs no collaborator.
CORVANE_EXPORT boost::intrusive_ptr<CorvaneStatistics::IDirector> CreateDirector(
    boost::intrusive_ptr<CorvaneStatistics::IParameters> parameters) {
    return DllHelper::Create<CorvaneStatistics::Detail::DirectorImpl>(std::move(parameters));
}
