#include "CorvaneCommon/Detail/QuarantineServerImpl.h"

// The one instantiation of the connection's client, which every other file declares extern.
template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcQuarantineData,
                                               CorvaneCommon::Detail::QuarantineServerCallBack>;
