#include "CorvaneCommon/Detail/AvcEngineServerImpl.h"

// The one instantiation of the connection's client, which every other file declares extern.
template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcAvcEngineData,
                                               CorvaneCommon::Detail::AvcEngineServerCallBack>;
