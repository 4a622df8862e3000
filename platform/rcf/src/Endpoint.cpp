/*
 * Maps a pipe name to the path of a socket file in the RPC directory; names are checked when the
 * path is asked for, not in the constructors.
 */
#include "RCF/Endpoint.h"

#include "RCF/Exception.h"
#include "StringHelper/StringHelper.h"

#include <cstdlib>

#include <sys/un.h>

namespace RCF {

UnixLocalEndpoint::UnixLocalEndpoint(std::wstring pipeName) : pipeName_(std::move(pipeName)) {}

UnixLocalEndpoint::UnixLocalEndpoint(const std::string& pipeName) : pipeName_(StringHelper::ToWide(pipeName)) {}

std::string UnixLocalEndpoint::getSocketPath() const {
    const std::string name = StringHelper::ToNarrow(pipeName_, StringHelper::CodePageUtf8);
    // The name must be a single path component: a slash could lead to another directory, and a
    // zero byte would cut the path short as a C string.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        throw Exception(RcfError_InvalidEndpoint, "\"" + name + "\" cannot name a socket file");
    std::string path = RpcDirectory() + "/" + name;
    if (path.size() >= sizeof(sockaddr_un::sun_path))
        throw Exception(RcfError_InvalidEndpoint, "the socket path \"" + path + "\" is too long");
    return path;
}

std::string RpcDirectory() {
    const char* configured = std::getenv("CORVANE_RPC_DIR");
    // An empty variable counts as unset. Trailing slashes go, so "/tmp/rpc//" becomes "/tmp/rpc",
    // but a lone "/" stays.
    std::string directory = configured && *configured ? configured : "/run/corvane";
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    return directory;
}

}  // namespace RCF
