#include "DirectorImpl.h"
#include "ExceptionHelper/Exception.h"
#include "ParametersImpl.h"

CORVANE_EXPORT boost::intrusive_ptr<Sentrivo::IParameters> GetParameters() {
    return DllHelper::Create<Sentrivo::Detail::ParametersImpl>();
}

CORVANE_EXPORT boost::intrusive_ptr<Sentrivo::IDirector> GetDirector(
    boost::intrusive_ptr<Sentrivo::IParameters> parameters) {
    // The display names are read from this library's own parameters object; anything else is refused.
    const boost::intrusive_ptr<Sentrivo::Detail::ParametersImpl> own(
        dynamic_cast<Sentrivo::Detail::ParametersImpl*>(parameters.get()));
    if (!own) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("GetDirector needs the parameters of GetParameters"));
    return DllHelper::Create<Sentrivo::Detail::DirectorImpl>(own);
}

// Whether the security center runs. Here the recorded state is the security center, and it is always there.
CORVANE_EXPORT bool IsSecurityCenterRunning() { return true; }
