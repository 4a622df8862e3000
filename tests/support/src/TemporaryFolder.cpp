/*
 * Gives tests temporary folders that vanish with their object, plain helpers to write and read
 * whole files, and a pair of functions for paths longer than the system accepts in one call. The
 * deep helpers walk one folder at a time with openat and mkdirat relative to an open descriptor,
 * so the kernel is handed single names instead of the full path.
 */
#include "CorvaneTestSupport/TemporaryFolder.h"

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace CorvaneTestSupport {

boost::filesystem::path TestRunRoot() {
    const char* root = std::getenv("CORVANE_TEST_RUN_ROOT");
    if (!root) throw std::runtime_error("CORVANE_TEST_RUN_ROOT is not set: tests must run through the test main");
    return root;
}

TemporaryFolder::TemporaryFolder(Place place) {
    if (place == Place::Memory) {
        std::string memory = "/dev/shm/corvane-test-XXXXXX";
        // mkdtemp replaces the X's in the string itself, so memory holds the real name afterwards.
        // If it fails, the folder is made below the run root instead, so asking for memory is a
        // preference and not a guarantee.
        if (::mkdtemp(memory.data())) {
            path_ = memory;
            return;
        }
    }
    static std::atomic<unsigned> counter{0};
    path_ = TestRunRoot() / ("tmp-" + std::to_string(counter++));
    boost::filesystem::create_directories(path_);
}

TemporaryFolder::~TemporaryFolder() {
    // Errors are swallowed, because a destructor must not throw.
    boost::system::error_code ignored;
    boost::filesystem::remove_all(path_, ignored);
}

void WriteFile(const boost::filesystem::path& path, const std::string& bytes) {
    if (path.has_parent_path()) boost::filesystem::create_directories(path.parent_path());
    std::ofstream out(path.string(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state too, so it is reported here as well.
    if (!out) throw std::runtime_error("couldn't write " + path.string());
}

std::string ReadFile(const boost::filesystem::path& path) {
    std::ifstream in(path.string(), std::ios::binary);
    if (!in) throw std::runtime_error("couldn't read " + path.string());
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

namespace {

// A descriptor closed when it goes.
struct Descriptor {
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    // Copying is forbidden because two owners would close the same number twice, and it may by
    // then belong to another file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    void Reset(int other) {
        if (fd >= 0) ::close(fd);
        fd = other;
    }
    int fd;
};

}  // namespace

// Adds levels until the finished path is longer than the given number of bytes. With top "/t",
// folder "dddd", file "f" and 10 bytes, the total would be 4, then 9, then 14, so two folders are
// made and "/t/dddd/dddd/f" is returned. Levels that already exist are reused.
boost::filesystem::path WriteDeepFile(const boost::filesystem::path& top, std::size_t bytes,
                                      const std::string& folderName, const std::string& fileName,
                                      const std::string& content) {
    boost::filesystem::create_directories(top);
    Descriptor folder(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::string path = top.string();
    while (folder.fd >= 0 && path.size() + 1 + fileName.size() <= bytes) {
        if (::mkdirat(folder.fd, folderName.c_str(), 0755) != 0 && errno != EEXIST) break;
        // The new folder is opened before Reset closes its parent, since the call is relative to
        // the parent. A failure stores a negative descriptor, which ends the loop.
        folder.Reset(::openat(folder.fd, folderName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        path += "/" + folderName;
    }
    // Tells a finished loop from one that broke off: after a failed mkdirat the descriptor is
    // still good, but the path is too short.
    if (folder.fd < 0 || path.size() + 1 + fileName.size() <= bytes)
        throw std::runtime_error("couldn't make a deep folder below " + top.string());
    const Descriptor file(
        ::openat(folder.fd, fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (file.fd < 0 || ::write(file.fd, content.data(), content.size()) != static_cast<ssize_t>(content.size()))
        throw std::runtime_error("couldn't write a file below " + top.string());
    return path + "/" + fileName;
}

bool DeepPathExists(const boost::filesystem::path& path) {
    Descriptor current(::open(path.is_absolute() ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (const boost::filesystem::path& element : path.relative_path()) {
        if (current.fd < 0) return false;
        // The last element may be a file, as O_DIRECTORY isn't asked for. With O_PATH and
        // O_NOFOLLOW a symbolic link is opened itself, so a dangling one at the end counts as
        // existing, while one in the middle makes the next step fail.
        current.Reset(::openat(current.fd, element.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    }
    return current.fd >= 0;
}

}  // namespace CorvaneTestSupport
