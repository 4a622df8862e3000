// The modules' background work set going at the end of the start-up, and stopped again first at shut-down.

#include "CorvaneCommon/ComponentId.h"
#include "CorvaneScanner/ICleaner.h"
#include "CorvaneScanner/IScanner.h"
#include "CorvaneSystemSecurityWrapper.h"
#include "KernelLog.h"
#include "Modules.h"
#include "PlatformHelpers/MsiHelper/Product.h"
#include "RpcManager.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>

#include <functional>

namespace CorvaneServiceKernel {

namespace {

bool IsInstalled(CorvaneUpdaterKernel::ComponentId::Enum component) {
    return !!MsiHelper::Product::FindByName(CorvaneUpdaterKernel::ComponentId::ToString(component));
}

// One row of the stop order. A module that throws from its stop or join is logged and the shut-down goes on:
// the rest of the modules must still be stopped before they are released.
void StopRow(const wchar_t* module, const std::function<void()>& stop) {
    try {
        stop();
    } catch (const std::exception&) {
        CORVANE_KERNEL_LOG("StopModules", Logger::LevelError,
                           module << L": " << StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    }
}

template <class Director>
void StopAndJoin(const wchar_t* module, const boost::intrusive_ptr<Director>& director) {
    if (!director) return;
    StopRow(module, [&] {
        director->Stop();
        director->Join();
    });
}

}  // namespace

void RpcManager::StartDefinitionsCheck() {
    const auto scanner = modules_->Scanner();
    if (!scanner) return;
    CORVANE_KERNEL_LOG("StartDefinitionsCheck", Logger::LevelInfo, L"Starting definitions version check");
    scanner->StartVersionCheck();
}

void RpcManager::DisableWindowsProtections() {
    CorvaneSystemSecurityWrapper::DisableWindowsDefender();
    CorvaneSystemSecurityWrapper::DisableWindowsFirewall();
}

// An engine that is installed but has no module found no usable definitions when it was created: an update
// brings them, and the engine re-creation after it creates the engine and the modules that need it.
void RpcManager::CheckForMissingEngines() {
    const bool antiMalware = IsInstalled(CorvaneUpdaterKernel::ComponentId::AntimalwareEngine);
    const bool antiSpam = IsInstalled(CorvaneUpdaterKernel::ComponentId::AntispamEngine);
    const bool antiPhishing = IsInstalled(CorvaneUpdaterKernel::ComponentId::OnlineThreatsEngine);
    const bool avc = IsInstalled(CorvaneUpdaterKernel::ComponentId::AvcEngine);
    const bool missing = (antiMalware && !modules_->AntiMalwareEngine()) || (antiSpam && !modules_->AntiSpam()) ||
                         (antiPhishing && !modules_->AntiPhishing()) || (avc && !modules_->AvcEngine());
    if (!missing) return;
    if (const auto updater = modules_->DefinitionsUpdater()) updater->Start(CorvaneDefinitionsUpdater::Mode::Automatic);
}

void RpcManager::StartMalwareUrlsUpdater() {
    if (const auto webProtection = modules_->WebProtection()) webProtection->StartMalwareUrlsUpdater();
}

void RpcManager::StartActivityTracking() {
    const auto statistics = modules_->Statistics();
    if (!statistics) return;
    CORVANE_KERNEL_LOG("StartActivityTracking", Logger::LevelInfo, L"Starting user activity tracking");
    statistics->Start();
}

void RpcManager::CheckForApplicationUpdate() {
    const auto applicationUpdater = modules_->ApplicationUpdater();
    if (!applicationUpdater) return;
    CORVANE_KERNEL_LOG("CheckForApplicationUpdate", Logger::LevelInfo, L"start check for new version");
    applicationUpdater->CheckForNewVersion();
}

void RpcManager::StopModules() {
    if (!modules_) return;
    if (const auto module = modules_->ApplicationUpdater())
        StopRow(L"ApplicationUpdater", [&] {
            // Both workers are asked to end before either is waited for.
            module->StopScheduler();
            module->Stop();
            module->JoinScheduler();
            module->Join();
        });
    StopAndJoin(L"GamingMode", modules_->GamingMode());
    StopAndJoin(L"Reset", modules_->Reset());
    StopAndJoin(L"Time", modules_->Time());
    StopAndJoin(L"DefinitionsUpdater", modules_->DefinitionsUpdater());
    StopAndJoin(L"DefinitionsUpdaterScheduler", modules_->DefinitionsUpdaterScheduler());
    StopAndJoin(L"Quarantine", modules_->Quarantine());
    if (const auto module = modules_->Scanner())
        StopRow(L"Scanner", [&] {
            // A running scan ends before the clean-up is asked to.
            if (const auto scanner = module->Scanner()) {
                scanner->Stop();
                scanner->Join();
            }
            if (const auto cleaner = module->Cleaner()) {
                cleaner->Stop();
                cleaner->Join();
            }
        });
    StopAndJoin(L"ScannerScheduler", modules_->ScannerScheduler());
    StopAndJoin(L"RealTimeProtection", modules_->RealTimeProtection());
    StopAndJoin(L"ParentalControl", modules_->ParentalControl());
    StopAndJoin(L"Promo", modules_->Promo());
    StopAndJoin(L"Feedback", modules_->Feedback());
    StopAndJoin(L"Halvenet", modules_->Halvenet());
    StopAndJoin(L"Notice", modules_->Notice());
    StopAndJoin(L"Statistics", modules_->Statistics());
    StopAndJoin(L"PinCode", modules_->PinCode());
}

}  // namespace CorvaneServiceKernel
