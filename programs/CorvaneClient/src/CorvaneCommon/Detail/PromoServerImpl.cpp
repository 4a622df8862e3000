#include "CorvaneCommon/Detail/PromoServerImpl.h"

// The one instantiation of the connection's client, which every other file declares extern.
template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcPromoData,
                                               CorvaneCommon::Detail::PromoServerCallBack>;
