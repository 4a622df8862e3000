#pragma once

#include <optional>
#include <string>

// The services installed on this machine and where their run-time files live.
//
// A service is installed when its program lies in the install folder (the folder of the programs that drive
// it). The manager knows a service by its installed name; the service program itself registers under a name
// of its own, which is not checked: a service of its own process is found by its program instead.
namespace Platform::ServiceManager {

struct InstalledService {
    std::string name;         // the installed name, as the service helper opens it
    std::string programName;  // the file name of its program in the install folder
};

// The installed service of that name; empty when none is.
std::optional<InstalledService> FindInstalledService(const std::string& name);

// The installed service whose program has that file name; empty when none has.
std::optional<InstalledService> FindInstalledServiceByProgram(const std::string& programName);

// The services' run-time folder, which holds "<installed name>.pid" (the running service's process id, locked
// by it for as long as it runs) and "<installed name>.state" (its last reported state). It lies beside the
// remote-call socket folder: "corvane-service" in the parent of $CORVANE_RPC_DIR (else of /run/corvane), so
// "/run/corvane-service" by default and inside a test run's private folder under tests. The running service
// creates it with mode 0755; it must belong to root (or to the user the service runs as) and be closed to
// everybody else's writes, or it is not used.
std::string RuntimeFolder();

}  // namespace Platform::ServiceManager
