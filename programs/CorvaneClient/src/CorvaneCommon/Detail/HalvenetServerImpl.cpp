#include "CorvaneCommon/Detail/HalvenetServerImpl.h"

// The one instantiation of the connection's client, which every other file declares extern.
template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcHalvenetData,
                                               CorvaneCommon::Detail::HalvenetServerCallBack>;
