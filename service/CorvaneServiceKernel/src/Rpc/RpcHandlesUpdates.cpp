#include "Rpc/RpcHandles.h"

#include "Logger/Log.h"
#include "Rpc/RPCServer.h"
#include "Rpc/RpcDefinitionsUpdater.h"
#include "Rpc/RpcDefinitionsUpdaterScheduler.h"
#include "Rpc/RpcFeedback.h"
#include "Rpc/RpcNotice.h"
#include "Rpc/RpcNotificationCenter.h"
#include "Rpc/RpcPromo.h"

#include <boost/make_shared.hpp>

namespace CorvaneServiceKernel {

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

void RpcHandles::CreateNoticeRpc() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::RpcHandles::CreateNoticeRpc",
                         Logger::LevelInfo, L"CreateNoticeRpc");
    noticeRpc = boost::make_shared<RPCServer<RpcNoticeData, RpcNotice>>([this](RpcNotice& object) {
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

}  // namespace CorvaneServiceKernel
