#include "CorvaneCommon/Visibility.h"
#include "DirectorImpl.h"
#include "ParametersImpl.h"
#include "PendingDeletions.h"

CORVANE_EXPORT boost::intrusive_ptr<CorvaneScanner::IParameters> CreateParameters() {
    return DllHelper::Create<CorvaneScanner::Detail::ParametersImpl<CorvaneScanner::IParameters>>();
}

// Fails with ExceptionHelper::Exception when a required collaborator is missing; the kernel then goes on without
// the module.
//
// The service makes the module as it starts, before anything can be cleaned: that is when the files an earlier
// run could not delete are deleted. It happens first, so it also happens when the module cannot be made (the
// kernel tries again later, and a later try finds only what is still listed).
CORVANE_EXPORT boost::intrusive_ptr<CorvaneScanner::IDirector> CreateDirector(
    boost::intrusive_ptr<CorvaneScanner::IParameters> parameters) {
    CorvaneScanner::Detail::PendingDeletions::DeleteScheduledAtStart();
    return DllHelper::Create<CorvaneScanner::Detail::DirectorImpl<CorvaneScanner::IDirector>>(std::move(parameters));
}
