/*
 * Joins the scanner history service's RPC data to its callback object by handing both, with the
 * class itself, to ServerImplBase; the class adds only restricted construction and inherits the
 * rest.
 */
#pragma once

#include "CorvaneCommon/Detail/ScannerHistoryServerCallBackImpl.h"
#include "CorvaneCommon/Detail/ServerImplBase.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"

namespace CorvaneCommon {

struct ScannerHistoryServerImplTag {};

namespace Detail {

// The process's connection to `IRpcScannerHistory`, with its callback object.
template <class Tag>
class ScannerHistoryServerImpl
    : public ServerImplBase<ScannerHistoryServerImpl<Tag>, CorvaneServiceKernel::RpcScannerHistoryData,
                            ScannerHistoryServerCallBack> {
    // The constructor below is private by the class's default access, so this friendship is what
    // lets the registry item create the object.
    friend class SingletonHelper::RegistryItem<ScannerHistoryServerImpl<Tag>>;
    ScannerHistoryServerImpl() = default;
};

}  // namespace Detail

// Naming the specialization here instantiates nothing yet, so the extern declaration below still
// comes before any use of the client.
typedef Detail::ScannerHistoryServerImpl<ScannerHistoryServerImplTag> ScannerHistoryServer;

}  // namespace CorvaneCommon

// Compiled once, in ScannerHistoryServerImpl.cpp (see RPCClient.h).
extern template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcScannerHistoryData,
                                                      CorvaneCommon::Detail::ScannerHistoryServerCallBack>;
