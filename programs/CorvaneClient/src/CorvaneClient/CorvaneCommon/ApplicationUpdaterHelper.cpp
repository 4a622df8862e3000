#include "CorvaneClient/CorvaneCommon/ApplicationUpdaterHelper.h"

#include "CorvaneClient/CorvaneCommon/LogComponent.h"
#include "Logger/Log.h"
#include "PlatformHelpers/MsiHelper/Product.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "StringHelper/StringHelper.h"

#include <exception>

namespace CorvaneCommon {

std::wstring ApplicationUpdaterHelper::UpdaterProductName() { return L"CorvaneUpdater"; }

std::wstring ApplicationUpdaterHelper::WebInstallerName() { return L"CorvaneWebInstaller.exe"; }

bool ApplicationUpdaterHelper::StartApplicationUpdate() {
    CORVANE_LOG(LogComponent(), Logger::LevelInfo, L"starting application update");
    const boost::shared_ptr<MsiHelper::Product> updater = MsiHelper::Product::FindByName(UpdaterProductName());
    if (!updater) {
        CORVANE_LOG(LogComponent(), Logger::LevelError, L"updater is not installed");
        return false;
    }
    const boost::filesystem::path installer =
        updater->InstallLocation() / ProcessHelper::ProgramFileName(WebInstallerName());
    CORVANE_LOG(LogComponent(), Logger::LevelInfo, L"web installer path: " << installer.wstring());
    try {
        ProcessHelper::Process::Launch(installer);
        return true;
    } catch (const std::exception& e) {
        CORVANE_LOG(LogComponent(), Logger::LevelInfo, StringHelper::ToWide(e.what()));
    }
    std::wstring error;
    const bool started = ProcessHelper::Process::RunAsAdministrator(installer.wstring(), std::wstring(), &error);
    if (!started) CORVANE_LOG(LogComponent(), Logger::LevelError, error);
    return started;
}

}  // namespace CorvaneCommon
