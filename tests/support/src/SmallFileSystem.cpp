#include "CorvaneTestSupport/SmallFileSystem.h"

#include <boost/filesystem/operations.hpp>

#include <sqlite3.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <thread>
#include <vector>

namespace CorvaneTestSupport {

SmallFileSystem::SmallFileSystem(boost::filesystem::path folder, std::uint64_t bytes, bool devices)
    : folder_(std::move(folder)),
      bytes_(bytes),
      options_("size=" + std::to_string(bytes) + ",mode=0755"),
      flags_(MS_NOSUID | (devices ? 0 : MS_NODEV)) {
    if (::geteuid() != 0) {
        why_ = "a file system of the test's own needs root";
        return;
    }
    boost::filesystem::create_directories(folder_);
    // A probe in a thread of its own: the machine (a container without the right) may refuse either step.
    std::thread probe([this] { why_ = Enter(); });
    probe.join();
}

int SmallFileSystem::Mount(const char*& step) const {
    // A new mount namespace for this thread (or process) alone, whose mounts never reach the host's: everything
    // is made private first, so the mount below does not travel back through a shared mount.
    step = "unshare";
    if (::unshare(CLONE_NEWNS) != 0) return errno;
    step = "making the mounts private";
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return errno;
    step = "mount";
    if (::mount("corvane-test", folder_.c_str(), "tmpfs", flags_, options_.c_str()) != 0) return errno;
    return 0;
}

std::string SmallFileSystem::Enter() const {
    const char* step = "";
    const int error = Mount(step);
    return error == 0 ? std::string() : std::string(step) + ": " + std::strerror(error);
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

void SmallFileSystem::FillWholly(const boost::filesystem::path& file, const boost::filesystem::path& root) {
    Fill(file);
    boost::system::error_code error;
    for (boost::filesystem::recursive_directory_iterator entry(root, error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->path() == file) continue;
        // A rollback journal kept between transactions (journal_mode persist) writes over its own blocks: they go
        // too, as when it was made anew for each transaction. None is open between transactions.
        const std::string name = entry->path().filename().string();
        const bool journal = name.size() > 8 && name.compare(name.size() - 8, 8, "-journal") == 0;
        const int held =
            ::open(entry->path().c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (journal ? O_TRUNC : 0));
        struct stat status {};
        if (held >= 0 && ::fstat(held, &status) == 0 && S_ISREG(status.st_mode) &&
            static_cast<off_t>(status.st_blocks) * 512 > status.st_size)
            ::fallocate(held, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, status.st_size,
                        static_cast<off_t>(status.st_blocks) * 512 - status.st_size + 4096);
        if (held >= 0) ::close(held);
    }
    // A write-ahead log writes over its own blocks once a checkpoint has reset it: each is checkpointed into its
    // database and cut to nothing (the room given back above lets the database take its pages), as a log that never
    // grew would be.
    for (boost::filesystem::recursive_directory_iterator entry(root, error), end; !error && entry != end;
         entry.increment(error)) {
        boost::system::error_code ignored;
        if (!boost::filesystem::exists(entry->path().string() + "-wal", ignored)) continue;
        sqlite3* store = nullptr;
        if (sqlite3_open_v2(entry->path().c_str(), &store, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
            sqlite3_wal_checkpoint_v2(store, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        sqlite3_close_v2(store);
    }
    // What was given back goes to the filler.
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (descriptor < 0) throw std::runtime_error("Couldn't open " + file.string() + ": " + std::strerror(errno));
    const std::vector<char> zeros(4096, 0);
    for (std::size_t size = zeros.size(); size > 0; size /= 2)
        while (::write(descriptor, zeros.data(), size) == static_cast<ssize_t>(size)) {
        }
    ::close(descriptor);
}

int SmallFileSystem::RunProgram(const std::vector<std::string>& arguments) const {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return 127;
    if (child == 0) {
        // Only system calls from here: another thread of the test may have held a lock at the fork.
        const char* step = "";
        if (Mount(step) != 0) ::_exit(127);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return 127;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}

}  // namespace CorvaneTestSupport
