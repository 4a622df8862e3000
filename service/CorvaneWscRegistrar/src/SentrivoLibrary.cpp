#include "SentrivoLibrary.h"

#include "Logger/LoggerHolder.h"
#include "ProcessHelper/Process.h"
#include "Sentrivo/IParameters.h"

#include <boost/make_shared.hpp>

namespace CorvaneWscRegistrar {

namespace {

typedef boost::intrusive_ptr<Sentrivo::IParameters> GetParametersFunction();
typedef boost::intrusive_ptr<Sentrivo::IDirector> GetDirectorFunction(boost::intrusive_ptr<Sentrivo::IParameters>);

}  // namespace

SentrivoLibrary LoadSentrivo() {
    return boost::make_shared<DllHelper::Dll>(ProcessHelper::Process::ExecutablePath().parent_path() /
                                              DllHelper::LibraryFileName("Sentrivo.dll"));
}

boost::intrusive_ptr<Sentrivo::IDirector> CreateSentrivoDirector(const SentrivoLibrary& library) {
    const DllHelper::Detail::DllFunction<GetParametersFunction> getParameters(library, "GetParameters");
    boost::intrusive_ptr<Sentrivo::IParameters> parameters = getParameters();
    parameters->Logger(Logger::LoggerHolder::Instance().Get());
    parameters->ProgramPath(ProcessHelper::Process::Path(nullptr));
    parameters->FirewallParameters()->DisplayName(L"Corvane Firewall");
    // The antivirus and the antispyware product are registered under one name.
    parameters->AntispywareParameters()->DisplayName(L"Corvane Antivirus");
    parameters->AntivirusParameters()->DisplayName(L"Corvane Antivirus");
    const DllHelper::Detail::DllFunction<GetDirectorFunction> getDirector(library, "GetDirector");
    return getDirector(std::move(parameters));
}

}  // namespace CorvaneWscRegistrar
