#include "Rpc/RpcHandles.h"

#include "Logger/Log.h"
#include "Rpc/RPCServer.h"
#include "Rpc/RpcApplication.h"
#include "Rpc/RpcApplicationUpdater.h"
#include "Rpc/RpcGamingMode.h"
#include "Rpc/RpcPinCode.h"
#include "Rpc/RpcReset.h"
#include "Rpc/RpcTime.h"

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

void RpcHandles::CreateApplicationRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::RpcHandles::CreateApplicationRpc",
                         Logger::LevelInfo, L"CreateApplicationRpc");
    applicationRpc = boost::make_shared<RPCServer<RpcApplicationData, RpcApplication>>(
        [this](RpcApplication& object) { object.modules = modules; });
}

}  // namespace CorvaneServiceKernel
