#include "CorvaneCommon/Detail/GamingModeServerImpl.h"

// The one instantiation of the connection's client, which every other file declares extern.
template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcGamingModeData,
                                               CorvaneCommon::Detail::GamingModeServerCallBack>;
