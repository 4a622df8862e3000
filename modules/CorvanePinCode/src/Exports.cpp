/*
 * Gives callers the module's two entry points: one builds the parameters, the other builds a
 * director over them and throws before building anything when the parameters pointer is null.
 */
#include "CorvaneCommon/Visibility.h"
#include "DirectorImpl.h"
#include "ExceptionHelper/Exception.h"
#include "ParametersImpl.h"

CORVANE_EXPORT boost::intrusive_ptr<CorvanePinCode::IParameters> CreateParameters() {
    return DllHelper::Create<CorvanePinCode::Detail::ParametersImpl>();
}

CORVANE_EXPORT boost::intrusive_ptr<CorvanePinCode::IDirector> CreateDirector(
    boost::intrusive_ptr<CorvanePinCode::IParameters> parameters) {
    if (!parameters) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("No parameters"));
    return DllHelper::Create<CorvanePinCode::Detail::DirectorImpl>(std::move(parameters));
}
