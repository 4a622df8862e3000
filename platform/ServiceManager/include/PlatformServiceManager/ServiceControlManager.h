#pragma once

#include "PlatformServiceManager/ServiceHandle.h"

#include <optional>
#include <string>

namespace Platform::ServiceManager {

// The manager side: what a program that starts, stops or watches the installed services uses. Every operation
// returns 0 or the errno value of its failure, which callers log as the error number.
//
// Threads: the object holds only two folder names; any thread may use it.
class ServiceControlManager {
  public:
    // The services whose programs lie in installFolder, with their run-time files in runtimeFolder.
    ServiceControlManager(std::string installFolder, std::string runtimeFolder);

    // This machine's manager: the install folder is the running program's own folder (the service helper lies
    // beside the service program) and the run-time folder is RuntimeFolder(). Fails when the run-time folder
    // exists but cannot be trusted (EPERM: not owned by root or the caller, or writable by others; ENOTDIR).
    static int Open(std::optional<ServiceControlManager>& manager);

    // Opens an installed service. ENOENT when no service of that name is installed or its program is missing
    // from the install folder.
    int OpenService(const std::string& name, std::optional<ServiceHandle>& service) const;

    const std::string& InstallFolder() const { return installFolder_; }
    const std::string& RuntimeFolder() const { return runtimeFolder_; }

  private:
    std::string installFolder_;
    std::string runtimeFolder_;
};

}  // namespace Platform::ServiceManager
