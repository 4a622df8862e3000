#pragma once

#include "CorvaneCommon/Visibility.h"

#include <exception>
#include <string>

namespace RCF {

// Error ids a remote call can fail with. The numbers travel in error replies and are documented in
// docs/protocol.md; never renumber them.
enum ErrorId : int {
    RcfError_Ok = 0,
    RcfError_Unspecified = 1,
    RcfError_MessageTooLong = 2,       // a frame announced more than the largest body allowed
    RcfError_Serialization = 4,        // a value could not be encoded
    RcfError_Deserialization = 5,      // a body or a value in it could not be decoded
    RcfError_ClientConnectTimeout = 6,
    RcfError_ClientConnectFail = 7,
    RcfError_ClientCallTimeout = 8,
    RcfError_ClientWriteFail = 9,
    RcfError_ClientReadFail = 10,
    RcfError_PeerDisconnect = 11,      // the far side went away; sub-system error 232
    RcfError_UnknownInterface = 12,    // no servant is bound under the interface name
    RcfError_AccessDenied = 13,        // the peer's credentials do not allow the request
    RcfError_ConnectionLimit = 14,     // the caller already holds as many connections as allowed
    RcfError_ServerStopped = 15,
    RcfError_SocketFolder = 16,        // the socket folder is not the server's own, or others can write it
    RcfError_ServerAlreadyRunning = 17,  // another server answers on the socket
    RcfError_ServerTransport = 18,     // the server's socket could not be created, bound or listened on
    RcfError_CallbackConnectionUnsupported = 19,  // the server takes no callback connections
    RcfError_NoCurrentSession = 20,    // the thread is not running a call
    RcfError_InvalidEndpoint = 21,     // the pipe name cannot name a socket file
    RcfError_UnknownRequestKind = 22,  // a request body started with a kind the server does not know
    RcfError_UnknownFunction = 37,     // no method under the requested id; the text carries the id
    RcfError_UserException = 38,       // the servant threw; the text is its what()
    RcfError_FeatureNotAvailable = 39, // the service of this build has no module behind the method
    RcfError_Busy = 40,                // the request could not be queued now; nothing was done, try again later
};

// The sub-system error of a peer that went away: a closed pipe. Other sub-system errors are the errno of the
// failed socket operation, a number a servant gave, or 0.
constexpr int SubSystemError_PipeClosed = 232;

class CORVANE_VISIBLE Exception : public std::exception {
public:
    Exception(int errorId, std::string errorString, int subSystemError = 0);
    ~Exception() noexcept override;
    const char* what() const noexcept override;

    int getErrorId() const { return errorId_; }
    int getSubSystemError() const { return subSystemError_; }
    const std::string& getErrorString() const { return errorString_; }

private:
    int errorId_;
    int subSystemError_;
    std::string errorString_;
};

// An error the far side raised and sent back.
class CORVANE_VISIBLE RemoteException : public Exception {
public:
    using Exception::Exception;
    ~RemoteException() noexcept override;
};

}  // namespace RCF
