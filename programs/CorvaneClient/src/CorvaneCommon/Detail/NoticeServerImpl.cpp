#include "CorvaneCommon/Detail/NoticeServerImpl.h"

// The one instantiation of the connection's client, which every other file declares extern.
template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcNoticeData,
                                               CorvaneCommon::Detail::NoticeServerCallBack>;
