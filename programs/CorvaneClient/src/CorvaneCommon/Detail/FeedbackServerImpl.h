#pragma once

#include "CorvaneCommon/Detail/FeedbackServerCallBackImpl.h"
#include "CorvaneCommon/Detail/ServerImplBase.h"
#include "CorvaneServiceKernel/IRpcFeedback.h"

namespace CorvaneCommon {

struct FeedbackServerImplTag {};

namespace Detail {

// The process's connection to `IRpcFeedback`, with its callback object.
template <class Tag>
class FeedbackServerImpl
    : public ServerImplBase<FeedbackServerImpl<Tag>, CorvaneServiceKernel::RpcFeedbackData, FeedbackServerCallBack> {
    friend class SingletonHelper::RegistryItem<FeedbackServerImpl<Tag>>;
    FeedbackServerImpl() = default;
};

}  // namespace Detail

typedef Detail::FeedbackServerImpl<FeedbackServerImplTag> FeedbackServer;

}  // namespace CorvaneCommon

// Compiled once, in FeedbackServerImpl.cpp (see RPCClient.h).
extern template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcFeedbackData,
                                                      CorvaneCommon::Detail::FeedbackServerCallBack>;
