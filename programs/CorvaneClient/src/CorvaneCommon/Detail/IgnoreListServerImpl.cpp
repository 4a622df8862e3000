#include "CorvaneCommon/Detail/IgnoreListServerImpl.h"

// The one instantiation of the connection's client, which every other file declares extern.
template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcIgnoreListData,
                                               CorvaneCommon::Detail::IgnoreListServerCallBack>;
