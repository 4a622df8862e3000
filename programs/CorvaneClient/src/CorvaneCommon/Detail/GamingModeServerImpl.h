#pragma once

#include "CorvaneCommon/Detail/GamingModeServerCallBackImpl.h"
#include "CorvaneCommon/Detail/ServerImplBase.h"
#include "CorvaneServiceKernel/IRpcGamingMode.h"

namespace CorvaneCommon {

struct GamingModeServerImplTag {};

namespace Detail {

// The process's connection to `IRpcGamingMode`, with its callback object.
template <class Tag>
class GamingModeServerImpl : public ServerImplBase<GamingModeServerImpl<Tag>, CorvaneServiceKernel::RpcGamingModeData,
                                                   GamingModeServerCallBack> {
    friend class SingletonHelper::RegistryItem<GamingModeServerImpl<Tag>>;
    GamingModeServerImpl() = default;
};

}  // namespace Detail

typedef Detail::GamingModeServerImpl<GamingModeServerImplTag> GamingModeServer;

}  // namespace CorvaneCommon

// Compiled once, in GamingModeServerImpl.cpp (see RPCClient.h).
extern template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcGamingModeData,
                                                      CorvaneCommon::Detail::GamingModeServerCallBack>;
