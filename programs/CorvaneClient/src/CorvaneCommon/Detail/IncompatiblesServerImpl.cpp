#include "CorvaneCommon/Detail/IncompatiblesServerImpl.h"

// The one instantiation of the connection's client, which every other file declares extern.
template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcIncompatiblesData,
                                               CorvaneCommon::Detail::IncompatiblesServerCallBack>;
