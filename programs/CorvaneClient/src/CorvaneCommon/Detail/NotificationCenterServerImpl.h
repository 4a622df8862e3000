#pragma once

#include "CorvaneCommon/Detail/NotificationCenterServerCallBackImpl.h"
#include "CorvaneCommon/Detail/ServerImplBase.h"
#include "CorvaneServiceKernel/IRpcNotificationCenter.h"

namespace CorvaneCommon {

struct NotificationCenterServerImplTag {};

namespace Detail {

// The process's connection to `IRpcNotificationCenter`, with its callback object.
template <class Tag>
class NotificationCenterServerImpl
    : public ServerImplBase<NotificationCenterServerImpl<Tag>, CorvaneServiceKernel::RpcNotificationCenterData,
                            NotificationCenterServerCallBack> {
    friend class SingletonHelper::RegistryItem<NotificationCenterServerImpl<Tag>>;
    NotificationCenterServerImpl() = default;
};

}  // namespace Detail

typedef Detail::NotificationCenterServerImpl<NotificationCenterServerImplTag> NotificationCenterServer;

}  // namespace CorvaneCommon

// Compiled once, in NotificationCenterServerImpl.cpp (see RPCClient.h).
extern template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcNotificationCenterData,
                                                      CorvaneCommon::Detail::NotificationCenterServerCallBack>;
