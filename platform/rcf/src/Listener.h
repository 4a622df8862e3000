#pragma once

#include "RCF/Endpoint.h"

#include <string>

#include <sys/types.h>

namespace RCF::Detail {

// The listening socket of one server transport, opened under the socket folder rules (RCF/RcfServer.h):
// the folder is the service's, a stale socket of ours is replaced, a live one is never taken over.
class Listener {
  public:
    explicit Listener(UnixLocalEndpoint endpoint);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Throws RCF::Exception (RcfError_SocketFolder, RcfError_ServerAlreadyRunning, RcfError_ServerTransport,
    // RcfError_InvalidEndpoint).
    void Open();
    // Closes the socket and removes the socket file, if it is still the one this listener made.
    void Close();
    int Fd() const { return fd_; }

  private:
    UnixLocalEndpoint endpoint_;
    std::string path_;
    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

}  // namespace RCF::Detail
