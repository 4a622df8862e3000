#pragma once

#include "CallbackQueue.h"
#include "Connection.h"
#include "Protocol.h"
#include "RCF/ClientStub.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace RCF {

// The state of a client stub. `callMutex` is held for a whole call (OutgoingCall), a ping, a connect and a
// hand-over of the connection; everything below it is touched only under it.
class ClientStub::Impl {
  public:
    Impl(std::string interfaceName, std::optional<UnixLocalEndpoint> endpoint, ClientTransportAutoPtr transport,
         std::string targetName);

    std::mutex callMutex;

    // Starts a request frame: kind, a new request id, the binding name and the method id.
    void BeginRequest(Detail::RequestKind kind, std::int32_t methodId);
    // Sends the frame begun with BeginRequest; for a two-way request returns the reply's payload (after status
    // and request id), valid until the next request. Throws RCF::Exception / RCF::RemoteException.
    std::string_view Exchange(bool twoWay);
    // Opens a connection when the stub has no live one.
    void ConnectLocked();
    // The make-callback-connection exchange; on success the connection is handed out.
    ClientTransportAutoPtr MakeCallbackConnectionLocked();

    std::string interfaceName;
    std::string bindingName;
    std::optional<UnixLocalEndpoint> endpoint;
    // A stub on an endpoint holds its connection here; a stub on a callback connection leaves it to `callbacks`,
    // which lends it out for a two-way call only.
    ClientTransportAutoPtr transport;
    std::shared_ptr<Detail::CallbackQueue> callbacks;
    unsigned connectTimeoutMs;
    unsigned remoteCallTimeoutMs;
    RemoteCallSemantics semantics;
    std::string frame;

  private:
    // Exchange on the stub's own connection (or the one lent by `callbacks`).
    std::string_view ExchangeOnTransport(bool twoWay, const Detail::Deadline& deadline);
    // Connects when there is no open connection; true when the connection is new.
    bool EnsureConnection();
    std::string_view ReceiveReply(const Detail::Deadline& deadline);
    [[noreturn]] void Fail(int errorId, const std::string& text, int subSystemError);
    std::string Describe() const;

    std::uint32_t requestId_ = 0;
    std::uint32_t lastRequestId_ = 0;
};

}  // namespace RCF
