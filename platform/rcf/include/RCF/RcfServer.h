#pragma once

#include "CorvaneCommon/Visibility.h"
#include "RCF/ClientTransport.h"
#include "RCF/Endpoint.h"
#include "RCF/Interface.h"
#include "RCF/RcfSession.h"
#include "RCF/ServerStub.h"

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

namespace RCF {

class CORVANE_VISIBLE ServerTransport {
  public:
    virtual ~ServerTransport();

  protected:
    ServerTransport() = default;
};

using ServerTransportPtr = boost::shared_ptr<ServerTransport>;

// A listening AF_UNIX stream socket at the endpoint's socket path. The server opens it when it starts and
// closes it (removing the socket file) when it stops. Opening follows the socket folder rules:
// - the folder is created with mode 0755 when it is missing; an existing folder must be a real folder owned by
//   the effective user and writable by nobody else, or nothing is bound in it (RcfError_SocketFolder);
// - a socket file left by a server that is gone (nothing answers on it) is removed first, and only when it is
//   ours; one on which a server answers makes the start fail (RcfError_ServerAlreadyRunning); anything else in
//   its place is left alone and the start fails;
// - the socket file gets mode 0666 so every local user can connect.
class CORVANE_VISIBLE UnixLocalServerTransport : public ServerTransport {
  public:
    explicit UnixLocalServerTransport(const std::wstring& pipeName);
    explicit UnixLocalServerTransport(const UnixLocalEndpoint& endpoint);
    ~UnixLocalServerTransport() override;

    const UnixLocalEndpoint& getEndpoint() const { return endpoint_; }

  private:
    UnixLocalEndpoint endpoint_;
};

// The system names its server transport after the transport it was written against; the name stays.
using Win32NamedPipeServerTransport = UnixLocalServerTransport;

// Runs on the server thread of the connection that a client turned into its callback connection, after the
// client was told it succeeded; getCurrentRcfSession() is that connection's session. The hook takes the
// transport over (to build an RcfClient of the callback interface on it) or leaves it, which closes the
// connection. What the hook throws is swallowed: the connection is then closed unless the hook took it.
using OnCallbackConnectionCreated = std::function<void(RcfSessionPtr session, ClientTransportAutoPtr transport)>;

// How many connections one user (by uid, root included) may hold on the servers of this process at once,
// callback connections taken over by the service included; 512 unless set. A connection over the limit is
// answered with RcfError_ConnectionLimit and closed.
void setConnectionLimitPerUser(std::size_t limit);
std::size_t getConnectionLimitPerUser();

// The descriptors kept for root and the process's own user: the connections of all other users together stay
// below the process's descriptor limit (its soft RLIMIT_NOFILE, read at each accept) minus this reserve, so users
// at their connection limits cannot lock those two out. 256 unless set. A connection over it is refused as one
// over the per-user limit.
void setDescriptorReserve(std::size_t reserve);
std::size_t getDescriptorReserve();
// Replaces the descriptor limit the reserve is taken from; 0 goes back to RLIMIT_NOFILE.
void setDescriptorLimitForTesting(std::size_t limit);

// The memory server connections may hold for frames not yet whole: what a connection's buffer grows beyond its
// first 16 KiB counts for the peer's user. Each user (root included) holds at most `perUser` bytes, the users other
// than root and the process's own user together at most `total`; 64 MiB and 256 MiB unless set. A connection whose
// frame would pass a limit is answered with RcfError_ConnectionLimit and closed. A frame must also arrive whole
// within the default call time-out (getDefaultRemoteCallTimeoutMs) of its first byte, or its connection is answered
// with RcfError_Deserialization and closed; the wait between frames is not limited. Refusals are logged, at most
// one line per user and minute.
void setUnfinishedFrameLimits(std::size_t perUser, std::size_t total);
std::size_t getUnfinishedFrameLimitPerUser();
std::size_t getUnfinishedFrameLimitTotal();

// A remote-call server: servants bound by interface name, a listening transport (none for a callback server)
// and one thread per connection.
//
// Threads: start() starts an accept thread and each accepted connection gets a thread of its own; stop() (and
// the destructor) stops and joins all of them. The requests of one connection run one at a time in arrival
// order on its thread; different connections run concurrently. stop() stops accepting, wakes idle
// connections, waits for running calls to finish and closes the connections; connections that were handed to
// the callback hook are not the server's any more and stay open. stop() called from a call the server is
// running would wait for itself and throws RCF::Exception instead. Bindings and the hook may be set before or after
// start(); they are guarded by the server's lock.
class CORVANE_VISIBLE RcfServer {
  public:
    RcfServer();
    // A server listening on the endpoint, or a callback server when the endpoint has no pipe name.
    explicit RcfServer(const UnixLocalEndpoint& endpoint);
    explicit RcfServer(ServerTransportPtr transport);
    ~RcfServer();
    RcfServer(const RcfServer&) = delete;
    RcfServer& operator=(const RcfServer&) = delete;

    // False when the transport is not one this server can listen on.
    bool addServerTransport(ServerTransportPtr transport);

    // Binds `servant` (held by reference: it must outlive the binding, or the server must be stopped first)
    // under `name`, or under the interface's remote-call name when `name` is empty. A later binding under the
    // same name replaces the earlier one. Every call runs through `Guard` (Detail::Unguarded: straight to the
    // servant's method; see RCF/ServerStub.h). A servant that names its guard (Detail::GuardOf) is bound through
    // that guard or not at all: neither unguarded nor as a raw servant, whose requests would reach it unchecked.
    template <class I, class Guard = Detail::Unguarded, class Servant>
    void bind(Servant& servant, const std::string& name = std::string()) {
        static_assert(
            !Detail::GuardOf<Servant, I>::named || std::is_same_v<Guard, typename Detail::GuardOf<Servant, I>::Type>,
            "this servant is bound only through its own guard");
        static_assert(!Detail::GuardOf<Servant, I>::named || !std::is_base_of_v<Detail::RawServant, Servant>,
                      "a servant that names its guard is never a raw servant");
        using Client = typename I::RcfClientT;
        Detail::Binding binding;
        binding.interfaceName = I::getInterfaceName();
        if constexpr (std::is_base_of_v<Detail::RawServant, Servant>) {
            binding.raw = &servant;
        } else {
            binding.servant = static_cast<void*>(&servant);
            binding.table = Detail::DispatchTable<Client, Servant, Guard>();
        }
        const std::string bindingName = name.empty() ? binding.interfaceName : name;
        AddBinding(bindingName, std::move(binding));
    }
    bool unbind(const std::string& name);

    void setOnCallbackConnectionCreated(OnCallbackConnectionCreated hook);
    // Runs when a callback connection is asked for and will be taken over, before the client hears of it: a
    // test's fake service records the request there, in order with the client's calls before and after it.
    void setOnCallbackConnectionRequestedForTesting(std::function<void(RcfSession& session)> hook);

    // Opens the transports and starts accepting. Throws RCF::Exception when a transport cannot listen (socket
    // folder rules above); nothing is left running then. Starting a running server does nothing.
    void start();
    void stop();
    bool isStarted() const;

    // Serves a connection that changed direction: the client's end of its callback connection, whose requests
    // then run on this server (createCallbackConnection hands it over). Starts the server when needed.
    void addCallbackConnection(ClientTransportAutoPtr transport);

    class Impl;

  private:
    void AddBinding(const std::string& name, Detail::Binding binding);

    std::unique_ptr<Impl> impl_;
};

// Turns the client object's connection into the callback connection served by `callbackServer` (with the
// callback interface's servant bound on it). The connection is opened first when the stub has none; the
// service is asked to take it over and, once it agreed, its requests run on `callbackServer` in arrival order.
// The client object's next call opens a fresh connection. Throws RCF::Exception when the service refuses or
// cannot be reached; the stub then holds no connection.
void createCallbackConnection(I_RcfClient& client, RcfServer& callbackServer);
void createCallbackConnectionImpl(ClientStub& clientStub, RcfServer& callbackServer);

}  // namespace RCF
