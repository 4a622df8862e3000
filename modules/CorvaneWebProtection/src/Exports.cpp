// The module contract: the kernel binds these two by name.

#include "CorvaneCommon/Visibility.h"
#include "CorvaneWebProtection/IDirector.h"
#include "CorvaneWebProtection/IParameters.h"
#include "DirectorImpl.h"
#include "DllHelper/DllObject.h"
#include "ExceptionHelper/Exception.h"
#include "ParametersImpl.h"

CORVANE_EXPORT boost::intrusive_ptr<CorvaneWebProtection::IParameters> CreateParameters() {
    return DllHelper::Create<CorvaneWebProtection::Detail::ParametersImpl>();
}

CORVANE_EXPORT boost::intrusive_ptr<CorvaneWebProtection::IDirector> CreateDirector(
    boost::intrusive_ptr<CorvaneWebProtection::IParameters> parameters) {
    if (!parameters) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("No parameters"));
    return DllHelper::Create<CorvaneWebProtection::Detail::DirectorImpl>(parameters);
}
