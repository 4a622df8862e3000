#include "CorvaneCommon/Detail/PinCodeServerImpl.h"

// The one instantiation of the connection's client, which every other file declares extern.
template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcPinCodeData,
                                               CorvaneCommon::Detail::PinCodeServerCallBack>;
