#pragma once

#include "CorvaneCommon/Detail/QuarantineServerCallBackImpl.h"
#include "CorvaneCommon/Detail/ServerImplBase.h"
#include "CorvaneServiceKernel/IRpcQuarantine.h"

namespace CorvaneCommon {

struct QuarantineServerImplTag {};

namespace Detail {

// The process's connection to `IRpcQuarantine`, with its callback object.
template <class Tag>
class QuarantineServerImpl : public ServerImplBase<QuarantineServerImpl<Tag>, CorvaneServiceKernel::RpcQuarantineData,
                                                   QuarantineServerCallBack> {
    friend class SingletonHelper::RegistryItem<QuarantineServerImpl<Tag>>;
    QuarantineServerImpl() = default;
};

}  // namespace Detail

typedef Detail::QuarantineServerImpl<QuarantineServerImplTag> QuarantineServer;

}  // namespace CorvaneCommon

// Compiled once, in QuarantineServerImpl.cpp (see RPCClient.h).
extern template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcQuarantineData,
                                                      CorvaneCommon::Detail::QuarantineServerCallBack>;
