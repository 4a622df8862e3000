#pragma once

#include "CorvaneCommon/Detail/ScannerServerCallBackImpl.h"
#include "CorvaneCommon/Detail/ServerImplBase.h"
#include "CorvaneServiceKernel/IRpcScanner.h"

namespace CorvaneCommon {

struct ScannerServerImplTag {};

namespace Detail {

// The process's connection to `IRpcScanner`, with its callback object.
template <class Tag>
class ScannerServerImpl
    : public ServerImplBase<ScannerServerImpl<Tag>, CorvaneServiceKernel::RpcScannerData, ScannerServerCallBack> {
    friend class SingletonHelper::RegistryItem<ScannerServerImpl<Tag>>;
    ScannerServerImpl() = default;
};

}  // namespace Detail

typedef Detail::ScannerServerImpl<ScannerServerImplTag> ScannerServer;

}  // namespace CorvaneCommon

// Compiled once, in ScannerServerImpl.cpp (see RPCClient.h).
extern template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcScannerData,
                                                      CorvaneCommon::Detail::ScannerServerCallBack>;
