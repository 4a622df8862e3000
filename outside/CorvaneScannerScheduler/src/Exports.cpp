/*
 * Exports the two factories, used in turn: CreateParameters gives a holder to fill, and
 * CreateDirector builds the scheduler from it.
 */
#include "DirectorImpl.h"
#include "ExceptionHelper/Exception.h"
#include "ParametersImpl.h"

CORVANE_EXPORT boost::intrusive_ptr<CorvaneScannerScheduler::IParameters> CreateParameters() {
    return DllHelper::Create<CorvaneScannerScheduler::Detail::ParametersImpl>();
}

CORVANE_EXPORT boost::intrusive_ptr<CorvaneScannerScheduler::IDirector> CreateDirector(
    boost::intrusive_ptr<CorvaneScannerScheduler::IParameters> parameters) {
    // Refused before the director's constructor can open the store or start the worker.
    if (!parameters) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("No parameters"));
    return DllHelper::Create<CorvaneScannerScheduler::Detail::DirectorImpl>(parameters);
}
