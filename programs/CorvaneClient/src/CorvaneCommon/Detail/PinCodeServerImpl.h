#pragma once

#include "CorvaneCommon/Detail/PinCodeServerCallBackImpl.h"
#include "CorvaneCommon/Detail/ServerImplBase.h"
#include "CorvaneServiceKernel/IRpcPinCode.h"

namespace CorvaneCommon {

struct PinCodeServerImplTag {};

namespace Detail {

// The process's connection to `IRpcPinCode`, with its callback object.
template <class Tag>
class PinCodeServerImpl
    : public ServerImplBase<PinCodeServerImpl<Tag>, CorvaneServiceKernel::RpcPinCodeData, PinCodeServerCallBack> {
    friend class SingletonHelper::RegistryItem<PinCodeServerImpl<Tag>>;
    PinCodeServerImpl() = default;
};

}  // namespace Detail

typedef Detail::PinCodeServerImpl<PinCodeServerImplTag> PinCodeServer;

}  // namespace CorvaneCommon

// Compiled once, in PinCodeServerImpl.cpp (see RPCClient.h).
extern template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcPinCodeData,
                                                      CorvaneCommon::Detail::PinCodeServerCallBack>;
