#pragma once

#include "CorvaneCommon/Detail/DefinitionsUpdaterServerCallBackImpl.h"
#include "CorvaneCommon/Detail/ServerImplBase.h"
#include "CorvaneServiceKernel/IRpcDefinitionsUpdater.h"

namespace CorvaneCommon {

struct DefinitionsUpdaterServerImplTag {};

namespace Detail {

// The process's connection to `IRpcDefinitionsUpdater`, with its callback object.
template <class Tag>
class DefinitionsUpdaterServerImpl
    : public ServerImplBase<DefinitionsUpdaterServerImpl<Tag>, CorvaneServiceKernel::RpcDefinitionsUpdaterData,
                            DefinitionsUpdaterServerCallBack> {
    friend class SingletonHelper::RegistryItem<DefinitionsUpdaterServerImpl<Tag>>;
    DefinitionsUpdaterServerImpl() = default;
};

}  // namespace Detail

typedef Detail::DefinitionsUpdaterServerImpl<DefinitionsUpdaterServerImplTag> DefinitionsUpdaterServer;

}  // namespace CorvaneCommon

// Compiled once, in DefinitionsUpdaterServerImpl.cpp (see RPCClient.h).
extern template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcDefinitionsUpdaterData,
                                                      CorvaneCommon::Detail::DefinitionsUpdaterServerCallBack>;
