#pragma once

#include "CorvaneCommon/Detail/PromoServerCallBackImpl.h"
#include "CorvaneCommon/Detail/ServerImplBase.h"
#include "CorvaneServiceKernel/IRpcPromo.h"

namespace CorvaneCommon {

struct PromoServerImplTag {};

namespace Detail {

// The process's connection to `IRpcPromo`, with its callback object.
template <class Tag>
class PromoServerImpl
    : public ServerImplBase<PromoServerImpl<Tag>, CorvaneServiceKernel::RpcPromoData, PromoServerCallBack> {
    friend class SingletonHelper::RegistryItem<PromoServerImpl<Tag>>;
    PromoServerImpl() = default;
};

}  // namespace Detail

typedef Detail::PromoServerImpl<PromoServerImplTag> PromoServer;

}  // namespace CorvaneCommon

// Compiled once, in PromoServerImpl.cpp (see RPCClient.h).
extern template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcPromoData,
                                                      CorvaneCommon::Detail::PromoServerCallBack>;
