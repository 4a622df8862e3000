/*
 * A caller gets parameters from CreateParameters and passes them to CreateDirector, which throws
 * on a null pointer, so that no director is ever built without them.
 */
#include "DirectorImpl.h"
#include "ExceptionHelper/Exception.h"
#include "ParametersImpl.h"

CORVANE_EXPORT boost::intrusive_ptr<CorvaneGamingMode::IParameters> CreateParameters() {
    return DllHelper::Create<CorvaneGamingMode::Detail::ParametersImpl>();
}

CORVANE_EXPORT boost::intrusive_ptr<CorvaneGamingMode::IDirector> CreateDirector(
    boost::intrusive_ptr<CorvaneGamingMode::IParameters> parameters) {
    if (!parameters) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("No parameters"));
    return DllHelper::Create<CorvaneGamingMode::Detail::DirectorImpl>(parameters);
}
