/*
 * Builds each request in the stub's one frame buffer, sends it, and checks the reply before
 * handing out its payload. An OutgoingCall takes `callMutex`, has BeginRequest write the head of
 * the frame, and in Complete lets Exchange send it; the lock stays held until the OutgoingCall is
 * destroyed, because frame, request id and reply belong to one call at a time. A stub with an
 * endpoint opens its connection when needed and replaces a dead one. A stub on a callback
 * connection goes through its CallbackQueue and cannot reconnect.
 */
#include "RCF/ClientStub.h"

#include "ClientStubImpl.h"
#include "RCF/Exception.h"
#include "RCF/Interface.h"
#include "StringHelper/StringHelper.h"

#include <atomic>

namespace RCF {
namespace {

// Atomic because these are process-wide and may be set on one thread while another builds a stub.
std::atomic<unsigned> defaultConnectTimeoutMs{2000};
std::atomic<unsigned> defaultRemoteCallTimeoutMs{10000};
std::atomic<unsigned> defaultCallbackSendTimeoutMs{2000};

// Reads the error of an error reply after its status and request id.
RemoteException ReadError(SF::Archive& in) {
    // The reply carries id, sub-system error, text in this order; the RemoteException constructor
    // takes the text before the sub-system error.
    std::int32_t errorId = 0;
    std::int32_t subSystemError = 0;
    std::string errorString;
    // clang-format off
    in & errorId & subSystemError & errorString;
    // clang-format on
    return RemoteException(errorId, std::move(errorString), subSystemError);
}

// The error a server sent about the connection itself just before closing it, if `body` is one.
std::optional<RemoteException> ConnectionError(std::string_view body) {
    // A body too short for its fields makes the archive throw, which here only means "not a
    // connection error": the caller then reports its own failure instead.
    try {
        SF::Archive in(body.data(), body.size());
        std::uint8_t status = 0;
        std::uint32_t requestId = 0;
        // clang-format off
        in & status & requestId;
        // clang-format on
        if (requestId != Detail::ConnectionErrorRequestId ||
            status != static_cast<std::uint8_t>(Detail::ReplyStatus::Error))
            return std::nullopt;
        return ReadError(in);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

}  // namespace

// Stubs copy the defaults when they are built, so a new value reaches later stubs only, not
// existing ones.
void setDefaultConnectTimeoutMs(unsigned milliseconds) { defaultConnectTimeoutMs = milliseconds; }
unsigned getDefaultConnectTimeoutMs() { return defaultConnectTimeoutMs; }
void setDefaultRemoteCallTimeoutMs(unsigned milliseconds) { defaultRemoteCallTimeoutMs = milliseconds; }
unsigned getDefaultRemoteCallTimeoutMs() { return defaultRemoteCallTimeoutMs; }
void setDefaultCallbackSendTimeoutMs(unsigned milliseconds) { defaultCallbackSendTimeoutMs = milliseconds; }
unsigned getDefaultCallbackSendTimeoutMs() { return defaultCallbackSendTimeoutMs; }

// The initializers rely on the order of the members in the class: `bindingName` reads
// `interfaceName`, and the time-out and semantics read `endpoint`, after the parameters were moved
// from. With an endpoint the stub starts two-way with the remote call time-out, without one it
// starts one-way with the callback send time-out.
ClientStub::Impl::Impl(std::string interfaceName_, std::optional<UnixLocalEndpoint> endpoint_,
                       ClientTransportAutoPtr transport_, std::string targetName)
    : interfaceName(std::move(interfaceName_)),
      bindingName(targetName.empty() ? interfaceName : std::move(targetName)),
      endpoint(std::move(endpoint_)),
      transport(std::move(transport_)),
      connectTimeoutMs(defaultConnectTimeoutMs),
      remoteCallTimeoutMs(endpoint ? defaultRemoteCallTimeoutMs.load() : defaultCallbackSendTimeoutMs.load()),
      semantics(endpoint ? RemoteCallSemantics::Twoway : RemoteCallSemantics::Oneway) {
    // From here `transport` is null and the queue owns the connection. Watch is a separate step
    // after make_shared because shared_from_this cannot work inside the queue's own constructor.
    if (!endpoint) {
        callbacks = std::make_shared<Detail::CallbackQueue>(std::move(transport));
        callbacks->Watch();
    }
}

// Gives `"Name" at "pipe"` for an endpoint stub and `"Name" (callback connection)` otherwise,
// where Name is the binding name.
std::string ClientStub::Impl::Describe() const {
    return "\"" + bindingName + "\"" +
           (endpoint ? " at \"" + StringHelper::ToNarrow(endpoint->getPipeName(), StringHelper::CodePageUtf8) + "\""
                     : std::string(" (callback connection)"));
}

// Closes the connection before throwing, so that no later call reads leftovers of this one.
// Callers must finish building `text` from the connection first, since it is gone after the reset.
// For a lent connection the null `transport` is what tells the queue that the call closed it.
void ClientStub::Impl::Fail(int errorId, const std::string& text, int subSystemError) {
    transport.reset();
    throw Exception(errorId, text, subSystemError);
}

void ClientStub::Impl::BeginRequest(Detail::RequestKind kind, std::int32_t methodId) {
    Detail::BeginFrame(frame);
    // The counter wraps from 4294967295 to 0 and steps over the id reserved for connection errors,
    // so a reply with that id can never pass for the answer to a request.
    if (++lastRequestId_ == Detail::ConnectionErrorRequestId) ++lastRequestId_;
    requestId_ = lastRequestId_;
    SF::Archive out(frame);
    // clang-format off
    out & static_cast<std::uint8_t>(kind) & requestId_ & bindingName & methodId;
    // clang-format on
}

// The result tells ExchangeOnTransport whether a failed send may be blamed on an old connection.
bool ClientStub::Impl::EnsureConnection() {
    if (transport && transport->getConnection().IsOpen()) return false;
    transport.reset();
    // The program opened this connection, so there is no address to dial again.
    if (!endpoint)
        throw Exception(RcfError_PeerDisconnect, "the callback connection to " + Describe() + " is closed",
                        SubSystemError_PipeClosed);
    transport =
        std::make_unique<ClientTransport>(Detail::Connection::Connect(endpoint->getSocketPath(), connectTimeoutMs));
    return true;
}

void ClientStub::Impl::ConnectLocked() {
    if (callbacks) {
        // A callback stub can only report the loss; nothing here can reopen its connection.
        if (!callbacks->Connected())
            throw Exception(RcfError_PeerDisconnect, "the callback connection to " + Describe() + " is closed",
                            SubSystemError_PipeClosed);
        return;
    }
    if (transport && transport->isConnected()) return;
    // Without this reset EnsureConnection would keep a connection that still counts as open
    // although isConnected denied it.
    transport.reset();
    EnsureConnection();
}

std::string_view ClientStub::Impl::Exchange(bool twoWay) {
    // Checked before any byte goes out, so an oversized request leaves the connection usable.
    if (!Detail::FinishFrame(frame))
        throw Exception(RcfError_MessageTooLong, "a request to " + Describe() + " is longer than 16 MiB");
    // One deadline spans the wait for earlier callbacks, connecting, sending and the reply. With
    // 10000 ms, a connect that takes 1500 ms leaves 8500 ms for the rest.
    const Detail::Deadline deadline = Detail::Deadline::After(remoteCallTimeoutMs);
    if (callbacks) {
        // A callback never waits for the program; a two-way call waits for the callbacks before it, then borrows
        // the connection.
        if (!twoWay) {
            // The queue gets its own copy, so `frame` can be reused at once. The time-out serves
            // here as the stall limit, not as a limit on the whole send.
            callbacks->Push(frame, remoteCallTimeoutMs, Describe());
            return std::string_view();
        }
        transport = callbacks->Lend(deadline, Describe());
        // Returns the connection on every way out, exceptions included. It is set up after Lend,
        // so a Lend that throws gives nothing back.
        struct GiveBack {
            Impl& impl;
            ~GiveBack() { impl.callbacks->Return(std::move(impl.transport)); }
        } giveBack{*this};
        return ExchangeOnTransport(twoWay, deadline);
    }
    return ExchangeOnTransport(twoWay, deadline);
}

std::string_view ClientStub::Impl::ExchangeOnTransport(bool twoWay, const Detail::Deadline& deadline) {
    bool fresh = EnsureConnection();
    for (;;) {
        Detail::Connection& connection = transport->getConnection();
        std::size_t written = 0;
        int error = 0;
        const Detail::SendStatus status = connection.Send(frame.data(), frame.size(), deadline, written, error);
        if (status == Detail::SendStatus::Sent) break;
        // With no byte written the server cannot have seen the request, so sending it again cannot
        // run the call twice.
        if (status == Detail::SendStatus::PeerGone && written == 0) {
            // The server closed this connection before the request: it may have said why (a connection over
            // the limit), or it was restarted since the last call, and then a new connection gets through.
            std::string_view last;
            if (connection.ReceiveNow(last)) {
                if (std::optional<RemoteException> refusal = ConnectionError(last)) {
                    // The refusal owns its text, so it outlives the connection whose buffer `last`
                    // looks into.
                    transport.reset();
                    throw *refusal;
                }
            }
            // At most one retry: after the reset EnsureConnection returns true, so a second
            // failure falls through to the switch below. `connection` dangles after the reset, and
            // `continue` binds it anew.
            if (!fresh && endpoint) {
                transport.reset();
                fresh = EnsureConnection();
                continue;
            }
        }
        // Each case ends in Fail, which does not return, so none runs into the next.
        switch (status) {
            case Detail::SendStatus::TimedOut:
                // The peer stopped reading; half a frame went out, so the connection is of no further use.
                Fail(RcfError_ClientCallTimeout,
                     "sending to " + Describe() + " took longer than " + std::to_string(remoteCallTimeoutMs) + " ms",
                     SubSystemError_PipeClosed);
            // Reached when part of the frame went out, when the connection was new, or on a
            // callback connection.
            case Detail::SendStatus::PeerGone:
                Fail(RcfError_PeerDisconnect,
                     "the connection to " + Describe() + " was closed: " + Detail::ErrnoText(error),
                     SubSystemError_PipeClosed);
            default:
                Fail(RcfError_ClientWriteFail, "couldn't send to " + Describe() + ": " + Detail::ErrnoText(error),
                     Detail::SubSystemErrorOf(error));
        }
    }
    // A one-way call ends once the frame is sent; an error in the server stays unknown to the
    // caller.
    if (!twoWay) return std::string_view();
    return ReceiveReply(deadline);
}

// Expects the request to have just been sent on `transport`. `callMutex` allows one outstanding
// request, so the next frame must be its reply.
std::string_view ClientStub::Impl::ReceiveReply(const Detail::Deadline& deadline) {
    Detail::Connection& connection = transport->getConnection();
    std::string_view body;
    int error = 0;
    switch (connection.Receive(body, deadline, -1, error)) {
        case Detail::ReceiveStatus::Frame:
            break;
        case Detail::ReceiveStatus::TimedOut:
            // A late reply would answer the wrong call: the connection goes.
            Fail(RcfError_ClientCallTimeout,
                 "no reply from " + Describe() + " within " + std::to_string(remoteCallTimeoutMs) + " ms", 0);
        case Detail::ReceiveStatus::FrameTimedOut:
            // Only a connection the service took over from a program bounds frames: the program's reply is late.
            Fail(RcfError_ClientCallTimeout,
                 "the reply from " + Describe() + " did not arrive whole within " +
                     std::to_string(getDefaultRemoteCallTimeoutMs()) + " ms",
                 0);
        case Detail::ReceiveStatus::OverBudget:
            Fail(RcfError_ConnectionLimit, "a reply from " + Describe() + " was refused: " + connection.Refusal(), 0);
        case Detail::ReceiveStatus::TooLong:
            Fail(RcfError_MessageTooLong, "a reply from " + Describe() + " announced more than 16 MiB", 0);
        case Detail::ReceiveStatus::Failed:
            Fail(RcfError_ClientReadFail, "couldn't read from " + Describe() + ": " + Detail::ErrnoText(error),
                 Detail::SubSystemErrorOf(error));
        default:
            Fail(RcfError_PeerDisconnect, "the server " + Describe() + " closed the connection during the call",
                 SubSystemError_PipeClosed);
    }

    SF::Archive in(body.data(), body.size());
    std::uint8_t status = 0;
    std::uint32_t requestId = 0;
    try {
        // clang-format off
        in & status & requestId;
        // clang-format on
    } catch (const Exception&) {
        Fail(RcfError_Deserialization, "a reply from " + Describe() + " is too short", 0);
    }
    // A connection error carries the reserved id and so lands here. ConnectionError parses `body`
    // from the start, as `in` is already past the head. With any other id the two sides are out of
    // step, and the connection is closed.
    if (requestId != requestId_) {
        if (std::optional<RemoteException> refusal = ConnectionError(body)) {
            transport.reset();
            throw *refusal;
        }
        Fail(RcfError_Deserialization,
             "a reply from " + Describe() + " answers request " + std::to_string(requestId) + " instead of " +
                 std::to_string(requestId_),
             0);
    }
    // An error that answers this request is a complete reply, so the connection stays open for the
    // next call.
    if (status == static_cast<std::uint8_t>(Detail::ReplyStatus::Error)) throw ReadError(in);
    if (status != static_cast<std::uint8_t>(Detail::ReplyStatus::Success))
        Fail(RcfError_Deserialization,
             "a reply from " + Describe() + " has the unknown status " + std::to_string(status), 0);
    // The payload is what the archive has not read yet: 25 bytes with 20 remaining give the view
    // from offset 5. It is not a copy.
    return body.substr(body.size() - in.remaining());
}

// Needs `callMutex` held by the caller.
ClientTransportAutoPtr ClientStub::Impl::MakeCallbackConnectionLocked() {
    BeginRequest(Detail::RequestKind::MakeCallbackConnection, 0);
    try {
        Exchange(true);
    } catch (...) {
        // The connection is in no known state after a refusal; the next call starts afresh.
        transport.reset();
        throw;
    }
    // The move leaves `transport` null, so the next call through an endpoint stub opens a
    // connection of its own.
    return std::move(transport);
}

ClientStub::ClientStub(std::string interfaceName, const UnixLocalEndpoint& endpoint, std::string targetName)
    : impl_(std::make_unique<Impl>(std::move(interfaceName), endpoint, nullptr, std::move(targetName))) {}

// Passing no endpoint is what makes Impl set up the callback queue.
ClientStub::ClientStub(std::string interfaceName, ClientTransportAutoPtr transport, std::string targetName)
    : impl_(std::make_unique<Impl>(std::move(interfaceName), std::nullopt, std::move(transport),
                                   std::move(targetName))) {}

// Defined here because the destructor and moves need the complete Impl. A moved-from stub has no
// Impl: it may only be destroyed or assigned to.
ClientStub::~ClientStub() = default;
ClientStub::ClientStub(ClientStub&&) noexcept = default;
ClientStub& ClientStub::operator=(ClientStub&&) noexcept = default;

const std::string& ClientStub::getInterfaceName() const { return impl_->interfaceName; }
const std::string& ClientStub::getBindingName() const { return impl_->bindingName; }

// Waits for a running call to end. The mutex is not recursive, so a thread that still holds an
// OutgoingCall on this stub must not call this, nor the other methods that lock it.
void ClientStub::connect() {
    std::lock_guard<std::mutex> lock(impl_->callMutex);
    impl_->ConnectLocked();
}

bool ClientStub::isConnected() const {
    std::lock_guard<std::mutex> lock(impl_->callMutex);
    if (impl_->callbacks) return impl_->callbacks->Connected();
    return impl_->transport && impl_->transport->isConnected();
}

// Does not interrupt a running call but waits for it. An endpoint stub reconnects at its next
// call; for a callback stub the close is final.
void ClientStub::disconnect() {
    std::lock_guard<std::mutex> lock(impl_->callMutex);
    impl_->transport.reset();
    if (impl_->callbacks) impl_->callbacks->Close();
}

// Two-way whatever the stub's semantics are; the payload is ignored and failure shows as an
// exception.
void ClientStub::ping() {
    std::lock_guard<std::mutex> lock(impl_->callMutex);
    impl_->BeginRequest(Detail::RequestKind::Ping, 0);
    impl_->Exchange(true);
}

ClientTransportAutoPtr ClientStub::releaseTransport() {
    std::lock_guard<std::mutex> lock(impl_->callMutex);
    // May be null while callbacks still wait to be sent.
    if (impl_->callbacks) return impl_->callbacks->Release();
    return std::move(impl_->transport);
}

// Applies when the next connection is opened; a callback stub never dials and so never uses it.
void ClientStub::setConnectTimeoutMs(unsigned milliseconds) { impl_->connectTimeoutMs = milliseconds; }
unsigned ClientStub::getConnectTimeoutMs() const { return impl_->connectTimeoutMs; }
// Read at the start of each exchange, so it counts from the next call on.
void ClientStub::setRemoteCallTimeoutMs(unsigned milliseconds) { impl_->remoteCallTimeoutMs = milliseconds; }
unsigned ClientStub::getRemoteCallTimeoutMs() const { return impl_->remoteCallTimeoutMs; }
// Only the stub's default: the options of a call are applied on top of it.
void ClientStub::setRemoteCallSemantics(RemoteCallSemantics semantics) { impl_->semantics = semantics; }
RemoteCallSemantics ClientStub::getRemoteCallSemantics() const { return impl_->semantics; }

namespace Detail {

OutgoingCall::OutgoingCall(ClientStub& stub, std::int32_t methodId, const CallOptions& options)
    : stub_(stub.GetImpl()), arguments_(stub_.frame), reply_(nullptr, 0) {
    // Locked by hand because the lock must last until the destructor, across the writing of
    // arguments and the reading of the reply.
    stub_.callMutex.lock();
    try {
        twoWay_ = options.Apply(stub_.semantics) == RemoteCallSemantics::Twoway;
        stub_.BeginRequest(twoWay_ ? RequestKind::TwoWay : RequestKind::OneWay, methodId);
    } catch (...) {
        // The destructor does not run for an object whose constructor threw, so the lock has to be
        // released here.
        stub_.callMutex.unlock();
        throw;
    }
}

OutgoingCall::~OutgoingCall() { stub_.callMutex.unlock(); }

// Call after the arguments are written. The result is null for a one-way call; otherwise it points
// into this object and must not be used after it is gone. If Exchange throws, the lock is still
// held until the destructor.
SF::Archive* OutgoingCall::Complete() {
    const std::string_view payload = stub_.Exchange(twoWay_);
    if (!twoWay_) return nullptr;
    reply_ = SF::Archive(payload.data(), payload.size());
    return &reply_;
}

}  // namespace Detail

I_RcfClient::I_RcfClient(const char* interfaceName, const UnixLocalEndpoint& endpoint, const std::string& targetName)
    : clientStub_(interfaceName, endpoint, targetName) {}

I_RcfClient::I_RcfClient(const char* interfaceName, ClientTransportAutoPtr transport, const std::string& targetName)
    : clientStub_(interfaceName, std::move(transport), targetName) {}

I_RcfClient::~I_RcfClient() = default;
// After a move the source's stub has no state, so the source may only be assigned to or destroyed.
I_RcfClient::I_RcfClient(I_RcfClient&&) noexcept = default;
I_RcfClient& I_RcfClient::operator=(I_RcfClient&&) noexcept = default;

}  // namespace RCF
