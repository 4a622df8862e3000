#pragma once

#include "CorvaneCommon/Detail/HalvenetServerCallBackImpl.h"
#include "CorvaneCommon/Detail/ServerImplBase.h"
#include "CorvaneServiceKernel/IRpcHalvenet.h"

namespace CorvaneCommon {

struct HalvenetServerImplTag {};

namespace Detail {

// The process's connection to `IRpcHalvenet`, with its callback object.
template <class Tag>
class HalvenetServerImpl
    : public ServerImplBase<HalvenetServerImpl<Tag>, CorvaneServiceKernel::RpcHalvenetData, HalvenetServerCallBack> {
    friend class SingletonHelper::RegistryItem<HalvenetServerImpl<Tag>>;
    HalvenetServerImpl() = default;
};

}  // namespace Detail

typedef Detail::HalvenetServerImpl<HalvenetServerImplTag> HalvenetServer;

}  // namespace CorvaneCommon

// Compiled once, in HalvenetServerImpl.cpp (see RPCClient.h).
extern template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcHalvenetData,
                                                      CorvaneCommon::Detail::HalvenetServerCallBack>;
