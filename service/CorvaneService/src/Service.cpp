#include "Service.h"

#include "CorvaneServiceKernel/IKernel.h"
#include "DllHelper/Dll.h"
#include "Logger/Log.h"
#include "Logger/LoggerHolder.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "PlatformServiceManager/ServiceDispatcher.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/function.hpp>
#include <boost/io/quoted.hpp>
#include <boost/make_shared.hpp>
#include <boost/signals2/connection.hpp>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace {

using namespace Platform::ServiceManager;

const wchar_t* const Component = L"CorvaneService";

// The exit code of a run that did not start or stop as asked, also carried by its stopped report.
constexpr std::uint32_t FailedExitCode = 1;

// How long the kernel and its modules have to stop and let go of everything once the stop began: 60 s, or the
// whole seconds of $CORVANE_SERVICE_STOP_BOUND (1 to 3600; tests shorten it).
std::chrono::seconds StopBound() {
    const char* text = std::getenv("CORVANE_SERVICE_STOP_BOUND");
    if (text && *text) {
        char* end = nullptr;
        const long seconds = std::strtol(text, &end, 10);
        if (*end == '\0' && seconds >= 1 && seconds <= 3600) return std::chrono::seconds(seconds);
    }
    return std::chrono::seconds(60);
}

// Watches the release of the kernel: past the stop bound the process ends at once, its stop reported as failed,
// however a module is stuck. A stopped service that stays is worse than one that ends without its last writes.
class StopBoundWatch {
  public:
    explicit StopBoundWatch(std::function<void()> overdue)
        : bound_(StopBound()), overdue_(std::move(overdue)), thread_([this] { Watch(); }) {}
    ~StopBoundWatch() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

  private:
    void Watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (changed_.wait_for(lock, bound_, [this] { return released_; })) return;
        CORVANE_LOG(Component, Logger::LevelFatal,
                    L"The kernel did not stop within " << bound_.count() << L" s: the service ends now");
        overdue_();
        ::_exit(static_cast<int>(FailedExitCode));
    }

    const std::chrono::seconds bound_;
    const std::function<void()> overdue_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
    std::thread thread_;
};

}  // namespace

Service* Service::instance_ = nullptr;

Service::Service(const std::wstring& name) : name_(name) {
    status_.serviceType = ServiceOwnProcess;
    status_.currentState = StateStartPending;
    status_.checkPoint = 0;
}

Service::~Service() = default;

void Service::SetInstance(Service* service) { instance_ = service; }

int Service::ExitCode() const {
    std::lock_guard<std::mutex> lock(statusMutex_);
    return failed_ ? static_cast<int>(FailedExitCode) : 0;
}

void Service::ServiceMain() {
    Service& service = *instance_;
    int error = 0;
    service.statusHandle_ = ServiceDispatcher::RegisterControlHandler(StringHelper::ToNarrow(service.name_),
                                                                      &Service::ControlHandler, error);
    if (!service.statusHandle_) {
        // Another instance holds the service's lock (or the run-time folder cannot be used): this one ends
        // without touching anything of the running one, and without a report, which it has no right to make.
        try {
            BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't RegisterServiceCtrlHandler", error));
        } catch (const boost::exception&) {
            CORVANE_LOG(Component, Logger::LevelFatal,
                        StringHelper::ToWide(boost::current_exception_diagnostic_information()));
        }
        std::lock_guard<std::mutex> lock(service.statusMutex_);
        service.failed_ = true;
        return;
    }
    Start();
}

void Service::ControlHandler(std::uint32_t control) {
    switch (control) {
        case ControlStop:
            Stop();
            break;
        case ControlShutdown:
            Shutdown();
            break;
        default:
            break;
    }
}

void Service::Start() {
    Service& service = *instance_;
    CORVANE_LOG(Component, Logger::LevelInfo, L"starting service");
    ServiceStatus(StateStartPending);

    // Acquired in this order and released in the reverse one, the library last: every object the kernel library
    // made is gone before it is unloaded.
    boost::shared_ptr<DllHelper::Dll> kernelLibrary;
    std::optional<DllHelper::Detail::DllFunction<CorvaneServiceKernel::SetKernelLoggerFunction>> setKernelLogger;
    std::optional<DllHelper::Detail::DllFunction<CorvaneServiceKernel::CreateKernelFunction>> createKernel;
    CorvaneServiceKernel::IKernelPtr kernel;
    std::optional<boost::signals2::scoped_connection> stopConnection;
    bool failed = false;
    try {
        const boost::filesystem::path kernelPath = ProcessHelper::Process::Path(nullptr).parent_path() /
                                                   DllHelper::LibraryFileName("CorvaneServiceKernel.dll");
        CORVANE_LOG(Component, Logger::LevelInfo,
                    L"kernel dll path: " << boost::io::quoted(StringHelper::ToWide(kernelPath.string()), L'&'));

        kernelLibrary = boost::make_shared<DllHelper::Dll>(kernelPath);
        setKernelLogger.emplace(kernelLibrary, "SetKernelLogger");
        (*setKernelLogger)(Logger::LoggerHolder::Instance().Get());
        createKernel.emplace(kernelLibrary, "CreateKernel");
        kernel = (*createKernel)();

        const boost::function<void()> request = StopRequest{&service};
        stopConnection.emplace(kernel->ConnectStopRequest(CorvaneServiceKernel::IKernel::StopRequestSlot(request)));
        ServiceStatus(StateRunning);

        service.stopEvent_.Wait();
    } catch (const boost::exception&) {
        CORVANE_LOG(Component, Logger::LevelFatal,
                    StringHelper::ToWide(boost::current_exception_diagnostic_information()));
        failed = true;
    } catch (const std::exception& failure) {
        CORVANE_LOG(Component, Logger::LevelFatal, StringHelper::ToWide(failure.what()));
        failed = true;
    }
    // No stop request may reach the service object once the kernel is going.
    stopConnection.reset();
    {
        const StopBoundWatch watch([&service] {
            {
                std::lock_guard<std::mutex> lock(service.statusMutex_);
                service.failed_ = true;
            }
            ServiceStatus(StateStopped);
        });
        kernel.reset();
    }
    createKernel.reset();
    setKernelLogger.reset();

    if (failed) {
        std::lock_guard<std::mutex> lock(service.statusMutex_);
        service.failed_ = true;
    }
    ServiceStatus(StateStopped);
    kernelLibrary.reset();
}

bool Service::ClaimStop() {
    Service& service = *instance_;
    std::lock_guard<std::mutex> lock(service.statusMutex_);
    if (service.stopping_) return false;
    service.stopping_ = true;
    return true;
}

// Each stop source claims the stop before it reports and sets the event, so a control that the dispatcher let
// through while another source was already stopping the service cannot report stop pending after stopped.
void Service::Stop() {
    if (!ClaimStop()) return;
    CORVANE_LOG(Component, Logger::LevelInfo, L"service stop request");
    ServiceStatus(StateStopPending);
    instance_->stopEvent_.Set();
}

void Service::Shutdown() {
    if (!ClaimStop()) return;
    CORVANE_LOG(Component, Logger::LevelInfo, L"service shutdown request");
    instance_->stopEvent_.Set();
}

void Service::StopRequest::operator()() const {
    if (!ClaimStop()) return;
    CORVANE_LOG(Component, Logger::LevelInfo, L"request service stop from kernel");
    ServiceStatus(StateStopPending);
    service->stopEvent_.Set();
}

void Service::ServiceStatus(std::uint32_t state) {
    Service& service = *instance_;
    std::lock_guard<std::mutex> lock(service.statusMutex_);
    CORVANE_LOG(Component, Logger::LevelInfo, L"set service status: " << state);
    ::Platform::ServiceManager::ServiceStatus& status = service.status_;
    status.currentState = state;
    status.win32ExitCode = state == StateStopped && service.failed_ ? FailedExitCode : 0;
    status.waitHint = 0;
    if (state == StateRunning || state == StateStopped)
        status.checkPoint = 0;
    else
        status.checkPoint = service.checkPoint_++;
    // Stop and shutdown are taken while the service runs; while it starts they wait until it runs, and once it
    // is stopping there is nothing left for them to do.
    status.controlsAccepted = state == StateRunning ? AcceptStop | AcceptShutdown : 0;
    if (!service.statusHandle_) return;
    if (const int error = service.statusHandle_->SetStatus(status))
        CORVANE_LOG(Component, Logger::LevelFatal, L"couldnt set service status. error=" << error);
}

void Service::StopEvent::Set() {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = true;
    signalled_.notify_all();
}

void Service::StopEvent::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    signalled_.wait(lock, [this] { return set_; });
}
