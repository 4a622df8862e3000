#include "CorvaneCommon/Detail/WebProtectionServerImpl.h"

// The one instantiation of the connection's client, which every other file declares extern.
template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcWebProtectionData,
                                               CorvaneCommon::Detail::WebProtectionServerCallBack>;
