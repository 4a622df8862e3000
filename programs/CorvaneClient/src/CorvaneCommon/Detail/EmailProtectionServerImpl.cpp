#include "CorvaneCommon/Detail/EmailProtectionServerImpl.h"

// The one instantiation of the connection's client, which every other file declares extern.
template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcEmailProtectionData,
                                               CorvaneCommon::Detail::EmailProtectionServerCallBack>;
