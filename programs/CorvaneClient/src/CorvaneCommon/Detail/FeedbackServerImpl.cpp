#include "CorvaneCommon/Detail/FeedbackServerImpl.h"

// The one instantiation of the connection's client, which every other file declares extern.
template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcFeedbackData,
                                               CorvaneCommon::Detail::FeedbackServerCallBack>;
