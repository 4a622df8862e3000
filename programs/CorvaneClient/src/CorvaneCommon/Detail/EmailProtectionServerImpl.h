#pragma once

#include "CorvaneCommon/Detail/EmailProtectionServerCallBackImpl.h"
#include "CorvaneCommon/Detail/ServerImplBase.h"
#include "CorvaneServiceKernel/IRpcEmailProtection.h"

namespace CorvaneCommon {

struct EmailProtectionServerImplTag {};

namespace Detail {

// The process's connection to `IRpcEmailProtection`, with its callback object.
template <class Tag>
class EmailProtectionServerImpl
    : public ServerImplBase<EmailProtectionServerImpl<Tag>, CorvaneServiceKernel::RpcEmailProtectionData,
                            EmailProtectionServerCallBack> {
    friend class SingletonHelper::RegistryItem<EmailProtectionServerImpl<Tag>>;
    EmailProtectionServerImpl() = default;
};

}  // namespace Detail

typedef Detail::EmailProtectionServerImpl<EmailProtectionServerImplTag> EmailProtectionServer;

}  // namespace CorvaneCommon

// Compiled once, in EmailProtectionServerImpl.cpp (see RPCClient.h).
extern template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcEmailProtectionData,
                                                      CorvaneCommon::Detail::EmailProtectionServerCallBack>;
