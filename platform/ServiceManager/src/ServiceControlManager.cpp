/*
 * Resolves a service name to a ServiceHandle for the manager side. Open settles the two folders
 * once, the install folder from the running executable's own path, and OpenService then looks the
 * name up and checks its program on disk.
 */
#include "PlatformServiceManager/ServiceControlManager.h"

#include "PlatformProcesses/Processes.h"
#include "PlatformServiceManager/InstalledServices.h"
#include "RuntimeFiles.h"

#include <sys/stat.h>

#include <cerrno>

namespace Platform::ServiceManager {

ServiceControlManager::ServiceControlManager(std::string installFolder, std::string runtimeFolder)
    : installFolder_(std::move(installFolder)), runtimeFolder_(std::move(runtimeFolder)) {}

int ServiceControlManager::Open(std::optional<ServiceControlManager>& manager) {
    // Reset first, so after an error the caller holds an empty optional and not an earlier
    // manager.
    manager.reset();
    const std::optional<std::string> program = Platform::Processes::OwnExecutablePath();
    if (!program) return errno ? errno : ENOENT;
    const std::string::size_type slash = program->rfind('/');
    // "/opt/suite/helper" gives "/opt/suite"; a program directly under the root gives "", and the
    // "/" that OpenService adds still makes an absolute path.
    const std::string installFolder = slash == std::string::npos ? "." : program->substr(0, slash);
    const std::string runtimeFolder = ServiceManager::RuntimeFolder();
    // A folder nobody made yet only means that no service ever ran; one that others could have prepared is
    // never read.
    const int error = Detail::CheckRuntimeFolder(runtimeFolder);
    if (error != 0 && error != ENOENT) return error;
    manager.emplace(installFolder, runtimeFolder);
    return 0;
}

int ServiceControlManager::OpenService(const std::string& name, std::optional<ServiceHandle>& service) const {
    service.reset();
    const std::optional<InstalledService> installed = FindInstalledService(name);
    if (!installed) return ENOENT;
    const std::string programPath = installFolder_ + "/" + installed->programName;
    struct stat status {};
    // stat follows links, so a link to a regular file passes; a folder of that name counts as not
    // installed.
    if (::stat(programPath.c_str(), &status) != 0) return errno;
    if (!S_ISREG(status.st_mode)) return ENOENT;
    service.emplace(installed->name, programPath, runtimeFolder_);
    return 0;
}

}  // namespace Platform::ServiceManager
