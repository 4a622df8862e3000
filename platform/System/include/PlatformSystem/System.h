#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Facts about the machine and the user that the suite asked the operating system for by other means.
namespace Platform::System {

// The all-users application-data folder: $CORVANE_COMMON_APPDATA, else /var/lib.
std::string AllUsersDataFolder();

// The per-user application-data folder: $XDG_DATA_HOME, else <home>/.local/share. The environment and home
// are those of the user asked about (the caller's own when no environment is given).
std::optional<std::string> UserDataFolder(const std::vector<std::string>* environment = nullptr,
                                          const std::string& home = std::string());
// The per-user state folder (logs, crash reports): $XDG_STATE_HOME, else <home>/.local/state, as UserDataFolder.
std::optional<std::string> UserStateFolder(const std::vector<std::string>* environment = nullptr,
                                           const std::string& home = std::string());

// Where shortcuts for all users live: the applications folder of the first $XDG_DATA_DIRS entry, else
// /usr/local/share/applications.
std::string SharedApplicationsFolder();

// The home folder of a user, from the user database; empty when unknown.
std::string HomeOf(uid_t uid);
// The name of the user the process runs as; empty when unknown.
std::string UserName();

// The operating-system version the way the suite's version probe reads it.
struct VersionInfo {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t build = 0;
    std::uint32_t platformId = 0;  // what the probe reports for this platform; never a Windows family
    std::uint8_t productType = 0;
};
constexpr std::uint32_t PlatformIdLinux = 0x4C58;
// The running kernel's release numbers under PlatformIdLinux; false when they cannot be read.
bool ProbeVersion(VersionInfo& version);

// Whether the machine was started for repair: $CORVANE_SAFE_MODE set to "1" or "true", or the kernel command
// line asks for single-user, rescue or emergency mode.
bool IsSafeMode();
bool IsSafeModeCommandLine(const std::string& commandLine);

// The machine's identifier (/etc/machine-id, or the given file) in the form of a hardware UUID, upper-case
// 8-4-4-4-12; empty when the file cannot be read or is not 32 hexadecimal digits. Never waits: a file that is not
// a regular file (a pipe, a device) counts as unreadable. This identifier stays on the machine.
std::string MachineUuid(const std::string& path = "/etc/machine-id");

// The identifier the suite sends off the machine: HMAC-SHA256 of the raw machine identifier under a fixed
// application key, cut to 16 bytes and written as an upper-case 8-4-4-4-12 UUID with the version (4) and variant
// bits set. Stable per machine and the same in every program of the suite, yet it does not reveal the raw
// identifier. Empty when MachineUuid(path) is empty.
std::string ApplicationMachineUuid(const std::string& path = "/etc/machine-id");

// Whether a TCP connection to the address's host (and port: the address's, else 443 for https, else 80) can be
// made within the time-out. Only "http://" and "https://" addresses (in any case) can be reached: any other
// address, a bare host or path included, is not tried and gives false.
bool CanConnect(const std::string& address, std::chrono::milliseconds timeout);

}  // namespace Platform::System
