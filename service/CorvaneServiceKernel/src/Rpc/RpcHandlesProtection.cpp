/*
 * Builds the servers of the protection interfaces, each stored in its own member of the set. Every
 * method logs its call, then makes a server with a callback that gives the new server object the
 * module set. Some callbacks assign the set and attach signals themselves, others leave both to
 * SetModules, and one only assigns the set.
 */
#include "Rpc/RpcHandles.h"

#include "Logger/Log.h"
#include "Rpc/RPCServer.h"
#include "Rpc/RpcEmailProtection.h"
#include "Rpc/RpcHalvenet.h"
#include "Rpc/RpcIncompatibles.h"
#include "Rpc/RpcNetworkProtection.h"
#include "Rpc/RpcRealTimeProtection.h"
#include "Rpc/RpcRealTimeProtectionHistory.h"
#include "Rpc/RpcWebProtection.h"

#include <boost/make_shared.hpp>

namespace CorvaneServiceKernel {

void RpcHandles::CreateRealTimeProtectionHistoryRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel",
                         "CorvaneServiceKernel::RpcHandles::CreateRealTimeProtectionHistoryRpc", Logger::LevelInfo,
                         L"CreateRealTimeProtectionHistoryRpc");
    // The callback captures this and reads the modules member when it runs, so the set has to be
    // stored before any server is made. If making the server throws, the assignment never happens
    // and the member keeps its earlier value.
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
    // Only the module set is handed over here; this callback connects no signals.
    incompatiblesRpc = boost::make_shared<RPCServer<RpcIncompatiblesData, RpcIncompatibles>>(
        [this](RpcIncompatibles& object) { object.modules = modules; });
}

void RpcHandles::CreateEmailProtectionRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::RpcHandles::CreateEmailProtectionRpc",
                         Logger::LevelInfo, L"CreateEmailProtectionRpc");
    // SetModules takes the set, connects the signals and tells connected programs whether the
    // module is there, so no separate AttachSignals call is needed.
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

void RpcHandles::CreateHalvenetRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::RpcHandles::CreateHalvenetRpc",
                         Logger::LevelInfo, L"CreateHalvenetRpc");
    halvenetRpc = boost::make_shared<RPCServer<RpcHalvenetData, RpcHalvenet>>([this](RpcHalvenet& object) {
        // The set must be assigned first: AttachSignals looks the director up through
        // object.modules, and with that still empty it would return without connecting, so switch
        // changes would not reach the programs.
        object.modules = modules;
        object.AttachSignals();
    });
}

}  // namespace CorvaneServiceKernel
