#include "PlatformServiceManager/StatusHandle.h"

#include "DispatcherState.h"
#include "RuntimeFiles.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace Platform::ServiceManager {

StatusHandle::StatusHandle(std::string runtimeFolder, std::string installedName, int pidFile,
                           std::shared_ptr<Detail::DispatcherState> dispatcher, std::string notifySocket)
    : runtimeFolder_(std::move(runtimeFolder)),
      installedName_(std::move(installedName)),
      pidFile_(pidFile),
      dispatcher_(std::move(dispatcher)),
      notifySocket_(std::move(notifySocket)) {}

StatusHandle::~StatusHandle() {
    dispatcher_->SetHandler(nullptr);
    // The pid file goes while the lock is still held, so no other process can have made it its own yet. The state
    // file stays with this run's last report: removed here, a reader between its removal and the lock's release
    // took the stopping service for one starting. It names this run's pid, so the next run's readers take it for an
    // earlier run's until that run reports.
    ::unlink(Detail::PidFilePath(runtimeFolder_, installedName_).c_str());
    ::close(pidFile_);
}

int StatusHandle::SetStatus(const ServiceStatus& status) {
    std::lock_guard<std::mutex> lock(mutex_);
    const int error = Detail::WriteStateFile(runtimeFolder_, installedName_, ::getpid(), status.currentState);
    dispatcher_->Accept(status.controlsAccepted, status.currentState == StateStopped);
    if (status.currentState == StateRunning) Notify("READY=1");
    if (status.currentState == StateStopPending) Notify("STOPPING=1");
    return error;
}

void StatusHandle::Notify(const char* message) {
    if (notifySocket_.empty() || notifySocket_.size() >= sizeof(sockaddr_un::sun_path)) return;
    if (notifySocket_[0] != '/' && notifySocket_[0] != '@') return;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, notifySocket_.data(), notifySocket_.size());
    // "@name" is a socket in the abstract namespace, whose address starts with a null byte.
    if (address.sun_path[0] == '@') address.sun_path[0] = '\0';
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + notifySocket_.size());
    const int socket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return;
    // A service manager that is gone or does not listen must not hold the service up or end it.
    ::sendto(socket, message, std::strlen(message), MSG_NOSIGNAL | MSG_DONTWAIT,
             reinterpret_cast<const sockaddr*>(&address), length);
    ::close(socket);
}

}  // namespace Platform::ServiceManager
