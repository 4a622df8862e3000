#include "CorvaneCommon/Detail/ScannerHistoryServerImpl.h"

// The one instantiation of the connection's client, which every other file declares extern.
template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcScannerHistoryData,
                                               CorvaneCommon::Detail::ScannerHistoryServerCallBack>;
