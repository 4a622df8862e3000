#pragma once

#include "CorvaneCommon/Visibility.h"
#include "RCF/ClientTransport.h"
#include "RCF/Endpoint.h"
#include "SF/Archive.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace RCF {

// Whether a call waits for its reply. A one-way call returns as soon as its request is written; the server
// runs it in order with the connection's other requests and sends nothing back.
enum class RemoteCallSemantics { Oneway, Twoway };
constexpr RemoteCallSemantics Oneway = RemoteCallSemantics::Oneway;
constexpr RemoteCallSemantics Twoway = RemoteCallSemantics::Twoway;

// The options of one call: `client.Method(RCF::Oneway, arguments...)`. Without options a call takes the
// semantics of its stub.
class CallOptions {
  public:
    CallOptions() = default;
    CallOptions(RemoteCallSemantics semantics) : specified_(true), semantics_(semantics) {}

    RemoteCallSemantics Apply(RemoteCallSemantics stubSemantics) const {
        return specified_ ? semantics_ : stubSemantics;
    }

  private:
    bool specified_ = false;
    RemoteCallSemantics semantics_ = RemoteCallSemantics::Twoway;
};

// Process-wide default time-outs in milliseconds, taken by each stub when it is made; 0 waits without limit.
// Connect: 2 s. Call and ping: 10 s. Callback send: 2 s; it bounds how long a program on a callback connection may
// read nothing of a waiting callback before it is dropped, and every two-way call through such a stub.
void setDefaultConnectTimeoutMs(unsigned milliseconds);
unsigned getDefaultConnectTimeoutMs();
void setDefaultRemoteCallTimeoutMs(unsigned milliseconds);
unsigned getDefaultRemoteCallTimeoutMs();
void setDefaultCallbackSendTimeoutMs(unsigned milliseconds);
unsigned getDefaultCallbackSendTimeoutMs();

// How much may wait for one program on its callback connection: 1024 frames and 8 MiB by default (a frame larger
// than the bytes goes when nothing else waits). A one-way call through a stub built on a callback connection never
// waits for the program: what its socket does not take at once waits in the stub's queue, and the process's one
// callback writer sends it as the program reads. A program whose queue would hold more, or that reads nothing of a
// waiting frame for the callback send time-out, is dropped (one log line with its process and user); every later
// call through the stub then fails with sub-system error 232. Taken at each call.
void setDefaultCallbackQueueLimits(std::size_t frames, std::size_t bytes);
std::size_t getDefaultCallbackQueueFrames();
std::size_t getDefaultCallbackQueueBytes();

// The connection side of a client object (RcfClient<I>): which binding it addresses, its connection and its
// settings. A stub made on an endpoint connects lazily: making it does not connect; a call, a ping or
// connect() connects when it has no live connection. A stub made on a transport (the service's stub of a
// client program's callback connection) never reconnects: once that connection is gone every call fails with
// sub-system error 232, and its calls are one-way unless told otherwise.
//
// Threads: calls through one stub are serialised by the stub (a second thread waits for the first call to
// finish); settings are meant to be changed by the thread that owns the stub, between calls.
class CORVANE_VISIBLE ClientStub {
  public:
    ClientStub(std::string interfaceName, const UnixLocalEndpoint& endpoint, std::string targetName);
    ClientStub(std::string interfaceName, ClientTransportAutoPtr transport, std::string targetName);
    ~ClientStub();
    ClientStub(ClientStub&&) noexcept;
    ClientStub& operator=(ClientStub&&) noexcept;

    const std::string& getInterfaceName() const;
    // The binding the calls address: the target name, or the interface's name when that is empty.
    const std::string& getBindingName() const;

    // Opens the connection when there is no live one. Throws RCF::Exception: RcfError_ClientConnectFail (the
    // errno as sub-system error; ENOENT or ECONNREFUSED when no server listens), RcfError_ClientConnectTimeout,
    // RcfError_InvalidEndpoint.
    void connect();
    // Whether the stub holds a connection that the server has not closed. Never connects.
    bool isConnected() const;
    void disconnect();
    // A two-way round trip that reaches the server but no servant; connects when needed.
    void ping();

    // Hands the connection over (createCallbackConnection does); the stub connects anew on its next call.
    ClientTransportAutoPtr releaseTransport();

    void setConnectTimeoutMs(unsigned milliseconds);
    unsigned getConnectTimeoutMs() const;
    void setRemoteCallTimeoutMs(unsigned milliseconds);
    unsigned getRemoteCallTimeoutMs() const;
    void setRemoteCallSemantics(RemoteCallSemantics semantics);
    RemoteCallSemantics getRemoteCallSemantics() const;

    class Impl;
    Impl& GetImpl() { return *impl_; }

  private:
    std::unique_ptr<Impl> impl_;
};

namespace Detail {

// One request going out through a stub. It holds the stub's call lock from construction to destruction, so
// two threads sharing a stub never interleave frames or read each other's replies.
class CORVANE_VISIBLE OutgoingCall {
  public:
    OutgoingCall(ClientStub& stub, std::int32_t methodId, const CallOptions& options);
    ~OutgoingCall();
    OutgoingCall(const OutgoingCall&) = delete;
    OutgoingCall& operator=(const OutgoingCall&) = delete;

    SF::Archive& Arguments() { return arguments_; }
    // Sends the request. A two-way call then waits for the reply and returns the archive that reads the result
    // and the out-arguments (valid until this object goes); a one-way call returns nullptr.
    SF::Archive* Complete();

  private:
    ClientStub::Impl& stub_;
    SF::Archive arguments_;
    SF::Archive reply_;
    bool twoWay_;
};

}  // namespace Detail
}  // namespace RCF
