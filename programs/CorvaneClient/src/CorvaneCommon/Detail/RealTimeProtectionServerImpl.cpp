#include "CorvaneCommon/Detail/RealTimeProtectionServerImpl.h"

// The one instantiation of the connection's client, which every other file declares extern.
template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcRealTimeProtectionData,
                                               CorvaneCommon::Detail::RealTimeProtectionServerCallBack>;
