/*
 * The library's two entry points: a caller fills the object from CreateParameters, then passes it
 * to CreateDirector.
 */
#include "DirectorImpl.h"
#include "ExceptionHelper/Exception.h"
#include "ParametersImpl.h"

CORVANE_EXPORT boost::intrusive_ptr<CorvaneAvcEngine::IParameters> CreateParameters() {
    return DllHelper::Create<CorvaneAvcEngine::Detail::ParametersImpl>();
}

CORVANE_EXPORT boost::intrusive_ptr<CorvaneAvcEngine::IDirector> CreateDirector(
    boost::intrusive_ptr<CorvaneAvcEngine::IParameters> parameters) {
    // Refused here because DirectorImpl's constructor dereferences the pointer to read the
    // location.
    if (!parameters) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("No parameters"));
    return DllHelper::Create<CorvaneAvcEngine::Detail::DirectorImpl>(parameters);
}
