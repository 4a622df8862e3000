#include "CorvaneCommon/Detail/RealTimeProtectionHistoryServerImpl.h"

// The one instantiation of the connection's client, which every other file declares extern.
template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcRealTimeProtectionHistoryData,
                                               CorvaneCommon::Detail::RealTimeProtectionHistoryServerCallBack>;
