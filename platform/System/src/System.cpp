#include "PlatformSystem/System.h"

#include <fcntl.h>
#include <netdb.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace Platform::System {

namespace {

std::optional<std::string> Lookup(const std::vector<std::string>* environment, const std::string& name) {
    if (!environment) {
        const char* value = std::getenv(name.c_str());
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    const std::string prefix = name + "=";
    for (const std::string& entry : *environment)
        if (entry.compare(0, prefix.size(), prefix) == 0) return entry.substr(prefix.size());
    return std::nullopt;
}

bool IsAbsolute(const std::optional<std::string>& path) { return path && !path->empty() && (*path)[0] == '/'; }

}  // namespace

std::string AllUsersDataFolder() {
    const char* folder = std::getenv("CORVANE_COMMON_APPDATA");
    return folder && *folder ? folder : "/var/lib";
}

namespace {

// A folder of the XDG base directories: the variable when it names an absolute path, else `fallback` below the home.
std::optional<std::string> BaseFolder(const char* variable, const char* fallback,
                                      const std::vector<std::string>* environment, const std::string& home) {
    const auto folder = Lookup(environment, variable);
    if (IsAbsolute(folder)) return folder;
    std::string base = home;
    if (base.empty()) {
        const auto fromEnvironment = Lookup(environment, "HOME");
        if (IsAbsolute(fromEnvironment)) base = *fromEnvironment;
    }
    if (base.empty() && !environment) base = HomeOf(::geteuid());
    if (base.empty()) return std::nullopt;
    return base + fallback;
}

}  // namespace

std::optional<std::string> UserDataFolder(const std::vector<std::string>* environment, const std::string& home) {
    return BaseFolder("XDG_DATA_HOME", "/.local/share", environment, home);
}

std::optional<std::string> UserStateFolder(const std::vector<std::string>* environment, const std::string& home) {
    return BaseFolder("XDG_STATE_HOME", "/.local/state", environment, home);
}

std::string SharedApplicationsFolder() {
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string first = dirs ? std::string(dirs).substr(0, std::string(dirs).find(':')) : std::string();
    if (first.empty() || first[0] != '/') first = "/usr/local/share";
    return first + "/applications";
}

std::string HomeOf(uid_t uid) {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return std::string();
    return found->pw_dir;
}

std::string UserName() {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return std::string();
    return found->pw_name;
}

bool ProbeVersion(VersionInfo& version) {
    utsname names{};
    if (::uname(&names) != 0) return false;
    unsigned major = 0, minor = 0, build = 0;
    if (std::sscanf(names.release, "%u.%u.%u", &major, &minor, &build) < 2) return false;
    version.major = major;
    version.minor = minor;
    version.build = build;
    version.platformId = PlatformIdLinux;
    version.productType = 0;
    return true;
}

bool IsSafeModeCommandLine(const std::string& commandLine) {
    std::istringstream words(commandLine);
    std::string word;
    while (words >> word) {
        if (word == "single" || word == "rescue" || word == "emergency" || word == "-s" ||
            word == "systemd.unit=rescue.target" || word == "systemd.unit=emergency.target")
            return true;
    }
    return false;
}

bool IsSafeMode() {
    if (const char* setting = std::getenv("CORVANE_SAFE_MODE")) {
        const std::string value = setting;
        if (value == "1" || value == "true") return true;
    }
    std::ifstream commandLine("/proc/cmdline");
    std::string text;
    std::getline(commandLine, text);
    return IsSafeModeCommandLine(text);
}

std::string MachineUuid(const std::string& path) {
    // Non-blocking open so that a pipe or device in place of the file cannot hold the caller.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::string();
    struct stat status {};
    char buffer[64];
    ssize_t length = -1;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) length = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (length < 32) return std::string();
    std::string id(buffer, static_cast<std::size_t>(length));
    while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back()))) id.pop_back();
    if (id.size() != 32) return std::string();
    std::string uuid;
    for (std::size_t i = 0; i < id.size(); ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(id[i]))) return std::string();
        if (i == 8 || i == 12 || i == 16 || i == 20) uuid += '-';
        uuid += static_cast<char>(std::toupper(static_cast<unsigned char>(id[i])));
    }
    return uuid;
}

std::string ApplicationMachineUuid(const std::string& path) {
    const std::string raw = MachineUuid(path);
    if (raw.empty()) return std::string();
    // Fixed for the suite: changing it changes the identifier every service has seen from this machine.
    static const unsigned char applicationKey[16] = {0x5c, 0x1e, 0x93, 0x2a, 0xd7, 0x48, 0x0b, 0xf6,
                                                     0x81, 0x3d, 0xc4, 0x6e, 0x27, 0xa9, 0x50, 0x1f};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (!::HMAC(EVP_sha256(), applicationKey, sizeof applicationKey, reinterpret_cast<const unsigned char*>(raw.data()),
                raw.size(), digest, &digestLength) ||
        digestLength < 16)
        return std::string();
    digest[6] = static_cast<unsigned char>((digest[6] & 0x0F) | 0x40);
    digest[8] = static_cast<unsigned char>((digest[8] & 0x3F) | 0x80);
    static const char hex[] = "0123456789ABCDEF";
    std::string uuid;
    for (std::size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) uuid += '-';
        uuid += hex[digest[i] >> 4];
        uuid += hex[digest[i] & 0x0F];
    }
    return uuid;
}

bool CanConnect(const std::string& address, std::chrono::milliseconds timeout) {
    // Only web addresses count: whoever asks opens a reachable address with the shell, and another scheme (a
    // file, a script, a bare path) would open a local file or program.
    const std::size_t scheme = address.find("://");
    if (scheme == std::string::npos) return false;
    std::string name = address.substr(0, scheme);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name != "http" && name != "https") return false;
    std::string port = name == "https" ? "443" : "80";
    std::string rest = address.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    const std::size_t at = rest.rfind('@');
    if (at != std::string::npos) rest = rest.substr(at + 1);
    std::string host = rest;
    if (!rest.empty() && rest[0] == '[') {  // [v6 address]:port
        const std::size_t close = rest.find(']');
        if (close == std::string::npos) return false;
        host = rest.substr(1, close - 1);
        if (close + 1 < rest.size() && rest[close + 1] == ':') port = rest.substr(close + 2);
    } else if (const std::size_t colon = rest.rfind(':'); colon != std::string::npos) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    }
    if (host.empty()) return false;

    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &results) != 0) return false;
    bool connected = false;
    for (addrinfo* candidate = results; candidate && !connected; candidate = candidate->ai_next) {
        const int fd = ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                candidate->ai_protocol);
        if (fd < 0) continue;
        if (::connect(fd, candidate->ai_addr, candidate->ai_addrlen) == 0) {
            connected = true;
        } else if (errno == EINPROGRESS) {
            pollfd watch{fd, POLLOUT, 0};
            if (::poll(&watch, 1, static_cast<int>(timeout.count())) == 1) {
                int error = 0;
                socklen_t length = sizeof error;
                connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
            }
        }
        ::close(fd);
    }
    ::freeaddrinfo(results);
    return connected;
}

}  // namespace Platform::System
