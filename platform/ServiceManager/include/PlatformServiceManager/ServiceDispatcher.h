#pragma once

#include "PlatformServiceManager/StatusHandle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Platform::ServiceManager {

// The service side: what the service program uses to run as a service. The program runs in the foreground, as
// a systemd service of type notify does: it is started by ServiceHandle::Start, by systemd or from a terminal
// alike. Controls arrive as signals (SIGTERM stop, SIGINT shutdown), read through a signalfd on the
// dispatching thread, so no work happens in a signal handler.
class ServiceDispatcher {
  public:
    typedef std::function<void()> ServiceMain;
    typedef std::function<void(std::uint32_t control)> ControlHandler;

    // Blocks the control signals in the calling thread, and so in every thread it starts afterwards. The
    // service program calls it first thing in main, before any thread exists, so that no thread ever takes a
    // control signal with its default action.
    static void BlockControlSignals();

    // Runs serviceMain on a new service thread and, on the calling thread, delivers controls to the handler the
    // service registers, until serviceMain has returned. 0 then, or the errno value when the dispatcher could not
    // be set up (serviceMain has not run). One dispatcher per process.
    //
    // NOTIFY_SOCKET is taken out of the environment here, before the service thread starts, so programs the
    // service starts do not report to the service manager in its name.
    static int Run(const std::string& serviceName, const ServiceMain& serviceMain);

    // Registers the control handler of the service of this process and takes the service's pid-file lock. The
    // name is the service's own; a service of its own process is found by its program, the running executable
    // (its installed name names the run-time files). Returns the handle for status reports, or null with the
    // error: EWOULDBLOCK when another instance holds the lock (nothing of it is touched), ENOENT when this
    // program is no installed service, EINVAL outside Run, EPERM or ENOTDIR for an untrusted run-time folder.
    // Release the handle when the service has stopped: that gives up the lock and removes the run-time files.
    static std::shared_ptr<StatusHandle> RegisterControlHandler(const std::string& serviceName,
                                                                const ControlHandler& handler, int& error);
};

}  // namespace Platform::ServiceManager
