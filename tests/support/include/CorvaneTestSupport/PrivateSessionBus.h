#pragma once

#include "CorvaneTestSupport/TemporaryFolder.h"

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

#include <sys/types.h>

namespace CorvaneTestSupport {

// A message bus of the test's own: dbus-daemon on a configuration written into a temporary folder, listening on
// a socket there, with no service folders (nothing is ever started on demand) and no link to the user's session
// bus. It is stopped by its process id, never by name. Throws std::runtime_error when it cannot be started.
class PrivateSessionBus {
public:
    // admittedUsers: further accounts (by name) that may connect besides the bus's own user.
    explicit PrivateSessionBus(const std::vector<std::string>& admittedUsers = {});
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // "unix:path=<folder>/bus", as DBUS_SESSION_BUS_ADDRESS would name it.
    const std::string& Address() const { return address_; }
    const boost::filesystem::path& Socket() const { return socket_; }
    pid_t Pid() const { return pid_; }
    // Stops the bus (SIGTERM to its process, then waits for it); every connection to it closes. Idempotent.
    void Stop();

private:
    TemporaryFolder folder_;
    boost::filesystem::path socket_;
    std::string address_;
    pid_t pid_ = -1;
};

}  // namespace CorvaneTestSupport
