#pragma once

#include "CorvaneCommon/Detail/NetworkProtectionServerCallBackImpl.h"
#include "CorvaneCommon/Detail/ServerImplBase.h"
#include "CorvaneServiceKernel/IRpcNetworkProtection.h"

namespace CorvaneCommon {

struct NetworkProtectionServerImplTag {};

namespace Detail {

// The process's connection to `IRpcNetworkProtection`, with its callback object.
template <class Tag>
class NetworkProtectionServerImpl
    : public ServerImplBase<NetworkProtectionServerImpl<Tag>, CorvaneServiceKernel::RpcNetworkProtectionData,
                            NetworkProtectionServerCallBack> {
    friend class SingletonHelper::RegistryItem<NetworkProtectionServerImpl<Tag>>;
    NetworkProtectionServerImpl() = default;
};

}  // namespace Detail

typedef Detail::NetworkProtectionServerImpl<NetworkProtectionServerImplTag> NetworkProtectionServer;

}  // namespace CorvaneCommon

// Compiled once, in NetworkProtectionServerImpl.cpp (see RPCClient.h).
extern template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcNetworkProtectionData,
                                                      CorvaneCommon::Detail::NetworkProtectionServerCallBack>;
