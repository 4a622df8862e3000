// The security center: registration of the suite's products once it runs, the reports of real-time
// protection and firewall state through the bridge module, and the switch-off at shut-down.

#include "CorvaneRealTimeProtection/IOptions.h"
#include "KernelLog.h"
#include "Modules.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "RpcManager.h"
#include "ServiceProgramFolder.h"
#include "WindowsSentrivoWrapper.h"
#include "WscStatus.h"

#include <boost/thread/thread.hpp>

namespace CorvaneServiceKernel {

namespace {

// The status thread tries for 50 minutes at most.
constexpr int WscRetries = 600;
const boost::posix_time::time_duration WscRetryPause = boost::posix_time::milliseconds(5000);

}  // namespace

void RpcManager::RegisterInWsc() {
    CORVANE_KERNEL_LOG("RegisterInWsc", Logger::LevelInfo, L"RegisterInWsc");
    // Interrupted and joined by the destructor, or by the constructor when the start-up fails. Every wait in
    // it is short or an interruption point, so that join never waits long.
    registrationThread_ = boost::thread([this] { RegisterInWscThread(); });
}

void RpcManager::RegisterInWscThread() {
    if (!wscStatus_->IsWscRunning()) {
        CORVANE_KERNEL_LOG("RegisterInWsc", Logger::LevelError,
                           L"Registration in WSC failed. WSC service didn't started");
        return;
    }
    // By full path from the install folder only.
    const boost::filesystem::path registrar =
        ServiceProgramFolder() / ProcessHelper::ProgramFileName("CorvaneWscRegistrar.exe");
    WindowsSentrivoWrapper::RegisterAV(registrar);
    boost::this_thread::interruption_point();
    WindowsSentrivoWrapper::RegisterFW(registrar);
}

void RpcManager::StartUpdatingWsc() {
    // Interrupted and joined by the destructor, or by the constructor when the start-up fails; it waits only in
    // the clock's interruptible sleep.
    statusThread_ = boost::thread([this] { UpdateWscThread(); });
}

void RpcManager::UpdateWscThread() {
    CORVANE_KERNEL_LOG("StartUpdatingWsc", Logger::LevelInfo, L"Retries count: " << WscRetries);
    for (int attempt = 0; attempt < WscRetries; ++attempt) {
        if (boost::this_thread::interruption_requested()) return;
        // Both reports are made in every attempt, whatever the first gave.
        const bool realTimeProtection = UpdateWscRealTimeProtection();
        const bool firewall = UpdateWscFirewall();
        if (realTimeProtection && firewall) {
            CORVANE_KERNEL_LOG("StartUpdatingWsc", Logger::LevelInfo, L"Wsc successfuly updated");
            return;
        }
        CORVANE_KERNEL_LOG("StartUpdatingWsc", Logger::LevelWarning, L"Couldn't update wsc");
        clock_->Sleep(std::chrono::milliseconds(WscRetryPause.total_milliseconds()));
    }
}

bool RpcManager::UpdateWscRealTimeProtection() {
    CORVANE_KERNEL_LOG("UpdateWscRealTimeProtection", Logger::LevelInfo, L"update wsc reattime protection.");
    if (!wscStatus_->IsWscRunning()) {
        CORVANE_KERNEL_LOG("UpdateWscRealTimeProtection", Logger::LevelWarning, L"Wsc is not running");
        return false;
    }
    const auto wsc = modules_->Wsc();
    if (!wsc) {
        CORVANE_KERNEL_LOG("UpdateWscRealTimeProtection", Logger::LevelError, L"No wsc module loaded");
        return false;
    }
    bool enabled = false;
    if (const auto realTimeProtection = modules_->RealTimeProtection()) {
        if (const auto options = realTimeProtection->Options()) enabled = options->Enabled();
    }
    CORVANE_KERNEL_LOG("UpdateWscRealTimeProtection", Logger::LevelInfo, L"realtime enabled=" << enabled);
    // An entry that refuses leaves the next one untouched in this report.
    if (enabled) {
        const auto scanner = modules_->Scanner();
        const bool upToDate = scanner && scanner->IsUpToDate();
        CORVANE_KERNEL_LOG("UpdateWscRealTimeProtection", Logger::LevelDebug,
                           L"update realtime status. up_to_date = " << upToDate);
        const auto antispyware = wsc->Antispyware();
        if (!antispyware || !antispyware->SwitchOn(upToDate)) return false;
        const auto antivirus = wsc->Antivirus();
        return antivirus && antivirus->SwitchOn(upToDate);
    }
    const auto antispyware = wsc->Antispyware();
    if (!antispyware || !antispyware->SwitchOff()) return false;
    const auto antivirus = wsc->Antivirus();
    return antivirus && antivirus->SwitchOff();
}

bool RpcManager::UpdateWscFirewall() {
    CORVANE_KERNEL_LOG("UpdateWscFirewall", Logger::LevelInfo, L"update wsc firewall.");
    if (!wscStatus_->IsWscRunning()) {
        CORVANE_KERNEL_LOG("UpdateWscFirewall", Logger::LevelWarning, L"Wsc is not running");
        return false;
    }
    const auto wsc = modules_->Wsc();
    if (!wsc) return false;
    const auto networkProtection = modules_->NetworkProtection();
    const bool enabled = networkProtection && networkProtection->Enabled();
    CORVANE_KERNEL_LOG("UpdateWscFirewall", Logger::LevelInfo, L"firewall enabled=" << enabled);
    const auto firewall = wsc->Firewall();
    if (!firewall) return false;
    return enabled ? firewall->SwitchOn() : firewall->SwitchOff();
}

void RpcManager::ReportWscProtectionOff() {
    if (!modules_ || !wscStatus_->IsWscRunning()) return;
    const auto wsc = modules_->Wsc();
    if (!wsc) return;
    // Each entry whatever the one before answered.
    if (const auto antispyware = wsc->Antispyware()) antispyware->SwitchOff();
    if (const auto antivirus = wsc->Antivirus()) antivirus->SwitchOff();
    if (const auto firewall = wsc->Firewall()) firewall->SwitchOff();
}

}  // namespace CorvaneServiceKernel
