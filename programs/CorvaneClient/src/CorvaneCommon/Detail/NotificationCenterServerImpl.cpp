#include "CorvaneCommon/Detail/NotificationCenterServerImpl.h"

// The one instantiation of the connection's client, which every other file declares extern.
template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcNotificationCenterData,
                                               CorvaneCommon::Detail::NotificationCenterServerCallBack>;
