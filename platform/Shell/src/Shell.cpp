#include "Platform/Shell.h"

#include "Platform/Processes.h"

#include <cerrno>
#include <mutex>

namespace Platform::Shell {

namespace {

// Programs are named by full path: a caller's PATH must not decide what runs.
int StartDetached(const std::string& program, std::vector<std::string> arguments) {
    Processes::StartRequest request;
    request.program = program;
    arguments.insert(arguments.begin(), program);
    request.arguments = std::move(arguments);
    request.detached = true;
    request.detachStandardStreams = true;
    Processes::Child child;
    return Processes::Start(request, child) ? 0 : errno;
}

class RealShell : public IShell {
  public:
    int Open(const std::string& target) override { return StartDetached("/usr/bin/xdg-open", {target}); }

    int RunAsAdministrator(const std::string& program, const std::vector<std::string>& arguments) override {
        std::vector<std::string> all{program};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return StartDetached("/usr/bin/pkexec", all);
    }

    int Reboot() override {
        Processes::StartRequest request;
        request.program = "/usr/bin/systemctl";
        request.arguments = {request.program, "reboot"};
        Processes::Child child;
        if (!Processes::Start(request, child)) return errno;
        int exitCode = 0;
        if (!child.Wait(exitCode)) return errno;
        return exitCode == 0 ? 0 : EPERM;
    }
};

std::mutex& ShellLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<IShell>& Installed() {
    static std::shared_ptr<IShell> shell = std::make_shared<RealShell>();
    return shell;
}

}  // namespace

std::shared_ptr<IShell> Current() {
    std::lock_guard<std::mutex> guard(ShellLock());
    return Installed();
}

void SetShellForTesting(std::shared_ptr<IShell> shell) {
    std::lock_guard<std::mutex> guard(ShellLock());
    Installed() = shell ? std::move(shell) : std::make_shared<RealShell>();
}

}  // namespace Platform::Shell
