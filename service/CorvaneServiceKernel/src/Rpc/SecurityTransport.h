#pragma once

#include <string>

namespace CorvaneServiceKernel {

// The transport of every interface server: the framework's local server transport on the interface's socket.
//
// Who may reach a server, and who may put a socket in its place, is decided by the socket folder, which the
// framework guards and the kernel relies on instead of an access list of its own:
// - the folder belongs to the service and nobody else can write it (created 0755; a folder that is not a real
//   folder, belongs to another user or can be written by group or others makes the start fail), so no other
//   user can create, replace or squat an interface's socket, and a server never binds into a folder someone
//   else controls;
// - the socket is 0666: every local user's programs can connect and call, as every signed-in user could;
// - a socket on which another server answers is never replaced, one left by a dead server is;
// - who connected is known from the connection itself (SO_PEERCRED), which `Identify` checks.
// What an access list could add beyond that (guests, anonymous callers, handle inheritance) has no counterpart
// on a local socket: there is no anonymous local user, and sockets are close-on-exec.
template <class Transport>
class SecurityTransport : public Transport {
  public:
    explicit SecurityTransport(const std::wstring& pipeName) : Transport(pipeName) {}
    ~SecurityTransport() override = default;
};

}  // namespace CorvaneServiceKernel
