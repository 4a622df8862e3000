#pragma once

#include "CorvaneCommon/Detail/RealTimeProtectionHistoryServerCallBackImpl.h"
#include "CorvaneCommon/Detail/ServerImplBase.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtectionHistory.h"

namespace CorvaneCommon {

struct RealTimeProtectionHistoryServerImplTag {};

namespace Detail {

// The process's connection to `IRpcRealTimeProtectionHistory`, with its callback object.
template <class Tag>
class RealTimeProtectionHistoryServerImpl
    : public ServerImplBase<RealTimeProtectionHistoryServerImpl<Tag>,
                            CorvaneServiceKernel::RpcRealTimeProtectionHistoryData,
                            RealTimeProtectionHistoryServerCallBack> {
    friend class SingletonHelper::RegistryItem<RealTimeProtectionHistoryServerImpl<Tag>>;
    RealTimeProtectionHistoryServerImpl() = default;
};

}  // namespace Detail

typedef Detail::RealTimeProtectionHistoryServerImpl<RealTimeProtectionHistoryServerImplTag>
    RealTimeProtectionHistoryServer;

}  // namespace CorvaneCommon

// Compiled once, in RealTimeProtectionHistoryServerImpl.cpp (see RPCClient.h).
extern template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcRealTimeProtectionHistoryData,
                                                      CorvaneCommon::Detail::RealTimeProtectionHistoryServerCallBack>;
