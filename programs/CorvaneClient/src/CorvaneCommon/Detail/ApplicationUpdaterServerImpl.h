#pragma once

#include "CorvaneCommon/Detail/ApplicationUpdaterServerCallBackImpl.h"
#include "CorvaneCommon/Detail/ServerImplBase.h"
#include "CorvaneServiceKernel/IRpcApplicationUpdater.h"

namespace CorvaneCommon {

struct ApplicationUpdaterServerImplTag {};

namespace Detail {

// The process's connection to `IRpcApplicationUpdater`, with its callback object.
template <class Tag>
class ApplicationUpdaterServerImpl
    : public ServerImplBase<ApplicationUpdaterServerImpl<Tag>, CorvaneServiceKernel::RpcApplicationUpdaterData,
                            ApplicationUpdaterServerCallBack> {
    friend class SingletonHelper::RegistryItem<ApplicationUpdaterServerImpl<Tag>>;
    ApplicationUpdaterServerImpl() = default;
};

}  // namespace Detail

typedef Detail::ApplicationUpdaterServerImpl<ApplicationUpdaterServerImplTag> ApplicationUpdaterServer;

}  // namespace CorvaneCommon

// Compiled once, in ApplicationUpdaterServerImpl.cpp (see RPCClient.h).
extern template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcApplicationUpdaterData,
                                                      CorvaneCommon::Detail::ApplicationUpdaterServerCallBack>;
