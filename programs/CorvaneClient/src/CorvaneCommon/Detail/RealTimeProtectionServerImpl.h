#pragma once

#include "CorvaneCommon/Detail/RealTimeProtectionServerCallBackImpl.h"
#include "CorvaneCommon/Detail/ServerImplBase.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtection.h"

namespace CorvaneCommon {

struct RealTimeProtectionServerImplTag {};

namespace Detail {

// The process's connection to `IRpcRealTimeProtection`, with its callback object.
template <class Tag>
class RealTimeProtectionServerImpl
    : public ServerImplBase<RealTimeProtectionServerImpl<Tag>, CorvaneServiceKernel::RpcRealTimeProtectionData,
                            RealTimeProtectionServerCallBack> {
    friend class SingletonHelper::RegistryItem<RealTimeProtectionServerImpl<Tag>>;
    RealTimeProtectionServerImpl() = default;
};

}  // namespace Detail

typedef Detail::RealTimeProtectionServerImpl<RealTimeProtectionServerImplTag> RealTimeProtectionServer;

}  // namespace CorvaneCommon

// Compiled once, in RealTimeProtectionServerImpl.cpp (see RPCClient.h).
extern template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcRealTimeProtectionData,
                                                      CorvaneCommon::Detail::RealTimeProtectionServerCallBack>;
