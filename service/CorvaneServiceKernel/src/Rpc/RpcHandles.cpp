#include "Rpc/RpcHandles.h"

#include "Logger/Log.h"
#include "Rpc/RPCServer.h"
#include "Rpc/RpcApplication.h"
#include "Rpc/RpcApplicationUpdater.h"
#include "Rpc/RpcAvcEngine.h"
#include "Rpc/RpcDefinitionsUpdater.h"
#include "Rpc/RpcDefinitionsUpdaterScheduler.h"
#include "Rpc/RpcEmailProtection.h"
#include "Rpc/RpcFeedback.h"
#include "Rpc/RpcGamingMode.h"
#include "Rpc/RpcHalvenet.h"
#include "Rpc/RpcIgnoreList.h"
#include "Rpc/RpcIncompatibles.h"
#include "Rpc/RpcNetworkProtection.h"
#include "Rpc/RpcNotice.h"
#include "Rpc/RpcNotificationCenter.h"
#include "Rpc/RpcPinCode.h"
#include "Rpc/RpcPromo.h"
#include "Rpc/RpcQuarantine.h"
#include "Rpc/RpcRealTimeProtection.h"
#include "Rpc/RpcRealTimeProtectionHistory.h"
#include "Rpc/RpcReset.h"
#include "Rpc/RpcScanner.h"
#include "Rpc/RpcScannerHistory.h"
#include "Rpc/RpcScannerScheduler.h"
#include "Rpc/RpcTime.h"
#include "Rpc/RpcWebProtection.h"

#include <boost/make_shared.hpp>

#include <utility>

namespace CorvaneServiceKernel {

RpcHandles::RpcHandles(boost::shared_ptr<Modules> modules) : modules(std::move(modules)) {
    CreatePinCodeRpc();
    CreateApplicationUpdaterRpc();
    CreateGamingModeRpc();
    CreateResetRpc();
    CreateTimeRpc();
    CreateDefinittionsUpdaterRpc();
    CreateDefinittionsUpdaterSchedulerRpc();
    CreateIgnoreListRpc();
    CreateQuarantineRpc();
    CreateScannerHistoryRpc();
    CreateScannerRpc();
    CreateScannerSchedulerRpc();
    CreateRealTimeProtectionHistoryRpc();
    CreateRealTimeProtectionRpc();
    CreateIncompatiblesRpc();
    CreateEmailProtectionRpc();
    CreateWebProtectionRpc();
    CreateNetworkProtectionRpc();
    CreatePromoRpc();
    CreateFeedbackRpc();
    CreateHalvenetRpc();
    CreateNotificationCenterRpc();
    CreateNoticeRpc();
    CreateAvcEngineRpc();
    CreateApplicationRpc();
}

RpcHandles::~RpcHandles() {
    // The application interface goes first, while every other interface still serves; the programs then see the
    // others go one after the other, the PIN code interface last.
    applicationRpc.reset();
    applicationUpdaterRpc.reset();
    gamingModeRpc.reset();
    resetRpc.reset();
    timeRpc.reset();
    definitionsUpdaterRpc.reset();
    definitionsUpdaterSchedulerRpc.reset();
    ignoreListRpc.reset();
    quarantineRpc.reset();
    scannerHistoryRpc.reset();
    scannerRpc.reset();
    scannerSchedulerRpc.reset();
    realTimeProtectionRpc.reset();
    incompatiblesRpc.reset();
    emailProtectionRpc.reset();
    webProtectionRpc.reset();
    networkProtectionRpc.reset();
    promoRpc.reset();
    feedbackRpc.reset();
    halvenetRpc.reset();
    notificationCenterRpc.reset();
    noticeRpc.reset();
    avcEngineRpc.reset();
    realTimeProtectionHistoryRpc.reset();
    pinCodeRpc.reset();
    modules.reset();
}

void RpcHandles::CreatePinCodeRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::RpcHandles::CreatePinCodeRpc",
                         Logger::LevelInfo, L"CreatePinCodeRpc");
    pinCodeRpc = boost::make_shared<RPCServer<RpcPinCodeData, RpcPinCode>>([this](RpcPinCode& object) {
        object.modules = modules;
        object.AttachSignals();
    });
}

void RpcHandles::CreateApplicationUpdaterRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::RpcHandles::CreateApplicationUpdaterRpc",
                         Logger::LevelInfo, L"CreateApplicationUpdaterRpc");
    applicationUpdaterRpc = boost::make_shared<RPCServer<RpcApplicationUpdaterData, RpcApplicationUpdater>>(
        [this](RpcApplicationUpdater& object) {
            object.modules = modules;
            object.AttachSignals();
        });
}

void RpcHandles::CreateGamingModeRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::RpcHandles::CreateGamingModeRpc",
                         Logger::LevelInfo, L"CreateGamingModeRpc");
    gamingModeRpc = boost::make_shared<RPCServer<RpcGamingModeData, RpcGamingMode>>([this](RpcGamingMode& object) {
        object.modules = modules;
        object.AttachSignals();
    });
}

void RpcHandles::CreateResetRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::RpcHandles::CreateResetRpc", Logger::LevelInfo,
                         L"CreateResetRpc");
    resetRpc = boost::make_shared<RPCServer<RpcResetData, RpcReset>>([this](RpcReset& object) {
        object.modules = modules;
        object.AttachSignals();
    });
}

void RpcHandles::CreateTimeRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::RpcHandles::CreateTimeRpc", Logger::LevelInfo,
                         L"CreateTimeRpc");
    timeRpc = boost::make_shared<RPCServer<RpcTimeData, RpcTime>>([this](RpcTime& object) {
        object.modules = modules;
        object.AttachSignals();
    });
}

void RpcHandles::CreateDefinittionsUpdaterRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::RpcHandles::CreateDefinittionsUpdaterRpc",
                         Logger::LevelInfo, L"CreateDefinittionsUpdaterRpc");
    definitionsUpdaterRpc = boost::make_shared<RPCServer<RpcDefinitionsUpdaterData, RpcDefinitionsUpdater>>(
        [this](RpcDefinitionsUpdater& object) {
            object.modules = modules;
            object.AttachSignals();
        });
}

void RpcHandles::CreateDefinittionsUpdaterSchedulerRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel",
                         "CorvaneServiceKernel::RpcHandles::CreateDefinittionsUpdaterSchedulerRpc", Logger::LevelInfo,
                         L"CreateDefinittionsUpdaterSchedulerRpc");
    definitionsUpdaterSchedulerRpc =
        boost::make_shared<RPCServer<RpcDefinitionsUpdaterSchedulerData, RpcDefinitionsUpdaterScheduler>>(
            [this](RpcDefinitionsUpdaterScheduler& object) {
                object.modules = modules;
                object.AttachSignals();
            });
}

void RpcHandles::CreateIgnoreListRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::RpcHandles::CreateIgnoreListRpc",
                         Logger::LevelInfo, L"CreateIgnoreListRpc");
    ignoreListRpc = boost::make_shared<RPCServer<RpcIgnoreListData, RpcIgnoreList>>([this](RpcIgnoreList& object) {
        object.modules = modules;
        object.AttachSignals();
    });
}

void RpcHandles::CreateQuarantineRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::RpcHandles::CreateQuarantineRpc",
                         Logger::LevelInfo, L"CreateQuarantineRpc");
    quarantineRpc = boost::make_shared<RPCServer<RpcQuarantineData, RpcQuarantine>>([this](RpcQuarantine& object) {
        object.modules = modules;
        object.AttachSignals();
    });
}

void RpcHandles::CreateScannerHistoryRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::RpcHandles::CreateScannerHistoryRpc",
                         Logger::LevelInfo, L"CreateScannerHistoryRpc");
    scannerHistoryRpc =
        boost::make_shared<RPCServer<RpcScannerHistoryData, RpcScannerHistory>>([this](RpcScannerHistory& object) {
            object.modules = modules;
            object.AttachSignals();
        });
}

void RpcHandles::CreateScannerRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::RpcHandles::CreateScannerRpc",
                         Logger::LevelInfo, L"CreateScannerRpc");
    scannerRpc = boost::make_shared<RPCServer<RpcScannerData, RpcScanner>>(
        [this](RpcScanner& object) { object.SetModules(modules); });
}

void RpcHandles::CreateScannerSchedulerRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::RpcHandles::CreateScannerSchedulerRpc",
                         Logger::LevelInfo, L"CreateScannerSchedulerRpc");
    scannerSchedulerRpc = boost::make_shared<RPCServer<RpcScannerSchedulerData, RpcScannerScheduler>>(
        [this](RpcScannerScheduler& object) { object.SetModules(modules); });
}

void RpcHandles::CreateRealTimeProtectionHistoryRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel",
                         "CorvaneServiceKernel::RpcHandles::CreateRealTimeProtectionHistoryRpc", Logger::LevelInfo,
                         L"CreateRealTimeProtectionHistoryRpc");
    realTimeProtectionHistoryRpc =
        boost::make_shared<RPCServer<RpcRealTimeProtectionHistoryData, RpcRealTimeProtectionHistory>>(
            [this](RpcRealTimeProtectionHistory& object) {
                object.modules = modules;
                object.AttachSignals();
            });
}

void RpcHandles::CreateRealTimeProtectionRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::RpcHandles::CreateRealTimeProtectionRpc",
                         Logger::LevelInfo, L"CreateRealTimeProtectionRpc");
    realTimeProtectionRpc = boost::make_shared<RPCServer<RpcRealTimeProtectionData, RpcRealTimeProtection>>(
        [this](RpcRealTimeProtection& object) { object.SetModules(modules); });
}

void RpcHandles::CreateIncompatiblesRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::RpcHandles::CreateIncompatiblesRpc",
                         Logger::LevelInfo, L"CreateIncompatiblesRpc");
    incompatiblesRpc = boost::make_shared<RPCServer<RpcIncompatiblesData, RpcIncompatibles>>(
        [this](RpcIncompatibles& object) { object.modules = modules; });
}

void RpcHandles::CreateEmailProtectionRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::RpcHandles::CreateEmailProtectionRpc",
                         Logger::LevelInfo, L"CreateEmailProtectionRpc");
    emailProtectionRpc = boost::make_shared<RPCServer<RpcEmailProtectionData, RpcEmailProtection>>(
        [this](RpcEmailProtection& object) { object.SetModules(modules); });
}

void RpcHandles::CreateWebProtectionRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::RpcHandles::CreateWebProtectionRpc",
                         Logger::LevelInfo, L"CreateWebProtectionRpc");
    webProtectionRpc = boost::make_shared<RPCServer<RpcWebProtectionData, RpcWebProtection>>(
        [this](RpcWebProtection& object) { object.SetModules(modules); });
}

void RpcHandles::CreateNetworkProtectionRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::RpcHandles::CreateNetworkProtectionRpc",
                         Logger::LevelInfo, L"CreateNetworkProtectionRpc");
    networkProtectionRpc = boost::make_shared<RPCServer<RpcNetworkProtectionData, RpcNetworkProtection>>(
        [this](RpcNetworkProtection& object) {
            object.modules = modules;
            object.AttachSignals();
        });
}

void RpcHandles::CreatePromoRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::RpcHandles::CreatePromoRpc", Logger::LevelInfo,
                         L"CreatePromoRpc");
    promoRpc = boost::make_shared<RPCServer<RpcPromoData, RpcPromo>>([this](RpcPromo& object) {
        object.modules = modules;
        object.AttachSignals();
    });
}

void RpcHandles::CreateFeedbackRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::RpcHandles::CreateFeedbackRpc",
                         Logger::LevelInfo, L"CreateFeedbackRpc");
    feedbackRpc = boost::make_shared<RPCServer<RpcFeedbackData, RpcFeedback>>([this](RpcFeedback& object) {
        object.modules = modules;
        object.AttachSignals();
    });
}

void RpcHandles::CreateHalvenetRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::RpcHandles::CreateHalvenetRpc",
                         Logger::LevelInfo, L"CreateHalvenetRpc");
    halvenetRpc = boost::make_shared<RPCServer<RpcHalvenetData, RpcHalvenet>>([this](RpcHalvenet& object) {
        object.modules = modules;
        object.AttachSignals();
    });
}

void RpcHandles::CreateNotificationCenterRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::RpcHandles::CreateNotificationCenterRpc",
                         Logger::LevelInfo, L"CreateNotificationCenterRpc");
    notificationCenterRpc = boost::make_shared<RPCServer<RpcNotificationCenterData, RpcNotificationCenter>>(
        [this](RpcNotificationCenter& object) { object.AttachSignals(modules); });
}

void RpcHandles::CreateNoticeRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::RpcHandles::CreateNoticeRpc",
                         Logger::LevelInfo, L"CreateNoticeRpc");
    noticeRpc = boost::make_shared<RPCServer<RpcNoticeData, RpcNotice>>([this](RpcNotice& object) {
        object.modules = modules;
        object.AttachSignals();
    });
}

void RpcHandles::CreateAvcEngineRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::RpcHandles::CreateAvcEngineRpc",
                         Logger::LevelInfo, L"CreateAvcEngineRpc");
    avcEngineRpc = boost::make_shared<RPCServer<RpcAvcEngineData, RpcAvcEngine>>([this](RpcAvcEngine& object) {
        object.modules = modules;
        object.AttachSignals();
    });
}

void RpcHandles::CreateApplicationRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::RpcHandles::CreateApplicationRpc",
                         Logger::LevelInfo, L"CreateApplicationRpc");
    applicationRpc = boost::make_shared<RPCServer<RpcApplicationData, RpcApplication>>(
        [this](RpcApplication& object) { object.modules = modules; });
}

}  // namespace CorvaneServiceKernel
