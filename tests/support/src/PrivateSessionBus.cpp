/*
 * Runs a dbus-daemon of the test's own, listening on a Unix socket in the object's folder. The
 * constructor writes the configuration, forks and executes the daemon, and returns only once the
 * socket accepts a connection; if the daemon ends or stays silent, it throws. A positive pid_
 * means there is a child still to be stopped and reaped, which Stop() does for both the destructor
 * and the time-out.
 */
#include "CorvaneTestSupport/PrivateSessionBus.h"

#include "CorvaneTestSupport/Wait.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace CorvaneTestSupport {

namespace {

std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    // An unset or empty PATH falls back to the two usual folders; an empty entry within it means
    // the current folder.
    std::istringstream folders(path && *path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    throw std::runtime_error(name + " is not installed (tools/install-dependencies installs it)");
}

// Connecting proves that somebody listens, which the mere presence of the socket file would not.
// The zeroed address and the copy limited to one byte less keep the path terminated.
bool Accepts(const boost::filesystem::path& socket) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

std::string XmlText(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

}  // namespace

PrivateSessionBus::PrivateSessionBus(const std::vector<std::string>& admittedUsers) {
    socket_ = folder_.Path() / "bus";
    // The path must leave room for its terminating null: where sun_path has 108 bytes, as on
    // Linux, 107 characters pass and 108 are refused.
    if (socket_.string().size() >= sizeof(sockaddr_un{}.sun_path))
        throw std::runtime_error("The private bus's socket path is too long: " + socket_.string());
    address_ = "unix:path=" + socket_.string();

    // A session bus that lets its clients own and call anything, as a login session's does, and that knows no
    // service folder, so no name is ever activated outside the test.
    std::string admitted;
    for (const std::string& user : admittedUsers) admitted += "    <allow user=\"" + XmlText(user) + "\"/>\n";
    const boost::filesystem::path configuration = folder_.Path() / "bus.conf";
    WriteFile(configuration,
              "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
              "<busconfig>\n"
              "  <type>session</type>\n"
              "  <listen>unix:path=" + XmlText(socket_.string()) + "</listen>\n"
              "  <auth>EXTERNAL</auth>\n"
              "  <policy context=\"default\">\n" + admitted +
              "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
              "    <allow eavesdrop=\"true\"/>\n"
              "    <allow own=\"*\"/>\n"
              "  </policy>\n"
              "</busconfig>\n");
    if (!admittedUsers.empty()) {
        // Admitted users reach the socket through the folder.
        ::chmod(folder_.Path().c_str(), 0755);
    }

    // Everything the child needs is made before the fork: after it only async-signal-safe calls run.
    const std::string program = FindProgram("dbus-daemon");
    const std::string configurationArgument = "--config-file=" + configuration.string();
    const boost::filesystem::path log = folder_.Path() / "bus.log";
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(configurationArgument.c_str()),
                          const_cast<char*>("--nofork"), const_cast<char*>("--nopidfile"),
                          const_cast<char*>("--nosyslog"), nullptr};
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (child == 0) {
        // The copies made by dup2 don't inherit close-on-exec, so the daemon keeps its standard
        // streams while the descriptors opened here close at execv.
        const int output = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (output >= 0) {
            ::dup2(output, STDOUT_FILENO);
            ::dup2(output, STDERR_FILENO);
        }
        const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (input >= 0) ::dup2(input, STDIN_FILENO);
        ::execv(program.c_str(), argv);
        ::_exit(127);
    }
    pid_ = child;

    bool ended = false;
    if (!PollUntil(
            [&] {
                int status = 0;
                // Checked before the socket, so a daemon that fails at start ends the wait at once
                // instead of using up the 20 seconds.
                ended = ::waitpid(pid_, &status, WNOHANG) == pid_;
                return ended || Accepts(socket_);
            },
            std::chrono::seconds(20))) {
        // The destructor doesn't run when a constructor throws, so the child has to be stopped
        // here.
        Stop();
        throw std::runtime_error("dbus-daemon did not listen within 20 seconds");
    }
    if (ended) {
        // waitpid has already reaped the child, and its number may be given to another process, so
        // it must not be signalled later.
        pid_ = -1;
        std::string output;
        try {
            // The log is only an aid to the message: if it can't be read, the error is thrown
            // without it.
            output = ReadFile(log);
        } catch (const std::exception&) {
        }
        throw std::runtime_error("dbus-daemon ended at start: " + output);
    }
}

PrivateSessionBus::~PrivateSessionBus() { Stop(); }

void PrivateSessionBus::Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    // Any result but 0 ends the wait, including -1 when there is no such child. After 10 seconds
    // SIGKILL, which can't be caught or ignored, lets the blocking waitpid finish.
    if (!PollUntil([&] { return ::waitpid(pid_, &status, WNOHANG) != 0; }, std::chrono::seconds(10))) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
}

}  // namespace CorvaneTestSupport
