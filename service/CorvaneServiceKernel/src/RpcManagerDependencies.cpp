// The kernel's handlers of module signals: engine reload and late module creation after a definitions update,
// the feature reset, and the security-center reports on every change of the protections.

#include "CorvaneCommon/DefinitionsLocationType.h"
#include "InstalledComponents.h"
#include "KernelLog.h"
#include "Modules.h"
#include "Notifications/NotificationCenter.h"
#include "ProductEdition.h"
#include "Rpc/RPCServer.h"
#include "Rpc/RpcAvcEngine.h"
#include "Rpc/RpcEmailProtection.h"
#include "Rpc/RpcHandles.h"
#include "Rpc/RpcNotificationCenter.h"
#include "Rpc/RpcRealTimeProtection.h"
#include "Rpc/RpcScanner.h"
#include "Rpc/RpcScannerScheduler.h"
#include "Rpc/RpcWebProtection.h"
#include "RpcManager.h"

#include <boost/thread/thread.hpp>

#include <exception>

namespace CorvaneServiceKernel {

namespace {

// Connects the server object to its module's signals anew and tells every program it records whether the
// module exists now. The server object's module-set reference is not touched: it was given before the object
// served its first call and stays as it is while calls may read it.
template <class Object, class Signal>
void Reattach(const boost::shared_ptr<Object>& object, bool moduleExists) {
    if (!object) return;
    object->AttachSignals();
    object->template Emit<typename Signal::Method::Initialized>(
        [moduleExists](RcfClient<Signal>& client) { client.Initialized(RCF::Oneway, moduleExists); });
}

}  // namespace

void RpcManager::SetDependencies() {
    CORVANE_KERNEL_LOG("SetDependencies", Logger::LevelInfo, L"SetDependencies");
    boost::this_thread::interruption_point();
    SetDefinitionsUpdaterDependencies();
    SetResetDependencies();
    SetRealTimeProtectionDependencies();
    SetNetworkProtectionDependencies();
    SetStatisticsDependencies();
}

void RpcManager::SetDefinitionsUpdaterDependencies() {
    CORVANE_KERNEL_LOG("SetDefinitionsUpdaterDependencies", Logger::LevelInfo, L"SetDefinitionsUpdaterDependencies");
    const auto updater = modules_->DefinitionsUpdater();
    if (!updater) return;
    const auto signals = updater->Signals();
    if (!signals) return;
    Keep(componentUpdated_, signals->ComponentUpdated([this](CorvaneDefinitionsUpdater::ComponentType::Enum type,
                                                             CorvaneCommon::DefinitionsLocationType::Enum location) {
        OnComponentUpdated(type, location);
    }));
    Keep(noUpdate_, signals->NoUpdate(
                        [this](CorvaneDefinitionsUpdater::ComponentType::Enum type,
                               CorvaneCommon::DefinitionsLocationType::Enum location) { OnNoUpdate(type, location); }));
    Keep(definitionsDone_, signals->Done([this] { OnSecurityCenterChange(false); }));
}

void RpcManager::SetResetDependencies() {
    CORVANE_KERNEL_LOG("SetResetDependencies", Logger::LevelInfo, L"SetResetDependencies");
    const auto reset = modules_->Reset();
    if (!reset) return;
    const auto signals = reset->Signals();
    if (!signals) return;
    Keep(resetting_, signals->Resetting([this] { OnResetting(); }));
}

void RpcManager::SetRealTimeProtectionDependencies() {
    CORVANE_KERNEL_LOG("SetRealTimeProtectionDependencies", Logger::LevelInfo, L"SetRealTimeProtectionDependencies");
    if (const auto realTimeProtection = modules_->RealTimeProtection()) {
        if (const auto signals = realTimeProtection->Signals())
            Keep(realTimeProtectionEnabled_, signals->Enabled([this](bool) { OnSecurityCenterChange(false); }));
    }
    if (const auto scanner = modules_->Scanner())
        Keep(definitionsOutOfDate_, scanner->ConnectDefinitionsOutOfDate([this] { OnSecurityCenterChange(false); }));
}

void RpcManager::SetNetworkProtectionDependencies() {
    CORVANE_KERNEL_LOG("SetNetworkProtectionDependencies", Logger::LevelInfo, L"SetNetworkProtectionDependencies");
    const auto networkProtection = modules_->NetworkProtection();
    if (!networkProtection) return;
    if (const auto signals = networkProtection->Signals())
        Keep(networkProtectionEnabled_, signals->Enabled([this](bool) { OnSecurityCenterChange(true); }));
}

// The active-use report names the edition the notice and promotion checks send.
void RpcManager::SetStatisticsDependencies() {
    const auto statistics = modules_->Statistics();
    const auto signals = statistics ? statistics->Signals() : nullptr;
    if (!signals) return;
    Keep(statisticsMessageCreated_,
         signals->MessageCreated([](const boost::intrusive_ptr<CorvaneStatistics::IMessage>& message) {
             message->Product(ProductEdition());
         }));
}

void RpcManager::OnComponentUpdated(std::int32_t componentType, std::int32_t location) {
    const HandlerGate::Pass pass(handlers_);
    if (!pass) return;
    // The type's digits run straight into the next text: readers of the log know the line so.
    CORVANE_KERNEL_LOG("OnComponentUpdated", Logger::LevelInfo,
                       L"reloading engine. component type=" << componentType << L"location type=" << location);
    CreateMissingEngines(componentType, location, true);
}

void RpcManager::OnNoUpdate(std::int32_t componentType, std::int32_t location) {
    const HandlerGate::Pass pass(handlers_);
    if (!pass) return;
    CORVANE_KERNEL_LOG("OnNoUpdate", Logger::LevelInfo, L"definitions updater no update");
    CreateMissingEngines(componentType, location, false);
}

void RpcManager::OnResetting() {
    const HandlerGate::Pass pass(handlers_);
    if (!pass) return;
    // The set-up offer comes after a reset whatever part of it failed: the PIN lock's settings may be gone.
    std::exception_ptr failure;
    try {
        ResetFeatures();
    } catch (const boost::thread_interrupted&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (const auto pinCode = modules_->PinCode()) pinCode->RequestPinCodeSetup();
    if (failure) std::rethrow_exception(failure);
}

void RpcManager::OnSecurityCenterChange(bool firewall) {
    const HandlerGate::Pass pass(handlers_);
    if (!pass) return;
    if (firewall)
        UpdateWscFirewall();
    else
        UpdateWscRealTimeProtection();
}

// An engine whose definitions changed is reloaded (only after an update), a missing one is created at the new
// location, and then every module that could not be created without it is tried again. The no-update road
// creates real-time and e-mail protection only where they are installed: without new definitions nothing says
// they are wanted.
void RpcManager::CreateMissingEngines(std::int32_t componentType, std::int32_t location, bool reload) {
    const auto definitions = static_cast<CorvaneCommon::DefinitionsLocationType::Enum>(location);
    bool attempted = false;
    switch (componentType) {
        case CorvaneDefinitionsUpdater::ComponentType::AntiMalware: {
            if (const auto engine = modules_->AntiMalwareEngine()) {
                if (reload) engine->ReloadEngine(definitions);
            } else {
                modules_->CreateAntiMalwareEngine(definitions);
            }
            if (!modules_->Scanner()) {
                modules_->CreateScanner();
                if (const auto scanner = modules_->Scanner()) {
                    scanner->StartVersionCheck();
                    RebindScannerScheduler();
                }
                ReattachScanner();
                attempted = true;
            }
            if (!modules_->ScannerScheduler()) {
                modules_->CreateScannerScheduler();
                ReattachScannerScheduler();
                attempted = true;
            }
            if (!modules_->RealTimeProtection() && (reload || IsRealTimeProtectionInstalled())) {
                modules_->CreateRealTimeProtection();
                SetRealTimeProtectionDependencies();
                UpdateWscRealTimeProtection();
                ReattachRealTimeProtection();
                attempted = true;
            }
            if (!modules_->EmailProtection() && (reload || IsEmailProtectionInstalled())) {
                modules_->CreateEmailProtection();
                ReattachEmailProtection();
                attempted = true;
            }
            if (const auto webProtection = modules_->WebProtection()) {
                if (!webProtection->AntiMalwareEngine()) {
                    if (const auto engine = modules_->AntiMalwareEngine()) webProtection->AntiMalwareEngine(engine);
                }
            }
            break;
        }
        case CorvaneDefinitionsUpdater::ComponentType::AntiSpam: {
            if (const auto antiSpam = modules_->AntiSpam()) {
                if (reload) antiSpam->ReloadDefinitions(definitions);
            } else {
                modules_->CreateAntiSpam(definitions);
            }
            if (!modules_->EmailProtection() && (reload || IsEmailProtectionInstalled())) {
                modules_->CreateEmailProtection();
                ReattachEmailProtection();
                attempted = true;
            }
            break;
        }
        case CorvaneDefinitionsUpdater::ComponentType::AntiPhishing: {
            if (const auto antiPhishing = modules_->AntiPhishing()) {
                if (reload) antiPhishing->ReloadEngine(definitions);
            } else {
                modules_->CreateAntiPhishing(definitions);
            }
            if (const auto webProtection = modules_->WebProtection()) {
                if (!webProtection->AntiPhishing()) {
                    if (const auto antiPhishing = modules_->AntiPhishing()) {
                        webProtection->AntiPhishing(antiPhishing);
                        SendWebProtectionInitialized();
                    }
                }
            }
            break;
        }
        case CorvaneDefinitionsUpdater::ComponentType::Avc: {
            if (const auto avcEngine = modules_->AvcEngine()) {
                if (reload) avcEngine->ReloadEngine(definitions);
            } else {
                modules_->CreateAvcEngine(definitions);
                ReattachAvcEngine();
            }
            break;
        }
        default:
            break;
    }
    if (attempted && (componentType == CorvaneDefinitionsUpdater::ComponentType::AntiMalware ||
                      componentType == CorvaneDefinitionsUpdater::ComponentType::AntiSpam))
        ReattachNotificationCenter();
}

void RpcManager::ReattachScanner() {
    Reattach<RpcScanner, IRpcScannerSignal>(rpcHandles_->scannerRpc->Impl(), !!modules_->Scanner());
}

// A scheduler made while there was no scanner holds none, and would start no scheduled scan for ever: it is made
// anew now that the scanner exists. The old one's worker has ended before the new one reads the same schedule.
void RpcManager::RebindScannerScheduler() {
    const auto old = modules_->ScannerScheduler();
    if (!old) return;
    CORVANE_KERNEL_LOG("RebindScannerScheduler", Logger::LevelInfo, L"binding the scan scheduler to the scanner");
    old->Stop();
    old->Join();
    modules_->CreateScannerScheduler();
    ReattachScannerScheduler();
}

void RpcManager::ReattachScannerScheduler() {
    Reattach<RpcScannerScheduler, IRpcScannerSchedulerSignal>(rpcHandles_->scannerSchedulerRpc->Impl(),
                                                              !!modules_->ScannerScheduler());
}

void RpcManager::ReattachRealTimeProtection() {
    Reattach<RpcRealTimeProtection, IRpcRealTimeProtectionSignal>(rpcHandles_->realTimeProtectionRpc->Impl(),
                                                                  !!modules_->RealTimeProtection());
}

void RpcManager::ReattachEmailProtection() {
    Reattach<RpcEmailProtection, IRpcEmailProtectionSignal>(rpcHandles_->emailProtectionRpc->Impl(),
                                                            !!modules_->EmailProtection());
}

void RpcManager::ReattachAvcEngine() {
    if (const auto object = rpcHandles_->avcEngineRpc->Impl()) {
        object->AttachSignals();
        object->EmitInitialized();
    }
}

void RpcManager::SendWebProtectionInitialized() {
    if (const auto object = rpcHandles_->webProtectionRpc->Impl()) object->SendInitialized();
}

// The center follows the modules a definitions update created: its module handlers, the out-of-date
// notification's scanner, then every program asks again.
void RpcManager::ReattachNotificationCenter() {
    const auto object = rpcHandles_->notificationCenterRpc->Impl();
    if (!object) return;
    if (const auto center = object->GetNotificationCenter()) {
        center->AttachSignals();
        center->ReInitNotifications();
    }
    object->EmitChanged();
}

}  // namespace CorvaneServiceKernel
