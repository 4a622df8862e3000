/*
 * Joins the scanner scheduler service's RPC data to its callback object through ServerImplBase,
 * which receives the derived class as its first argument; the behaviour is inherited, and only
 * construction is settled here.
 */
#pragma once

#include "CorvaneCommon/Detail/ScannerSchedulerServerCallBackImpl.h"
#include "CorvaneCommon/Detail/ServerImplBase.h"
#include "CorvaneServiceKernel/IRpcScannerScheduler.h"

namespace CorvaneCommon {

struct ScannerSchedulerServerImplTag {};

namespace Detail {

// The process's connection to `IRpcScannerScheduler`, with its callback object.
template <class Tag>
class ScannerSchedulerServerImpl
    : public ServerImplBase<ScannerSchedulerServerImpl<Tag>, CorvaneServiceKernel::RpcScannerSchedulerData,
                            ScannerSchedulerServerCallBack> {
    // Without this line the registry item could not reach the constructor, which is private
    // because a class's members are private by default.
    friend class SingletonHelper::RegistryItem<ScannerSchedulerServerImpl<Tag>>;
    ScannerSchedulerServerImpl() = default;
};

}  // namespace Detail

// The tag fills the template's only parameter, so callers use one fixed type and never spell the
// template out.
typedef Detail::ScannerSchedulerServerImpl<ScannerSchedulerServerImplTag> ScannerSchedulerServer;

}  // namespace CorvaneCommon

// Compiled once, in ScannerSchedulerServerImpl.cpp (see RPCClient.h).
extern template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcScannerSchedulerData,
                                                      CorvaneCommon::Detail::ScannerSchedulerServerCallBack>;
