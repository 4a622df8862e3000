#include "CorvaneCommon/Detail/ScannerServerImpl.h"

// The one instantiation of the connection's client, which every other file declares extern.
template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcScannerData,
                                               CorvaneCommon::Detail::ScannerServerCallBack>;
