#pragma once

#include "CorvaneCommon/Detail/ResetServerCallBackImpl.h"
#include "CorvaneCommon/Detail/ServerImplBase.h"
#include "CorvaneServiceKernel/IRpcReset.h"

namespace CorvaneCommon {

struct ResetServerImplTag {};

namespace Detail {

// The process's connection to `IRpcReset`, with its callback object.
template <class Tag>
class ResetServerImpl
    : public ServerImplBase<ResetServerImpl<Tag>, CorvaneServiceKernel::RpcResetData, ResetServerCallBack> {
    friend class SingletonHelper::RegistryItem<ResetServerImpl<Tag>>;
    ResetServerImpl() = default;
};

}  // namespace Detail

typedef Detail::ResetServerImpl<ResetServerImplTag> ResetServer;

}  // namespace CorvaneCommon

// Compiled once, in ResetServerImpl.cpp (see RPCClient.h).
extern template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcResetData,
                                                      CorvaneCommon::Detail::ResetServerCallBack>;
