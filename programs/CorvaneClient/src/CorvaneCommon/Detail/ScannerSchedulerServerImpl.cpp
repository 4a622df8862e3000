#include "CorvaneCommon/Detail/ScannerSchedulerServerImpl.h"

// The one instantiation of the connection's client, which every other file declares extern.
template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcScannerSchedulerData,
                                               CorvaneCommon::Detail::ScannerSchedulerServerCallBack>;
