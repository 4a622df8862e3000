#pragma once

#include "CorvaneCommon/Detail/AvcEngineServerCallBackImpl.h"
#include "CorvaneCommon/Detail/ServerImplBase.h"
#include "CorvaneServiceKernel/IRpcAvcEngine.h"

namespace CorvaneCommon {

struct AvcEngineServerImplTag {};

namespace Detail {

// The process's connection to `IRpcAvcEngine`, with its callback object.
template <class Tag>
class AvcEngineServerImpl
    : public ServerImplBase<AvcEngineServerImpl<Tag>, CorvaneServiceKernel::RpcAvcEngineData, AvcEngineServerCallBack> {
    friend class SingletonHelper::RegistryItem<AvcEngineServerImpl<Tag>>;
    AvcEngineServerImpl() = default;
};

}  // namespace Detail

typedef Detail::AvcEngineServerImpl<AvcEngineServerImplTag> AvcEngineServer;

}  // namespace CorvaneCommon

// Compiled once, in AvcEngineServerImpl.cpp (see RPCClient.h).
extern template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcAvcEngineData,
                                                      CorvaneCommon::Detail::AvcEngineServerCallBack>;
