#pragma once

#include "CorvaneCommon/Detail/IncompatiblesServerCallBackImpl.h"
#include "CorvaneCommon/Detail/ServerImplBase.h"
#include "CorvaneServiceKernel/IRpcIncompatibles.h"

namespace CorvaneCommon {

struct IncompatiblesServerImplTag {};

namespace Detail {

// The process's connection to `IRpcIncompatibles`, with its callback object.
template <class Tag>
class IncompatiblesServerImpl
    : public ServerImplBase<IncompatiblesServerImpl<Tag>, CorvaneServiceKernel::RpcIncompatiblesData,
                            IncompatiblesServerCallBack> {
    friend class SingletonHelper::RegistryItem<IncompatiblesServerImpl<Tag>>;
    IncompatiblesServerImpl() = default;
};

}  // namespace Detail

typedef Detail::IncompatiblesServerImpl<IncompatiblesServerImplTag> IncompatiblesServer;

}  // namespace CorvaneCommon

// Compiled once, in IncompatiblesServerImpl.cpp (see RPCClient.h).
extern template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcIncompatiblesData,
                                                      CorvaneCommon::Detail::IncompatiblesServerCallBack>;
