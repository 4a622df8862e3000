/*
 * Joins the web protection service's RPC data to its callback object through ServerImplBase,
 * leaving this class with nothing but the rule on who may construct it.
 */
#pragma once

#include "CorvaneCommon/Detail/ServerImplBase.h"
#include "CorvaneCommon/Detail/WebProtectionServerCallBackImpl.h"
#include "CorvaneServiceKernel/IRpcWebProtection.h"

namespace CorvaneCommon {

struct WebProtectionServerImplTag {};

namespace Detail {

// The process's connection to `IRpcWebProtection`, with its callback object.
template <class Tag>
class WebProtectionServerImpl
    : public ServerImplBase<WebProtectionServerImpl<Tag>, CorvaneServiceKernel::RpcWebProtectionData,
                            WebProtectionServerCallBack> {
    // Grants the registry item the private constructor below; other outside code that tries to
    // create or default-construct a second connection does not compile.
    friend class SingletonHelper::RegistryItem<WebProtectionServerImpl<Tag>>;
    WebProtectionServerImpl() = default;
};

}  // namespace Detail

// Client code names this typedef; the template behind it is instantiated only where the type is
// really used.
typedef Detail::WebProtectionServerImpl<WebProtectionServerImplTag> WebProtectionServer;

}  // namespace CorvaneCommon

// Compiled once, in WebProtectionServerImpl.cpp (see RPCClient.h).
extern template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcWebProtectionData,
                                                      CorvaneCommon::Detail::WebProtectionServerCallBack>;
