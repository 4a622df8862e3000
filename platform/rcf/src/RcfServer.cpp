#include "RCF/RcfServer.h"

#include "ClientStubImpl.h"
#include "Connection.h"
#include "ConnectionLimiter.h"
#include "CurrentSession.h"
#include "FrameMemory.h"
#include "Listener.h"
#include "Logger/LinesOnBehalf.h"
#include "Logger/Log.h"
#include "ProcessHelper/MemoryUse.h"
#include "Protocol.h"
#include "RCF/Exception.h"
#include "StringHelper/StringHelper.h"

#include <boost/make_shared.hpp>

#include <atomic>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace RCF {
namespace {

// The server whose connection the calling thread serves, so that stop() can refuse to wait for itself.
thread_local const void* servingServer = nullptr;

bool SendFrame(Detail::Connection& connection, const std::string& frame, unsigned timeoutMs) {
    std::size_t written = 0;
    int error = 0;
    return connection.Send(frame.data(), frame.size(), Detail::Deadline::After(timeoutMs), written, error) ==
           Detail::SendStatus::Sent;
}

// Replies up to this size reuse one buffer per connection.
constexpr std::size_t LargestKeptReply = 64 * 1024;

// A server's last words on a connection it is about to close.
void SendConnectionError(Detail::Connection& connection, int errorId, const std::string& text) {
    std::string frame;
    Detail::MakeErrorReply(frame, Detail::ConnectionErrorRequestId, errorId, 0, text);
    SendFrame(connection, frame, 100);
}

}  // namespace

void setConnectionLimitPerUser(std::size_t limit) { Detail::ConnectionLimiter::Instance().SetLimitPerUser(limit); }
std::size_t getConnectionLimitPerUser() { return Detail::ConnectionLimiter::Instance().LimitPerUser(); }
void setDescriptorReserve(std::size_t reserve) { Detail::ConnectionLimiter::Instance().SetReserve(reserve); }
std::size_t getDescriptorReserve() { return Detail::ConnectionLimiter::Instance().Reserve(); }
void setDescriptorLimitForTesting(std::size_t limit) {
    Detail::ConnectionLimiter::Instance().SetDescriptorLimit(limit);
}
void setUnfinishedFrameLimits(std::size_t perUser, std::size_t total) {
    Detail::FrameMemory::Instance().SetLimits(perUser, total);
}
std::size_t getUnfinishedFrameLimitPerUser() { return Detail::FrameMemory::Instance().PerUserLimit(); }
std::size_t getUnfinishedFrameLimitTotal() { return Detail::FrameMemory::Instance().TotalLimit(); }

ServerTransport::~ServerTransport() = default;

UnixLocalServerTransport::UnixLocalServerTransport(const std::wstring& pipeName) : endpoint_(pipeName) {}
UnixLocalServerTransport::UnixLocalServerTransport(const UnixLocalEndpoint& endpoint) : endpoint_(endpoint) {}
UnixLocalServerTransport::~UnixLocalServerTransport() = default;

// `mutex` guards the state, the transports, the listeners, the hook, the accept thread and the connection
// lists; `bindingMutex` guards the bindings, which every request reads.
class RcfServer::Impl {
  public:
    enum class State { Stopped, Running, Stopping };

    struct ServerConnection {
        ClientTransportAutoPtr transport;  // empty once handed to the callback hook
        RcfSessionPtr session;
        std::thread thread;
    };

    ~Impl();

    void Start();
    void Stop();
    void StartConnectionLocked(ClientTransportAutoPtr transport);
    std::shared_ptr<const Detail::Binding> FindBinding(const std::string& name);

    std::mutex mutex;
    std::condition_variable changed;
    State state = State::Stopped;
    std::vector<boost::shared_ptr<UnixLocalServerTransport>> transports;
    std::vector<std::unique_ptr<Detail::Listener>> listeners;
    OnCallbackConnectionCreated hook;
    std::function<void(RcfSession&)> requestedHook;
    std::thread acceptThread;
    std::list<std::unique_ptr<ServerConnection>> connections;
    std::vector<std::thread> finished;
    // Readable while the server stops; wakes the accept thread and idle connections.
    int stopFd = -1;
    std::atomic<bool> stopping{false};

    std::shared_mutex bindingMutex;
    std::map<std::string, std::shared_ptr<const Detail::Binding>> bindings;

  private:
    void AcceptLoop();
    void Accepted(int fd);
    void ReapFinished();
    void Serve(ServerConnection* connection);
    void Finished(ServerConnection* connection);
    bool HandleRequest(ServerConnection& connection, std::string_view body, std::string& reply);
    bool Dispatch(ServerConnection& connection, SF::Archive& in, Detail::CallMemory& memory, bool twoWay,
                  std::uint32_t requestId, const std::string& name, std::int32_t methodId, std::string& reply);
    bool HandOver(ServerConnection& connection, std::uint32_t requestId, std::string& reply);
    bool Reply(ServerConnection& connection, const std::string& reply);
};

RcfServer::Impl::~Impl() {
    Stop();
    if (stopFd >= 0) ::close(stopFd);
}

void RcfServer::Impl::Start() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return state != State::Stopping; });
    if (state == State::Running) return;
    if (stopFd < 0) {
        stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (stopFd < 0) {
            const int error = errno;
            throw Exception(RcfError_ServerTransport,
                            "couldn't create the server's stop event: " + Detail::ErrnoText(error), error);
        }
    }
    std::vector<std::unique_ptr<Detail::Listener>> opened;
    for (const auto& transport : transports) {
        opened.push_back(std::make_unique<Detail::Listener>(transport->getEndpoint()));
        opened.back()->Open();
    }
    listeners = std::move(opened);
    if (!listeners.empty()) {
        try {
            acceptThread = std::thread(&Impl::AcceptLoop, this);
        } catch (...) {
            listeners.clear();
            throw;
        }
    }
    state = State::Running;
}

void RcfServer::Impl::Stop() {
    if (servingServer == this)
        throw Exception(RcfError_Unspecified, "a server cannot be stopped from a call it is running");
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return state != State::Stopping; });
    if (state != State::Running) return;
    state = State::Stopping;
    stopping = true;
    const std::uint64_t one = 1;
    (void)!::write(stopFd, &one, sizeof one);
    std::thread acceptor = std::move(acceptThread);
    lock.unlock();
    if (acceptor.joinable()) acceptor.join();

    lock.lock();
    std::vector<std::unique_ptr<Detail::Listener>> closing = std::move(listeners);
    lock.unlock();
    closing.clear();

    // Idle connections have woken up and end; running calls finish first.
    lock.lock();
    changed.wait(lock, [this] { return connections.empty(); });
    std::vector<std::thread> threads = std::move(finished);
    lock.unlock();
    for (std::thread& thread : threads) thread.join();

    std::uint64_t value = 0;
    (void)!::read(stopFd, &value, sizeof value);
    lock.lock();
    stopping = false;
    state = State::Stopped;
    changed.notify_all();
}

void RcfServer::Impl::AcceptLoop() {
    std::vector<pollfd> descriptors;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& listener : listeners) descriptors.push_back({listener->Fd(), POLLIN, 0});
    }
    descriptors.push_back({stopFd, POLLIN, 0});
    for (;;) {
        for (pollfd& descriptor : descriptors) descriptor.revents = 0;
        if (::poll(descriptors.data(), descriptors.size(), -1) < 0) {
            if (errno == EINTR) continue;
            pollfd stop{stopFd, POLLIN, 0};
            ::poll(&stop, 1, 100);
        }
        if (descriptors.back().revents & POLLIN) return;
        for (std::size_t i = 0; i + 1 < descriptors.size(); ++i) {
            if (!(descriptors[i].revents & POLLIN)) continue;
            for (;;) {
                const int fd = ::accept4(descriptors[i].fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (fd >= 0) {
                    Accepted(fd);
                    continue;
                }
                if (errno == EINTR || errno == ECONNABORTED) continue;
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    // Out of descriptors: give running connections a moment to end instead of spinning.
                    pollfd stop{stopFd, POLLIN, 0};
                    ::poll(&stop, 1, 100);
                }
                break;
            }
        }
        ReapFinished();
    }
}

namespace {

// A connection the server refused or closed for a limit: a user who keeps trying would otherwise fill the log, so
// these are the user's refusals of "a connection", a line a minute with the count of the rest (Logger's budget).
void LogRefusedConnection(const PeerCredentials& peer, const std::string& reason) {
    CORVANE_LOG_REFUSAL((Logger::LineOwner{peer.uid, peer.pid}), "a connection", L"RcfServer",
                        "RCF::RcfServer::Impl::Accepted", Logger::LevelWarning,
                        L"refused a connection of user " << peer.uid << L" (pid " << peer.pid << L"): "
                                                         << StringHelper::ToWide(reason));
}

}  // namespace

void RcfServer::Impl::Accepted(int fd) {
    const PeerCredentials peer = Detail::ReadPeerCredentials(fd);
    auto connection = std::make_unique<Detail::Connection>(fd, peer);
    if (!peer.known) {
        // Every check of a call rests on who the caller is: without it the connection is refused, never taken as
        // anyone's.
        const std::string refusal = "the caller's credentials cannot be read";
        SendConnectionError(*connection, RcfError_AccessDenied, refusal);
        LogRefusedConnection(peer, refusal);
        return;
    }
    std::string refusal;
    std::shared_ptr<void> token = Detail::ConnectionLimiter::Instance().TryAcquire(peer.uid, refusal);
    if (!token) {
        SendConnectionError(*connection, RcfError_ConnectionLimit, refusal);
        LogRefusedConnection(peer, refusal);
        return;
    }
    connection->HoldToken(std::move(token));
    // The call time-out bounds a frame too: a request that takes longer to arrive than its caller waits for the
    // reply is of no use to anyone.
    connection->LimitFrames(Detail::FrameMemory::Instance().OpenAccount(peer.uid), getDefaultRemoteCallTimeoutMs());
    try {
        std::lock_guard<std::mutex> lock(mutex);
        StartConnectionLocked(std::make_unique<ClientTransport>(std::move(connection)));
    } catch (...) {
        // Out of threads or memory: this connection is closed, the server goes on accepting.
    }
}

void RcfServer::Impl::StartConnectionLocked(ClientTransportAutoPtr transport) {
    auto connection = std::make_unique<ServerConnection>();
    connection->session = boost::make_shared<RcfSession>(transport->getConnection().Peer());
    connection->transport = std::move(transport);
    ServerConnection* serving = connection.get();
    connections.push_back(std::move(connection));
    try {
        // The thread's first act that needs the lock (Finished) waits until this assignment is done.
        serving->thread = std::thread(&Impl::Serve, this, serving);
    } catch (...) {
        connections.pop_back();
        throw;
    }
}

void RcfServer::Impl::ReapFinished() {
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(mutex);
        threads.swap(finished);
    }
    for (std::thread& thread : threads) thread.join();
}

void RcfServer::Impl::Finished(ServerConnection* connection) {
    std::unique_ptr<ServerConnection> ended;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto it = connections.begin(); it != connections.end(); ++it) {
            if (it->get() != connection) continue;
            ended = std::move(*it);
            connections.erase(it);
            break;
        }
        finished.push_back(std::move(ended->thread));
        changed.notify_all();
    }
    // Closing the socket and ending the session happen outside the lock; session objects may do work.
}

std::shared_ptr<const Detail::Binding> RcfServer::Impl::FindBinding(const std::string& name) {
    std::shared_lock<std::shared_mutex> lock(bindingMutex);
    const auto found = bindings.find(name);
    return found == bindings.end() ? nullptr : found->second;
}

void RcfServer::Impl::Serve(ServerConnection* connection) {
    servingServer = this;
    // Whatever this thread writes while it serves the connection, in any library the calls reach, is written on the
    // behalf of the user at the other end: it counts in that user's log budget.
    const PeerCredentials& peer = connection->transport->getConnection().Peer();
    const Logger::LinesOnBehalf onBehalf(Logger::LineOwner{peer.uid, peer.pid});
    std::string reply;
    while (!stopping) {
        Detail::Connection& socket = connection->transport->getConnection();
        std::string_view body;
        int error = 0;
        const Detail::ReceiveStatus status = socket.Receive(body, Detail::Deadline::Never(), stopFd, error);
        if (status == Detail::ReceiveStatus::Frame) {
            if (stopping || !HandleRequest(*connection, body, reply)) break;
            // A large reply's room is not kept for the connection's life.
            if (reply.capacity() > LargestKeptReply) std::string().swap(reply);
            continue;
        }
        // The frame boundary is lost: say why and close.
        const PeerCredentials& peer = socket.Peer();
        if (status == Detail::ReceiveStatus::TooLong) {
            SendConnectionError(socket, RcfError_MessageTooLong, "a frame announced more than 16 MiB (16777216 bytes)");
        } else if (status == Detail::ReceiveStatus::ClosedInsideFrame) {
            SendConnectionError(socket, RcfError_Deserialization, "the connection ended inside a frame");
        } else if (status == Detail::ReceiveStatus::FrameTimedOut) {
            const std::string text = "a frame did not arrive whole within " +
                                     std::to_string(getDefaultRemoteCallTimeoutMs()) + " ms of its first byte";
            SendConnectionError(socket, RcfError_Deserialization, text);
            LogRefusedConnection(peer, text);
        } else if (status == Detail::ReceiveStatus::OverBudget) {
            SendConnectionError(socket, RcfError_ConnectionLimit, socket.Refusal());
            LogRefusedConnection(peer, socket.Refusal());
        }
        break;
    }
    servingServer = nullptr;
    // Freed memory of a large call would otherwise stay with the process (service/CorvaneService/README.md, "Memory
    // given back").
    const Detail::BufferAccount* account =
        connection->transport ? connection->transport->getConnection().Account() : nullptr;
    const bool large = account && account->Peak() >= ProcessHelper::LargeConnectionBytes;
    Finished(connection);
    if (large) ProcessHelper::ReturnFreedMemory();
}

bool RcfServer::Impl::Reply(ServerConnection& connection, const std::string& reply) {
    return SendFrame(connection.transport->getConnection(), reply, getDefaultRemoteCallTimeoutMs());
}

bool RcfServer::Impl::HandleRequest(ServerConnection& connection, std::string_view body, std::string& reply) {
    // The frame is counted for the caller's user as it arrives; what it decodes to and the reply join it there.
    Detail::CallMemory memory(connection.transport->getConnection().Account());
    SF::Archive in(body.data(), body.size());
    in.SetBudget(&memory);
    std::uint8_t kind = 0;
    std::uint32_t requestId = Detail::ConnectionErrorRequestId;
    std::string name;
    std::int32_t methodId = 0;
    try {
        // clang-format off
        in & kind;
        in & requestId;
        in & name & methodId;
        // clang-format on
    } catch (const Exception& e) {
        if (kind == static_cast<std::uint8_t>(Detail::RequestKind::OneWay)) return true;
        Detail::MakeErrorReply(reply, requestId, e.getErrorId(), e.getSubSystemError(),
                               "the request's header could not be decoded: " + e.getErrorString());
        // Without a request id the client cannot match an answer: the error is about the connection.
        return Reply(connection, reply) && requestId != Detail::ConnectionErrorRequestId;
    }
    switch (static_cast<Detail::RequestKind>(kind)) {
        case Detail::RequestKind::TwoWay:
        case Detail::RequestKind::OneWay:
            return Dispatch(connection, in, memory, kind == static_cast<std::uint8_t>(Detail::RequestKind::TwoWay),
                            requestId, name, methodId, reply);
        case Detail::RequestKind::Ping:
            Detail::BeginSuccessReply(reply, requestId);
            Detail::FinishFrame(reply);
            return Reply(connection, reply);
        case Detail::RequestKind::MakeCallbackConnection:
            // The connection and its account leave this server.
            memory.Release();
            return HandOver(connection, requestId, reply);
    }
    Detail::MakeErrorReply(reply, requestId, RcfError_UnknownRequestKind, 0,
                           "unknown request kind " + std::to_string(kind));
    return Reply(connection, reply);
}

bool RcfServer::Impl::Dispatch(ServerConnection& connection, SF::Archive& in, Detail::CallMemory& memory, bool twoWay,
                               std::uint32_t requestId, const std::string& name, std::int32_t methodId,
                               std::string& reply) {
    int errorId = RcfError_Ok;
    int subSystemError = 0;
    std::string errorString;
    Detail::BeginSuccessReply(reply, requestId);
    try {
        const std::shared_ptr<const Detail::Binding> binding = FindBinding(name);
        if (!binding) throw Exception(RcfError_UnknownInterface, "no servant is bound under \"" + name + "\"");
        Detail::ServerCall call(in, twoWay ? &reply : nullptr, *connection.session, binding->interfaceName, methodId);
        Detail::CurrentSessionScope current(*connection.session);
        if (binding->raw)
            binding->raw->InvokeRaw(call);
        else if (methodId < 0 || methodId > Detail::MaxMethodId || !binding->table[methodId])
            Detail::ThrowUnknownMethod(binding->interfaceName, methodId);
        else
            binding->table[methodId](binding->servant, call);
        if (twoWay && !Detail::FinishFrame(reply)) {
            errorId = RcfError_Serialization;
            errorString = "the reply of method " + std::to_string(methodId) + " of \"" + binding->interfaceName +
                          "\" is longer than 16 MiB";
        }
        // The reply is made by then; a caller whose user has no room for it gets the error instead.
        if (twoWay && errorId == RcfError_Ok) memory.Charge(reply.capacity());
    } catch (const Detail::CloseConnectionForTesting&) {
        return false;
    } catch (const Exception& e) {
        errorId = e.getErrorId() == RcfError_Ok ? RcfError_Unspecified : e.getErrorId();
        subSystemError = e.getSubSystemError();
        errorString = e.getErrorString();
    } catch (const std::exception& e) {
        errorId = RcfError_UserException;
        errorString = e.what();
    } catch (...) {
        errorId = RcfError_UserException;
        errorString = "the servant threw an exception that is not a std::exception";
    }
    if (!twoWay) return true;
    if (errorId != RcfError_Ok) Detail::MakeErrorReply(reply, requestId, errorId, subSystemError, errorString);
    return Reply(connection, reply);
}

bool RcfServer::Impl::HandOver(ServerConnection& connection, std::uint32_t requestId, std::string& reply) {
    OnCallbackConnectionCreated callbackHook;
    std::function<void(RcfSession&)> requested;
    {
        std::lock_guard<std::mutex> lock(mutex);
        callbackHook = hook;
        requested = requestedHook;
    }
    if (!callbackHook) {
        Detail::MakeErrorReply(reply, requestId, RcfError_CallbackConnectionUnsupported, 0,
                               "this server takes no callback connections");
        return Reply(connection, reply);
    }
    if (requested) requested(*connection.session);
    // The client hears of success before anything else arrives on the connection: once the hook has the
    // transport, callbacks may go out at once.
    Detail::BeginSuccessReply(reply, requestId);
    Detail::FinishFrame(reply);
    if (!Reply(connection, reply)) return false;
    ClientTransportAutoPtr transport = std::move(connection.transport);
    Detail::CurrentSessionScope current(*connection.session);
    try {
        callbackHook(connection.session, std::move(transport));
    } catch (...) {
        // The hook refused the connection; a transport it did not take is closed already.
    }
    return false;
}

RcfServer::RcfServer() : impl_(std::make_unique<Impl>()) {}

RcfServer::RcfServer(const UnixLocalEndpoint& endpoint) : impl_(std::make_unique<Impl>()) {
    if (endpoint.hasPipeName()) addServerTransport(boost::make_shared<UnixLocalServerTransport>(endpoint));
}

RcfServer::RcfServer(ServerTransportPtr transport) : impl_(std::make_unique<Impl>()) {
    addServerTransport(std::move(transport));
}

RcfServer::~RcfServer() = default;

bool RcfServer::addServerTransport(ServerTransportPtr transport) {
    auto local = boost::dynamic_pointer_cast<UnixLocalServerTransport>(transport);
    if (!local) return false;
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->state != Impl::State::Stopped) return false;
    impl_->transports.push_back(std::move(local));
    return true;
}

void RcfServer::AddBinding(const std::string& name, Detail::Binding binding) {
    auto shared = std::make_shared<const Detail::Binding>(std::move(binding));
    std::unique_lock<std::shared_mutex> lock(impl_->bindingMutex);
    impl_->bindings[name] = std::move(shared);
}

bool RcfServer::unbind(const std::string& name) {
    std::unique_lock<std::shared_mutex> lock(impl_->bindingMutex);
    return impl_->bindings.erase(name) != 0;
}

void RcfServer::setOnCallbackConnectionCreated(OnCallbackConnectionCreated hook) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->hook = std::move(hook);
}

void RcfServer::setOnCallbackConnectionRequestedForTesting(std::function<void(RcfSession& session)> hook) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->requestedHook = std::move(hook);
}

void RcfServer::start() { impl_->Start(); }

void RcfServer::stop() { impl_->Stop(); }

bool RcfServer::isStarted() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->state == Impl::State::Running;
}

void RcfServer::addCallbackConnection(ClientTransportAutoPtr transport) {
    impl_->Start();
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->state != Impl::State::Running)
        throw Exception(RcfError_ServerStopped, "the callback server is stopping");
    impl_->StartConnectionLocked(std::move(transport));
}

void createCallbackConnectionImpl(ClientStub& clientStub, RcfServer& callbackServer) {
    ClientTransportAutoPtr transport;
    {
        ClientStub::Impl& stub = clientStub.GetImpl();
        std::lock_guard<std::mutex> lock(stub.callMutex);
        transport = stub.MakeCallbackConnectionLocked();
    }
    callbackServer.addCallbackConnection(std::move(transport));
}

void createCallbackConnection(I_RcfClient& client, RcfServer& callbackServer) {
    createCallbackConnectionImpl(client.getClientStub(), callbackServer);
}

}  // namespace RCF
