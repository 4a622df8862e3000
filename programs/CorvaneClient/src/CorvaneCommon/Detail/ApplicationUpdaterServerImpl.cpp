#include "CorvaneCommon/Detail/ApplicationUpdaterServerImpl.h"

// The one instantiation of the connection's client, which every other file declares extern.
template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcApplicationUpdaterData,
                                               CorvaneCommon::Detail::ApplicationUpdaterServerCallBack>;
