#include "SentrivoLibrary.h"

#include "ExceptionHelper/Exception.h"
#include "Logger/LoggerHolder.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "Sentrivo/IParameters.h"

#include <boost/make_shared.hpp>

namespace CorvaneWscRegistrar {

namespace {

typedef boost::intrusive_ptr<Sentrivo::IParameters> GetParametersFunction();
typedef boost::intrusive_ptr<Sentrivo::IDirector> GetDirectorFunction(boost::intrusive_ptr<Sentrivo::IParameters>);

// An object the library hands back empty would otherwise be called through a null pointer; it fails the step
// instead, naming what the library did not give.
template <class Object>
boost::intrusive_ptr<Object> Require(boost::intrusive_ptr<Object> object, const char* what) {
    if (!object) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(std::string(what) + " returned no object"));
    return object;
}

}  // namespace

SentrivoLibrary LoadSentrivo() {
    return boost::make_shared<DllHelper::Dll>(ProcessHelper::Process::ExecutablePath().parent_path() /
                                              DllHelper::LibraryFileName("Sentrivo.dll"));
}

boost::intrusive_ptr<Sentrivo::IDirector> CreateSentrivoDirector(const SentrivoLibrary& library) {
    const DllHelper::Detail::DllFunction<GetParametersFunction> getParameters(library, "GetParameters");
    boost::intrusive_ptr<Sentrivo::IParameters> parameters = Require(getParameters(), "GetParameters");
    parameters->Logger(Logger::LoggerHolder::Instance().Get());
    parameters->ProgramPath(ProcessHelper::Process::Path(nullptr));
    Require(parameters->FirewallParameters(), "FirewallParameters")->DisplayName(L"Corvane Firewall");
    // The antivirus and the antispyware product are registered under one name.
    Require(parameters->AntispywareParameters(), "AntispywareParameters")->DisplayName(L"Corvane Antivirus");
    Require(parameters->AntivirusParameters(), "AntivirusParameters")->DisplayName(L"Corvane Antivirus");
    const DllHelper::Detail::DllFunction<GetDirectorFunction> getDirector(library, "GetDirector");
    return Require(getDirector(std::move(parameters)), "GetDirector");
}

}  // namespace CorvaneWscRegistrar
