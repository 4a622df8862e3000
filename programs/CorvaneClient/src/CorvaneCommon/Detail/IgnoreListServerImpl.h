#pragma once

#include "CorvaneCommon/Detail/IgnoreListServerCallBackImpl.h"
#include "CorvaneCommon/Detail/ServerImplBase.h"
#include "CorvaneServiceKernel/IRpcIgnoreList.h"

namespace CorvaneCommon {

struct IgnoreListServerImplTag {};

namespace Detail {

// The process's connection to `IRpcIgnoreList`, with its callback object.
template <class Tag>
class IgnoreListServerImpl : public ServerImplBase<IgnoreListServerImpl<Tag>, CorvaneServiceKernel::RpcIgnoreListData,
                                                   IgnoreListServerCallBack> {
    friend class SingletonHelper::RegistryItem<IgnoreListServerImpl<Tag>>;
    IgnoreListServerImpl() = default;
};

}  // namespace Detail

typedef Detail::IgnoreListServerImpl<IgnoreListServerImplTag> IgnoreListServer;

}  // namespace CorvaneCommon

// Compiled once, in IgnoreListServerImpl.cpp (see RPCClient.h).
extern template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcIgnoreListData,
                                                      CorvaneCommon::Detail::IgnoreListServerCallBack>;
