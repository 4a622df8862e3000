/*
 * The module is entered in two steps: CreateParameters makes the parameters object, and
 * CreateDirector builds the director around it, throwing first if the pointer is null.
 */
#include "DirectorImpl.h"
#include "ExceptionHelper/Exception.h"
#include "ParametersImpl.h"

CORVANE_EXPORT boost::intrusive_ptr<CorvaneHalvenet::IParameters> CreateParameters() {
    return DllHelper::Create<CorvaneHalvenet::Detail::ParametersImpl>();
}

CORVANE_EXPORT boost::intrusive_ptr<CorvaneHalvenet::IDirector> CreateDirector(
    boost::intrusive_ptr<CorvaneHalvenet::IParameters> parameters) {
    if (!parameters) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("No parameters"));
    return DllHelper::Create<CorvaneHalvenet::Detail::DirectorImpl>(parameters);
}
