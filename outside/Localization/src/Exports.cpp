#include "DirectorImpl.h"
#include "ExceptionHelper/Exception.h"
#include "ParametersImpl.h"

CORVANE_EXPORT boost::intrusive_ptr<Localization::IParameters> CreateParameters() {
    return DllHelper::Create<Localization::Detail::ParametersImpl>();
}

CORVANE_EXPORT boost::intrusive_ptr<Localization::IDirector> CreateDirector(
    boost::intrusive_ptr<Localization::IParameters> parameters) {
    if (!parameters) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("No parameters"));
    return DllHelper::Create<Localization::Detail::DirectorImpl>(parameters);
}
