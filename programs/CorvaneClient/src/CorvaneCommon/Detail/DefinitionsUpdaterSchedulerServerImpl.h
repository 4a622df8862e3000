#pragma once

#include "CorvaneCommon/Detail/DefinitionsUpdaterSchedulerServerCallBackImpl.h"
#include "CorvaneCommon/Detail/ServerImplBase.h"
#include "CorvaneServiceKernel/IRpcDefinitionsUpdaterScheduler.h"

namespace CorvaneCommon {

struct DefinitionsUpdaterSchedulerServerImplTag {};

namespace Detail {

// The process's connection to `IRpcDefinitionsUpdaterScheduler`, with its callback object.
template <class Tag>
class DefinitionsUpdaterSchedulerServerImpl
    : public ServerImplBase<DefinitionsUpdaterSchedulerServerImpl<Tag>,
                            CorvaneServiceKernel::RpcDefinitionsUpdaterSchedulerData,
                            DefinitionsUpdaterSchedulerServerCallBack> {
    friend class SingletonHelper::RegistryItem<DefinitionsUpdaterSchedulerServerImpl<Tag>>;
    DefinitionsUpdaterSchedulerServerImpl() = default;
};

}  // namespace Detail

typedef Detail::DefinitionsUpdaterSchedulerServerImpl<DefinitionsUpdaterSchedulerServerImplTag>
    DefinitionsUpdaterSchedulerServer;

}  // namespace CorvaneCommon

// Compiled once, in DefinitionsUpdaterSchedulerServerImpl.cpp (see RPCClient.h).
extern template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcDefinitionsUpdaterSchedulerData,
                                                      CorvaneCommon::Detail::DefinitionsUpdaterSchedulerServerCallBack>;
