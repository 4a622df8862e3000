#pragma once

#include "CorvaneCommon/Detail/NoticeServerCallBackImpl.h"
#include "CorvaneCommon/Detail/ServerImplBase.h"
#include "CorvaneServiceKernel/IRpcNotice.h"

namespace CorvaneCommon {

struct NoticeServerImplTag {};

namespace Detail {

// The process's connection to `IRpcNotice`, with its callback object.
template <class Tag>
class NoticeServerImpl
    : public ServerImplBase<NoticeServerImpl<Tag>, CorvaneServiceKernel::RpcNoticeData, NoticeServerCallBack> {
    friend class SingletonHelper::RegistryItem<NoticeServerImpl<Tag>>;
    NoticeServerImpl() = default;
};

}  // namespace Detail

typedef Detail::NoticeServerImpl<NoticeServerImplTag> NoticeServer;

}  // namespace CorvaneCommon

// Compiled once, in NoticeServerImpl.cpp (see RPCClient.h).
extern template class CorvaneServiceKernel::RPCClient<CorvaneServiceKernel::RpcNoticeData,
                                                      CorvaneCommon::Detail::NoticeServerCallBack>;
