#include "CorvaneCommon/Detail/NetworkProtectionServerImpl.h"

// The one instantiation of the connection's client, which every other file declares extern.
template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcNetworkProtectionData,
                                               CorvaneCommon::Detail::NetworkProtectionServerCallBack>;
