#include "Service.h"

#include "Logger/Log.h"
#include "PlatformServiceManager/ServiceControlManager.h"
#include "PlatformServiceManager/ServiceStatus.h"
#include "StringHelper/StringHelper.h"
#include "TimeHelper/Clock.h"

#include <boost/thread/thread.hpp>

#include <cerrno>

namespace ServiceHelper {

namespace {

using namespace Platform::ServiceManager;

const wchar_t* const Component = L"ServiceHelper";
const char* const StartFunction = "ServiceHelper::Service::Start";
const char* const StopFunction = "ServiceHelper::Service::Stop";

}  // namespace

constexpr int Service::StopPolls;
constexpr std::chrono::milliseconds Service::PollPause;

Service::Service(const std::wstring& name) : name_(StringHelper::ToNarrow(name)) {}

bool Service::Open(const char* function, std::optional<ServiceControlManager>& manager,
                   std::optional<ServiceHandle>& service, std::uint32_t& state) {
    if (const int error = ServiceControlManager::Open(manager)) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError, L"couldn't open sc manager. error: " << error);
        return false;
    }
    if (const int error = manager->OpenService(name_, service)) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError, L"couldn't open service. error: " << error);
        return false;
    }
    if (const int error = service->QueryState(state)) {
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError,
                             L"couldn't query service status. error: " << error);
        return false;
    }
    return true;
}

void Service::Start() {
    failed_ = false;
    CORVANE_LOG(Component, Logger::LevelInfo, L"starting service...");
    std::optional<ServiceControlManager> manager;
    std::optional<ServiceHandle> service;
    std::uint32_t state = 0;
    if (!Open(StartFunction, manager, service, state)) {
        failed_ = true;
        return;
    }
    CORVANE_LOG(Component, Logger::LevelInfo, L"service status=" << state);
    // A service in any other state is running or on its way somewhere: starting it again would be wrong. One on
    // its way out (stopping, or killed and still letting go of its lock) is waited for by the start.
    if (state != StateStopped && state != StateStopPending) return;
    // "service started" means that the service process has taken over, not that it reports running yet.
    if (const int error = service->Start()) {
        CORVANE_LOG(Component, Logger::LevelError, L"couldn't start service. error: " << error);
        failed_ = true;
        return;
    }
    CORVANE_LOG(Component, Logger::LevelInfo, L"service started");
}

void Service::Stop() {
    failed_ = false;
    CORVANE_LOG(Component, Logger::LevelInfo, L"stopping service...");
    std::optional<ServiceControlManager> manager;
    std::optional<ServiceHandle> service;
    std::uint32_t state = 0;
    if (!Open(StopFunction, manager, service, state)) {
        failed_ = true;
        return;
    }
    CORVANE_LOG(Component, Logger::LevelInfo, L"current service state=" << state);
    if (state == StateStopped) {
        CORVANE_LOG(Component, Logger::LevelInfo, L"service stopped");
        return;
    }
    if (state == StateStopPending) {
        const WaitEnd end = WaitWhileStopPending(*service, state);
        if (end != WaitEnd::OtherState) return;
    }
    if (boost::this_thread::interruption_requested()) return;
    if (const int error = service->Stop(state)) {
        // A service that ended on its own between the look at its state and the control (one that stopped itself
        // on a program's request) is stopped, as asked.
        std::uint32_t now = 0;
        if (error == ESRCH && service->QueryState(now) == 0 && now == StateStopped) {
            CORVANE_LOG_FUNCTION(Component, StopFunction, Logger::LevelInfo, L"service stopped");
            return;
        }
        CORVANE_LOG(Component, Logger::LevelError, L"couldn't control service. error: " << error);
        failed_ = true;
        return;
    }
    CORVANE_LOG(Component, Logger::LevelInfo, L"control service succeeded");
    if (state == StateStopped) return;
    WaitUntilStopped(*service, state);
}

Service::WaitEnd Service::WaitWhileStopPending(const ServiceHandle& service, std::uint32_t& state) {
    for (int pollsLeft = StopPolls; pollsLeft > 0; --pollsLeft) {
        if (!Poll(service, pollsLeft, state)) return WaitEnd::GaveUp;
        if (state == StateStopped) {
            CORVANE_LOG_FUNCTION(Component, StopFunction, Logger::LevelInfo, L"service stopped");
            return WaitEnd::Stopped;
        }
        if (state != StateStopPending) return WaitEnd::OtherState;
    }
    CORVANE_LOG_FUNCTION(Component, StopFunction, Logger::LevelError, L"couldn't stop service");
    failed_ = true;
    return WaitEnd::GaveUp;
}

Service::WaitEnd Service::WaitUntilStopped(const ServiceHandle& service, std::uint32_t& state) {
    for (int pollsLeft = StopPolls; pollsLeft > 0; --pollsLeft) {
        if (!Poll(service, pollsLeft, state)) return WaitEnd::GaveUp;
        if (state == StateStopped) {
            CORVANE_LOG_FUNCTION(Component, StopFunction, Logger::LevelInfo, L"service stopped");
            return WaitEnd::Stopped;
        }
    }
    CORVANE_LOG_FUNCTION(Component, StopFunction, Logger::LevelError, L"couldn't stop service");
    failed_ = true;
    return WaitEnd::GaveUp;
}

bool Service::Poll(const ServiceHandle& service, int pollsLeft, std::uint32_t& state) {
    if (boost::this_thread::interruption_requested()) return false;
    // The pause is an interruption point as well; a wait that is interrupted ends without a line.
    try {
        TimeHelper::Clock::System()->Sleep(PollPause);
    } catch (const boost::thread_interrupted&) {
        return false;
    }
    if (const int error = service.QueryState(state)) {
        CORVANE_LOG_FUNCTION(Component, StopFunction, Logger::LevelError,
                             L"couldn't query service status. error: " << error);
        failed_ = true;
        return false;
    }
    CORVANE_LOG_FUNCTION(Component, StopFunction, Logger::LevelDebug,
                         L"service status: " << state << L". retries count=" << pollsLeft - 1);
    return true;
}

}  // namespace ServiceHelper
