#pragma once

#include "CorvaneCommon/Visibility.h"

#include <string>

namespace RCF {

// Where a server listens and a client connects: the socket file <rpc dir>/<pipe name>, with the rpc dir taken
// from CORVANE_RPC_DIR (else /run/corvane). The pipe name is the interface's GUID text exactly as the system
// spells it ("{A2F45D53-4F62-47CC-9051-E7A766726367}"). An endpoint without a pipe name listens nowhere: a
// callback server is built on one and serves only the connections handed to it.
class CORVANE_VISIBLE UnixLocalEndpoint {
  public:
    UnixLocalEndpoint() = default;
    explicit UnixLocalEndpoint(std::wstring pipeName);
    explicit UnixLocalEndpoint(const std::string& pipeName);

    const std::wstring& getPipeName() const { return pipeName_; }
    bool hasPipeName() const { return !pipeName_.empty(); }

    // The socket file's path. Throws RCF::Exception (RcfError_InvalidEndpoint) when the pipe name is empty,
    // is "." or "..", holds a '/' or a null character, or the path is too long for a socket address.
    std::string getSocketPath() const;

  private:
    std::wstring pipeName_;
};

// The system names its endpoint after the transport it was written against; the name stays.
using Win32NamedPipeEndpoint = UnixLocalEndpoint;

// The folder that holds the sockets: $CORVANE_RPC_DIR, else /run/corvane.
std::string RpcDirectory();

}  // namespace RCF
