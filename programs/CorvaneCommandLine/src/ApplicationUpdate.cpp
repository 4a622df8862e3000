/*
 * Checks for a newer application through the updater library and, when there is one, starts the
 * web installer found in the installed updater's folder. UpdateApplication drives both halves:
 * NewVersionAvailable loads the library, carries the check to its end and prints the components,
 * then RunWebInstaller checks and launches the installer, trying again as administrator if the
 * plain launch throws. A standard exception during the check is logged and becomes
 * NewVersion::Failed, for which UpdateApplication returns false. Objects made by the library have
 * to be released before it, which LoadedUpdater sees to.
 */
#include "CorvaneApplicationUpdater/IDirector.h"
#include "CorvaneApplicationUpdater/IParameters.h"
#include "CorvaneCommon/ComponentId.h"
#include "DllHelper/Dll.h"
#include "ExceptionHelper/Exception.h"
#include "Logger/Log.h"
#include "Logger/LoggerHolder.h"
#include "PlatformHelpers/MsiHelper/Product.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "Slave.h"
#include "StringHelper/StringHelper.h"
#include "TimeHelper/Clock.h"
#include "WebInstaller.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/make_shared.hpp>

#include <cstdlib>
#include <exception>

namespace CorvaneCommandLine::Slave {

namespace {

const wchar_t* const Component = L"CorvaneCommandLine";

// The longest pause a setting may ask for.
constexpr long MaximumPauseMilliseconds = 60000;

// The module's objects and the library they come from, released in that order: the components, the director,
// the parameters, then the library.
struct LoadedUpdater {
    boost::shared_ptr<DllHelper::Dll> library;
    boost::intrusive_ptr<CorvaneApplicationUpdater::IParameters> parameters;
    boost::intrusive_ptr<CorvaneApplicationUpdater::IDirector> director;
    boost::intrusive_ptr<CorvaneApplicationUpdater::IComponents> components;

    // Resetting by hand keeps the order even if the fields are one day declared in another one.
    // The library goes last because the code of the other objects, their destructors included,
    // lives in it.
    ~LoadedUpdater() {
        components.reset();
        director.reset();
        parameters.reset();
        library.reset();
    }
};

void WriteComponents(Console& console, const CorvaneApplicationUpdater::IComponents& components) {
    const std::uint64_t count = components.Count();
    for (std::uint64_t index = 0; index < count; ++index) {
        const boost::intrusive_ptr<CorvaneApplicationUpdater::IComponent> component = components.Get(index);
        // An empty entry is skipped, and each version has a line only when it is known: a
        // component without an installed version shows just its name and the candidate version.
        if (!component) continue;
        console.Wide(L"Component name: ").Wide(CorvaneUpdaterKernel::ComponentId::ToString(component->Id())).EndLine();
        if (const auto installed = component->InstalledVersion())
            console.Wide(L"Installed version: ").Wide(MsiHelper::Version::ToString(*installed)).EndLine();
        if (const auto available = component->AvailableVersion())
            console.Wide(L"Candidat version: ").Wide(MsiHelper::Version::ToString(*available)).EndLine();
    }
}

// Returns nothing: each way it can fail ends in a printed text, and the result of
// UpdateApplication stays the same.
void RunWebInstaller(Console& console, const boost::filesystem::path& path, std::chrono::milliseconds pause) {
    const WebInstaller installer(path);
    const std::wstring fault = installer.Check();
    // An empty text from Check means no fault; with a fault the installer is neither launched nor
    // tried as administrator.
    if (!fault.empty()) {
        CORVANE_LOG(Component, Logger::LevelError, L"web installer refused: " << fault);
        console.Wide(L"Couldn't run web installer: ").Wide(fault);
        return;
    }
    console.Narrow("Running web installer...\n");
    TimeHelper::Clock::System()->Sleep(pause);
    try {
        // Any ExceptionHelper::Exception from here, not just one about missing rights, leads to
        // the second try as administrator below. Exceptions of other types leave the function.
        installer.Launch();
        return;
    } catch (const ExceptionHelper::Exception&) {
        CORVANE_LOG(Component, Logger::LevelInfo,
                    StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    }
    console.Wide(L"Launching web installer as administrator");
    std::wstring error = installer.CheckForElevation();
    // If CheckForElevation gave an error, the && stops before RunAsAdministrator and that error is
    // the one printed. Otherwise RunAsAdministrator receives the same string for its own error
    // text.
    if (error.empty() && ProcessHelper::Process::RunAsAdministrator(path.wstring(), std::wstring(), &error)) return;
    console.Wide(L"Couldn't run web installer: ").Wide(error);
}

}  // namespace

ApplicationUpdateSettings ApplicationUpdateSettings::Default() {
    ApplicationUpdateSettings settings;
    settings.programFolder = ProcessHelper::Process::ExecutablePath().parent_path();
    // An unset or empty variable keeps the pause the settings were made with.
    if (const char* pause = std::getenv("CORVANE_WEB_INSTALLER_PAUSE_MS"); pause && *pause) {
        char* end = nullptr;
        const long milliseconds = std::strtol(pause, &end, 10);
        // The whole text has to be a number from 0 to 60000. "1500" gives 1500 ms; "1500ms" leaves
        // end at the "m", and "-1" and "60001" are out of range, so these are ignored. A number
        // too large for long comes back from strtol as the largest long, which the upper limit
        // turns down too.
        if (*end == '\0' && milliseconds >= 0 && milliseconds <= MaximumPauseMilliseconds)
            settings.pause = std::chrono::milliseconds(milliseconds);
    }
    return settings;
}

NewVersion NewVersionAvailable(Console& console, const boost::filesystem::path& programFolder) {
    try {
        LoadedUpdater updater;
        updater.library = boost::make_shared<DllHelper::Dll>(
            programFolder / DllHelper::LibraryFileName("CorvaneApplicationUpdater.dll"));
        {
            const DllHelper::Detail::DllFunction<boost::intrusive_ptr<CorvaneApplicationUpdater::IParameters>()> create(
                updater.library, "CreateParameters");
            updater.parameters = create();
        }
        if (!updater.parameters)
            BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("CreateParameters returned no parameters"));
        // Done before CreateDirector receives the parameters, so they already carry the logger
        // when the director is made.
        updater.parameters->Logger(Logger::LoggerHolder::Instance().Get());
        {
            const DllHelper::Detail::DllFunction<boost::intrusive_ptr<CorvaneApplicationUpdater::IDirector>(
                boost::intrusive_ptr<CorvaneApplicationUpdater::IParameters>)>
                create(updater.library, "CreateDirector");
            updater.director = create(updater.parameters);
        }
        if (!updater.director) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("CreateDirector returned no director"));
        // The order matters: the outcome and the update's details are read only after Join has
        // returned.
        updater.director->CheckForNewVersion();
        updater.director->Join();
        // The module keeps what an earlier check of the same director found; only this check's own outcome
        // tells whether the update services answered.
        if (!updater.director->LastCheckCompleted())
            BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("the check for a new version did not complete"));
        std::wstring url;
        updater.director->UpdateInfo(updater.components, url);
        // Both a component list and an address are needed to count as an update. The address is
        // only tested here; the installer started later is the one in the installed updater's
        // folder.
        if (updater.components && !url.empty()) {
            console.Narrow("Update is available\n\n");
            WriteComponents(console, *updater.components);
            return NewVersion::Available;
        }
        console.Narrow("No update is available\n");
        return NewVersion::None;
    } catch (const std::exception&) {
        CORVANE_LOG(Component, Logger::LevelError,
                    StringHelper::ToWide(boost::current_exception_diagnostic_information()));
        return NewVersion::Failed;
    }
}

bool UpdateApplication(Console& console, const ApplicationUpdateSettings& settings) {
    const NewVersion found = NewVersionAvailable(console, settings.programFolder);
    // No update counts as success and a failed check does not; in neither case is the installer
    // started.
    if (found != NewVersion::Available) return found == NewVersion::None;
    const boost::shared_ptr<MsiHelper::Product> updater = MsiHelper::Product::FindByName(
        CorvaneUpdaterKernel::ComponentId::ToString(CorvaneUpdaterKernel::ComponentId::CorvaneUpdater));
    // Without the installed product there is no folder to look for the web installer in. The check
    // itself was carried out, so the command still succeeds.
    if (!updater) {
        console.Narrow("No app installed\n");
        return true;
    }
    RunWebInstaller(console, updater->InstallLocation() / ProcessHelper::ProgramFileName("CorvaneWebInstaller.exe"),
                    settings.pause);
    return true;
}

}  // namespace CorvaneCommandLine::Slave
