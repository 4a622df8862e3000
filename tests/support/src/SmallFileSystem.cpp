#include "CorvaneTestSupport/SmallFileSystem.h"

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <thread>
#include <vector>

namespace CorvaneTestSupport {

SmallFileSystem::SmallFileSystem(boost::filesystem::path folder, std::uint64_t bytes)
    : folder_(std::move(folder)), bytes_(bytes) {
    if (::geteuid() != 0) {
        why_ = "a file system of the test's own needs root";
        return;
    }
    boost::filesystem::create_directories(folder_);
    // A probe in a thread of its own: the machine (a container without the right) may refuse either step.
    std::thread probe([this] { why_ = Enter(); });
    probe.join();
}

std::string SmallFileSystem::Enter() const {
    // A new mount namespace for this thread alone, whose mounts never reach the host's: everything is made
    // private first, so the mount below does not travel back through a shared mount.
    if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("making the mounts private: ") + std::strerror(errno);
    const std::string options = "size=" + std::to_string(bytes_) + ",mode=0755";
    if (::mount("corvane-test", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        return std::string("mount: ") + std::strerror(errno);
    return std::string();
}

void SmallFileSystem::Run(const std::function<void(const boost::filesystem::path& root)>& body) const {
    std::exception_ptr failure;
    std::thread inside([&] {
        try {
            const std::string why = Enter();
            if (!why.empty()) throw std::runtime_error(why);
            body(folder_);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    inside.join();
    if (failure) std::rethrow_exception(failure);
}

void SmallFileSystem::Fill(const boost::filesystem::path& file) {
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) throw std::runtime_error("Couldn't create " + file.string() + ": " + std::strerror(errno));
    const std::vector<char> zeros(4096, 0);
    // Smaller and smaller writes take the last partial pages too.
    for (std::size_t size = zeros.size(); size > 0; size /= 2)
        while (::write(descriptor, zeros.data(), size) == static_cast<ssize_t>(size)) {
        }
    ::close(descriptor);
}

void SmallFileSystem::InChild(const std::function<void()>& start) const {
    if (!Enter().empty()) ::_exit(127);
    start();
    ::_exit(127);
}

}  // namespace CorvaneTestSupport
