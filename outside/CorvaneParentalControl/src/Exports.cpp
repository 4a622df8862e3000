/*
 * Factories for the module's parameters and its director: the parameters come first and are passed
 * to the director's factory, which throws on an empty pointer before a director is built.
 */
#include "DirectorImpl.h"
#include "ExceptionHelper/Exception.h"
#include "ParametersImpl.h"

CORVANE_EXPORT boost::intrusive_ptr<CorvaneParentalControl::IParameters> CreateParameters() {
    return DllHelper::Create<CorvaneParentalControl::Detail::ParametersImpl>();
}

CORVANE_EXPORT boost::intrusive_ptr<CorvaneParentalControl::IDirector> CreateDirector(
    boost::intrusive_ptr<CorvaneParentalControl::IParameters> parameters) {
    if (!parameters) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("No parameters"));
    return DllHelper::Create<CorvaneParentalControl::Detail::DirectorImpl>(parameters);
}
