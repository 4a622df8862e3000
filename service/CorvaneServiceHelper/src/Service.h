#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace Platform::ServiceManager {
class ServiceControlManager;
class ServiceHandle;
}  // namespace Platform::ServiceManager

namespace ServiceHelper {

// Starts or stops one installed service through the service manager and logs every outcome. Each operation opens
// what it needs and lets go of it before it returns. The waits end early when the calling boost thread is asked
// to interrupt.
class Service {
  public:
    explicit Service(const std::wstring& name);

    void Start();
    void Stop();

    // Whether the last operation failed (it logged why).
    bool Failed() const { return failed_; }

    // A stop waits this many polls, a pause apart, for the service to report stopped: the kernel needs time to
    // run every module and server down.
    static constexpr int StopPolls = 1200;
    static constexpr std::chrono::milliseconds PollPause{100};

  private:
    enum class WaitEnd { Stopped, OtherState, GaveUp };

    bool Open(const char* function, std::optional<Platform::ServiceManager::ServiceControlManager>& manager,
              std::optional<Platform::ServiceManager::ServiceHandle>& service, std::uint32_t& state);
    WaitEnd WaitWhileStopPending(const Platform::ServiceManager::ServiceHandle& service, std::uint32_t& state);
    WaitEnd WaitUntilStopped(const Platform::ServiceManager::ServiceHandle& service, std::uint32_t& state);
    bool Poll(const Platform::ServiceManager::ServiceHandle& service, int pollsLeft, std::uint32_t& state);

    const std::string name_;
    bool failed_ = false;
};

}  // namespace ServiceHelper
