#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

// The run-time files of an installed service. Every function returns 0 or an errno value.
//
// The pid file carries an open-file-description record lock (F_OFD_SETLK), not a flock: whoever asks sees that it
// is held with F_OFD_GETLK without taking a lock itself, so a poll of the state never makes a starting service
// believe that another instance runs. It belongs to the one open of the file the service keeps, not to the
// process: a classic record lock went with the first close of any descriptor of the file in that process, and the
// service opens its pid file again whenever a scan of its own walks the run-time folder (a full scan does), after
// which a stop found no holder and answered that the service was stopped while it ran on. Such a lock names no
// process, so the holder's id is the one it wrote into the file under the lock.
namespace Platform::ServiceManager::Detail {

std::string PidFilePath(const std::string& runtimeFolder, const std::string& installedName);
std::string StateFilePath(const std::string& runtimeFolder, const std::string& installedName);

// 0 when the folder can be trusted, ENOENT when it does not exist, EPERM when it belongs to neither root nor
// the caller or others may write to it, ENOTDIR when it is no folder (a link to one included).
int CheckRuntimeFolder(const std::string& folder);

// Creates the folder (mode 0755, whatever the umask) when missing, then checks it.
int CreateRuntimeFolder(const std::string& folder);

// The process holding the pid-file lock; 0 when nobody holds it or there is no pid file, -1 while it is held and the
// holder has not written its id yet (a run that is starting).
int LockHolder(const std::string& pidFile, pid_t& holder);

// Whether the lock holder is the previous run on its way out: it reported a stop (the state file beside the pid
// file), or its process is exiting, a zombie, or has a SIGKILL pending. Its lock goes within moments then.
bool RunIsEnding(pid_t holder, const std::string& stateFile);

// Opens the pid file, takes its lock and writes the caller's process id into it. EWOULDBLOCK when another
// process holds the lock; nothing is written then. A holder that is ending (RunIsEnding) is waited for, up to
// 10 s, so a start right after a kill or a stop does not fail on the old run's lock.
int LockPidFile(const std::string& pidFile, int& descriptor);

// "<pid> <state>", replaced as a whole (a new file renamed over the old), so a reader never sees half of it.
int WriteStateFile(const std::string& runtimeFolder, const std::string& installedName, pid_t pid, std::uint32_t state);
// False when the file is missing or does not read as written.
bool ReadStateFile(const std::string& stateFile, pid_t& pid, std::uint32_t& state);

}  // namespace Platform::ServiceManager::Detail
