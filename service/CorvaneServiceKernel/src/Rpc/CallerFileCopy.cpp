#include "Rpc/CallerFileCopy.h"

#include "ExceptionHelper/Exception.h"
#include "ProcessHelper/ForkedChild.h"

#include <boost/filesystem/path.hpp>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace CorvaneServiceKernel {
namespace Detail {

namespace {

// Everything the child needs, made before the fork: between fork and exit the child of a threaded process may
// only make system calls (another thread may have held the allocator's lock at the fork).
struct Plan {
    const char* folder;
    const char* name;
    const char* temporaryName;
    int source;
};

int WriteAll(int target, const char* bytes, ssize_t count) {
    while (count > 0) {
        const ssize_t written = ::write(target, bytes, static_cast<std::size_t>(count));
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes += written;
        count -= written;
    }
    return 0;
}

int Copy(int source, int target) {
    char buffer[16 * 1024];
    for (;;) {
        const ssize_t count = ::read(source, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (count == 0) return 0;
        if (const int error = WriteAll(target, buffer, count)) return error;
    }
}

// The child's work; 0 or the errno of the step that failed.
int CopyInChild(void* argument) {
    const Plan& plan = *static_cast<const Plan*>(argument);
    const int folder = ::open(plan.folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return errno;
    const int target = ::openat(folder, plan.temporaryName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (target < 0) return errno;
    int error = Copy(plan.source, target);
    // On disk before it takes the destination's name: a crash or a full disk must not leave the caller an empty
    // or cut-short file where a whole one was.
    if (!error && ::fsync(target) != 0) error = errno;
    if (::close(target) != 0 && !error) error = errno;
    if (!error && ::renameat(folder, plan.temporaryName, folder, plan.name) != 0) error = errno;
    if (error) ::unlinkat(folder, plan.temporaryName, 0);
    return error;
}

std::string TemporaryName() {
    std::random_device random;
    static const char digits[] = "0123456789abcdef";
    std::string name = ".corvane-";
    for (int i = 0; i < 16; ++i) name += digits[random() % 16];
    return name;
}

[[noreturn]] void Fail(const std::string& destination, int error) {
    BOOST_THROW_EXCEPTION(
        ExceptionHelper::Exception("Couldn't write file. Path: " + destination + ". Error: " + std::strerror(error)));
}

}  // namespace

void CopyFileAsCaller(const CallerIdentity& caller, int source, const std::string& destination) {
    // The system calls would read a name with a NUL in it only up to the NUL: another file than the one asked.
    if (destination.find('\0') != std::string::npos) Fail(destination, EINVAL);
    const boost::filesystem::path path(destination);
    // A relative path would be read from the service's working folder, which means nothing to the program.
    if (!path.is_absolute()) Fail(destination, EINVAL);
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == ".." || destination.back() == '/') Fail(destination, EISDIR);
    const std::string folder = path.parent_path().string();
    const std::string temporaryName = TemporaryName();
    const std::vector<gid_t> groups(caller.groups.begin(), caller.groups.end());
    if (::lseek(source, 0, SEEK_SET) < 0) Fail(destination, errno);

    Plan plan{folder.c_str(), name.c_str(), temporaryName.c_str(), source};
    const ProcessHelper::ChildIdentity identity{caller.uid, caller.gid, groups.data(), groups.size()};
    int error = 0;
    switch (ProcessHelper::RunAsUser(identity, &plan.source, 1, &CopyInChild, &plan, error)) {
        case ProcessHelper::ChildOutcome::Done:
        case ProcessHelper::ChildOutcome::NotRun:
            break;
        case ProcessHelper::ChildOutcome::IdentityRefused:
            error = EPERM;
            break;
    }
    if (error) Fail(destination, error);
}

}  // namespace Detail
}  // namespace CorvaneServiceKernel
