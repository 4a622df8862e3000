#include "PlatformServiceManager/InstalledServices.h"

#include "ProcessHelper/ProgramFileName.h"

#include <cstdlib>
#include <vector>

namespace Platform::ServiceManager {

namespace {

// What the installer would have registered: the suite's service, under the name the service helper opens.
const std::vector<InstalledService>& Installed() {
    static const std::vector<InstalledService> services = {
        {"TallomirCorvaneService11", ProcessHelper::ProgramFileName("CorvaneService.exe").string()},
    };
    return services;
}

}  // namespace

std::optional<InstalledService> FindInstalledService(const std::string& name) {
    for (const InstalledService& service : Installed())
        if (service.name == name) return service;
    return std::nullopt;
}

std::optional<InstalledService> FindInstalledServiceByProgram(const std::string& programName) {
    for (const InstalledService& service : Installed())
        if (service.programName == programName) return service;
    return std::nullopt;
}

std::string RuntimeFolder() {
    // The same setting the remote-call layer reads for its socket folder.
    const char* configured = std::getenv("CORVANE_RPC_DIR");
    std::string socketFolder = configured && *configured ? configured : "/run/corvane";
    while (socketFolder.size() > 1 && socketFolder.back() == '/') socketFolder.pop_back();
    const std::string::size_type slash = socketFolder.rfind('/');
    std::string parent;
    if (slash == std::string::npos)
        parent = ".";
    else if (slash == 0)
        parent = "";
    else
        parent = socketFolder.substr(0, slash);
    return parent + "/corvane-service";
}

}  // namespace Platform::ServiceManager
