#include "CorvaneCommon/Detail/DefinitionsUpdaterServerImpl.h"

// The one instantiation of the connection's client, which every other file declares extern.
template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcDefinitionsUpdaterData,
                                               CorvaneCommon::Detail::DefinitionsUpdaterServerCallBack>;
