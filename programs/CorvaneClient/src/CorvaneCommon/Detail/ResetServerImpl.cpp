#include "CorvaneCommon/Detail/ResetServerImpl.h"

// The one instantiation of the connection's client, which every other file declares extern.
template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcResetData,
                                               CorvaneCommon::Detail::ResetServerCallBack>;
