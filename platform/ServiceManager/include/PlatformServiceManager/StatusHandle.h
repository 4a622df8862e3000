#pragma once

#include "PlatformServiceManager/ServiceStatus.h"

#include <memory>
#include <mutex>
#include <string>

namespace Platform::ServiceManager {

namespace Detail {
class DispatcherState;
}

// The running service's registration: it holds the pid-file lock and takes the service's status reports.
// Made by ServiceDispatcher::RegisterControlHandler; the last owner's release removes the run-time files and
// gives up the lock.
//
// Threads: any thread may report; mutex_ keeps reports in the order they were made, the state file always
// showing the last one.
class StatusHandle {
  public:
    StatusHandle(std::string runtimeFolder, std::string installedName, int pidFile,
                 std::shared_ptr<Detail::DispatcherState> dispatcher, std::string notifySocket);
    ~StatusHandle();
    StatusHandle(const StatusHandle&) = delete;
    StatusHandle& operator=(const StatusHandle&) = delete;

    // Records the report: the state file in the run-time folder, the controls the dispatcher may deliver, and
    // for a service manager watching through NOTIFY_SOCKET "READY=1" when running and "STOPPING=1" when stop
    // pending. 0, or the errno value of a state file that could not be written (the rest is done all the same).
    int SetStatus(const ServiceStatus& status);

    const std::string& InstalledName() const { return installedName_; }

  private:
    void Notify(const char* message);

    std::mutex mutex_;
    const std::string runtimeFolder_;
    const std::string installedName_;
    const int pidFile_;
    const std::shared_ptr<Detail::DispatcherState> dispatcher_;
    const std::string notifySocket_;
};

}  // namespace Platform::ServiceManager
