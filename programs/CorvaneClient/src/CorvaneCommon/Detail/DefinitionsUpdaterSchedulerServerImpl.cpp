#include "CorvaneCommon/Detail/DefinitionsUpdaterSchedulerServerImpl.h"

// The one instantiation of the connection's client, which every other file declares extern.
template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcDefinitionsUpdaterSchedulerData,
                                               CorvaneCommon::Detail::DefinitionsUpdaterSchedulerServerCallBack>;
