#include "Rpc/RpcHandles.h"

#include "Logger/Log.h"
#include "Rpc/RPCServer.h"
#include "Rpc/RpcAvcEngine.h"
#include "Rpc/RpcIgnoreList.h"
#include "Rpc/RpcQuarantine.h"
#include "Rpc/RpcScanner.h"
#include "Rpc/RpcScannerHistory.h"
#include "Rpc/RpcScannerScheduler.h"

#include <boost/make_shared.hpp>

namespace CorvaneServiceKernel {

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

void RpcHandles::CreateAvcEngineRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::RpcHandles::CreateAvcEngineRpc",
                         Logger::LevelInfo, L"CreateAvcEngineRpc");
    avcEngineRpc = boost::make_shared<RPCServer<RpcAvcEngineData, RpcAvcEngine>>([this](RpcAvcEngine& object) {
        object.modules = modules;
        object.AttachSignals();
    });
}

}  // namespace CorvaneServiceKernel
