// The security-center registrar: carries out one command of its command line and ends. "--install" and
// "--uninstall" register and unregister the suite's products (the target "--av", "--as" or "--fw", or all of
// them) through the security-center library; "--enable" and "--update" ask the running service to switch a
// protection on or to start a definitions update. The kernel starts it with "--install --av", "--install --as"
// and "--install --fw". The exit code is 0 when the command (or the absence of one) went through, 1 when it
// failed; the log says why.

#include "CommandLine.h"
#include "ExceptionHelper/Exception.h"
#include "Logger/Log.h"
#include "PlatformHelpers/Logger/ProgramLogger.h"
#include "ProtectionSwitches.h"
#include "SentrivoLibrary.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>

#include <iostream>
#include <string>
#include <vector>

namespace {

const wchar_t* const Component = L"CorvaneWscRegistrar";
const char* const EntryPoint = "wWinMain";

void Log(const std::wstring& message) { CORVANE_LOG_FUNCTION(Component, EntryPoint, Logger::LevelInfo, message); }

enum class Target { Antivirus, Antispyware, Firewall, All };

// Registers (or unregisters) one product, or every product, with a director made for this step alone. A product
// the library does not hand out, or a registration it did not record, fails the step.
void ChangeRegistration(const CorvaneWscRegistrar::SentrivoLibrary& library, bool install, Target target) {
    const std::wstring step = install ? L"register " : L"unregister ";
    const std::wstring name = target == Target::Antivirus     ? L"av"
                              : target == Target::Antispyware ? L"as"
                              : target == Target::Firewall    ? L"fw"
                                                              : L"all";
    Log(L"before " + step + name);
    {
        const boost::intrusive_ptr<Sentrivo::IDirector> director = CorvaneWscRegistrar::CreateSentrivoDirector(library);
        bool done = false;
        if (target == Target::All) {
            done = install ? director->RegisterAll() : director->UnregisterAll();
        } else {
            const boost::intrusive_ptr<Sentrivo::IProduct> product = target == Target::Antivirus ? director->Antivirus()
                                                                     : target == Target::Antispyware
                                                                         ? director->Antispyware()
                                                                         : director->Firewall();
            if (!product)
                BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("the security-center library has no product " +
                                                                 StringHelper::ToNarrow(name)));
            done = install ? product->Register() : product->Unregister();
        }
        if (!done)
            BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("the security-center library did not " +
                                                             StringHelper::ToNarrow(step + name)));
    }
    Log(L"after " + step + name);
}

// Runs a protection switch between its two lines; false when the service did not take the call.
bool Switch(const std::wstring& name, bool (*operation)()) {
    Log(L"before " + name);
    const bool done = operation();
    Log(L"after " + name);
    return done;
}

}  // namespace

int main(int argc, char** argv) {
    boost::shared_ptr<Logger::ILogger> logger;
    try {
        logger = Logger::CreateServiceLogger(Component);
    } catch (...) {
        std::cerr << "CorvaneWscRegistrar: " << boost::current_exception_diagnostic_information() << std::endl;
        return 1;
    }

    bool failed = false;
    // Released last: every object the library made is gone by then.
    CorvaneWscRegistrar::SentrivoLibrary sentrivo;
    try {
        const CorvaneWscRegistrar::CommandLine commandLine(std::vector<std::string>(argv, argv + argc));
        if (commandLine.Install() || commandLine.Uninstall()) {
            const bool install = commandLine.Install();
            sentrivo = CorvaneWscRegistrar::LoadSentrivo();
            const Target target = commandLine.Av()   ? Target::Antivirus
                                  : commandLine.As() ? Target::Antispyware
                                  : commandLine.Fw() ? Target::Firewall
                                                     : Target::All;
            ChangeRegistration(sentrivo, install, target);
        } else {
            if (commandLine.Enable() && (commandLine.As() || commandLine.Av()))
                failed = !Switch(L"enable ap", &CorvaneWscRegistrar::EnableAp);
            else if (commandLine.Enable() && commandLine.Fw())
                failed = !Switch(L"enable fw", &CorvaneWscRegistrar::EnableFv);
            if (commandLine.Update() && (commandLine.As() || commandLine.Av()))
                failed = !Switch(L"update av", &CorvaneWscRegistrar::UpdateAv) || failed;
        }
    } catch (const std::exception&) {
        CORVANE_LOG_FUNCTION(Component, EntryPoint, Logger::LevelError,
                             StringHelper::ToWide(boost::current_exception_diagnostic_information()));
        failed = true;
    }
    sentrivo.reset();
    logger.reset();
    return failed ? 1 : 0;
}
