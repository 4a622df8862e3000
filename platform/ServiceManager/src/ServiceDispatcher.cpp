/*
 * Runs the service's main function on its own thread while the calling thread turns signals into
 * controls and hands them to the service. Run publishes the shared state through a process-wide
 * weak pointer, and RegisterControlHandler, called from the service, picks it up there. The
 * calling thread sleeps in poll on two descriptors: the signalfd for arriving controls and the
 * eventfd for a new handler, a new report or the end of the service.
 */
#include "PlatformServiceManager/ServiceDispatcher.h"

#include "DispatcherState.h"
#include "PlatformProcesses/Processes.h"
#include "PlatformServiceManager/InstalledServices.h"
#include "PlatformServiceManager/ServiceStatus.h"
#include "RuntimeFiles.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

namespace Platform::ServiceManager {

namespace {

// One set serves both the thread mask and the signalfd, so the signals blocked are exactly the
// signals read.
sigset_t ControlSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    return signals;
}

// Guards the pointer below, which Run sets and clears and RegisterControlHandler reads on another
// thread.
std::mutex currentMutex;
// Weak, so it never prolongs the state's life; Run and the status handles own it. Empty outside
// Run, which is how RegisterControlHandler knows to answer EINVAL.
std::weak_ptr<Detail::DispatcherState> current;

std::uint32_t ControlOf(std::uint32_t signal) { return signal == SIGINT ? ControlShutdown : ControlStop; }

// Reads every control signal waiting on the descriptor.
void ReadControls(int signalDescriptor, Detail::DispatcherState& state) {
    // The descriptor is non-blocking, so the loop ends with a failed read once no signal is
    // pending. Equal signals that were pending together arrive as one, so two quick SIGTERMs may
    // post a single stop.
    for (;;) {
        signalfd_siginfo information{};
        const ssize_t got = ::read(signalDescriptor, &information, sizeof information);
        if (got < 0 && errno == EINTR) continue;
        if (got != static_cast<ssize_t>(sizeof information)) return;
        state.Post(ControlOf(information.ssi_signo));
    }
}

// One read sets the eventfd counter back to zero, however many wakes it had collected; on an empty
// counter it returns at once.
void Drain(int eventDescriptor) {
    std::uint64_t count = 0;
    ssize_t ignored;
    do {
        ignored = ::read(eventDescriptor, &count, sizeof count);
    } while (ignored < 0 && errno == EINTR);
}

}  // namespace

void ServiceDispatcher::BlockControlSignals() {
    const sigset_t signals = ControlSignals();
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

int ServiceDispatcher::Run(const std::string& serviceName, const ServiceMain& serviceMain) {
    // Must come before the service thread starts, which inherits the mask: a signal left unblocked
    // in some thread would take its default action there instead of reaching the signalfd.
    BlockControlSignals();
    const sigset_t signals = ControlSignals();
    const int signalDescriptor = ::signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signalDescriptor < 0) return errno;
    const int eventDescriptor = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (eventDescriptor < 0) {
        const int error = errno;
        ::close(signalDescriptor);
        return error;
    }

    const char* notify = std::getenv("NOTIFY_SOCKET");
    std::string notifySocket = notify ? notify : "";
    Platform::Processes::SetEnvironmentVariable("NOTIFY_SOCKET", std::nullopt);
    // The state owns the event descriptor: status handles outlive this call and may still wake it.
    const auto state = std::make_shared<Detail::DispatcherState>(eventDescriptor, std::move(notifySocket));
    {
        std::lock_guard<std::mutex> lock(currentMutex);
        // Another Run is still active. Only the signal descriptor is closed by hand, since the new
        // state closes the eventfd when it goes out of scope.
        if (current.lock()) {
            ::close(signalDescriptor);
            return EBUSY;
        }
        current = state;
    }

    std::atomic<bool> ended{false};
    std::thread serviceThread;
    try {
        // The service thread is joined below, before this call returns, whatever ended it.
        serviceThread = std::thread([&serviceMain, &ended, state] {
            serviceMain();
            // Set before the wake, so the loop that wakes up finds it true; the other way round it
            // could go back into a poll that nothing ends.
            ended = true;
            state->Wake();
        });
    } catch (const std::system_error& failure) {
        {
            std::lock_guard<std::mutex> lock(currentMutex);
            current.reset();
        }
        ::close(signalDescriptor);
        return failure.code().value() ? failure.code().value() : EAGAIN;
    }

    pollfd watched[2] = {{signalDescriptor, POLLIN, 0}, {eventDescriptor, POLLIN, 0}};
    // Draining comes before TakeDeliverable: a report made after the drain leaves the eventfd
    // readable, and the next poll returns at once. Draining last could swallow that wake and leave
    // an accepted control held.
    while (!ended) {
        const int ready = ::poll(watched, 2, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (watched[0].revents & POLLIN) ReadControls(signalDescriptor, *state);
        if (watched[1].revents & POLLIN) Drain(eventDescriptor);
        std::uint32_t control = 0;
        Detail::DispatcherState::ControlHandler handler;
        while (state->TakeDeliverable(control, handler)) handler(control);
    }
    // The thread uses serviceMain and ended by reference, so this call may not return before it
    // has finished.
    serviceThread.join();

    {
        std::lock_guard<std::mutex> lock(currentMutex);
        current.reset();
    }
    ::close(signalDescriptor);
    (void)serviceName;  // a service of its own process is found by its program, never by this name
    return 0;
}

std::shared_ptr<StatusHandle> ServiceDispatcher::RegisterControlHandler(const std::string& serviceName,
                                                                        const ControlHandler& handler, int& error) {
    (void)serviceName;
    std::shared_ptr<Detail::DispatcherState> state;
    {
        std::lock_guard<std::mutex> lock(currentMutex);
        state = current.lock();
    }
    if (!state) {
        error = EINVAL;
        return nullptr;
    }
    const std::optional<std::string> program = Platform::Processes::OwnExecutablePath();
    if (!program) {
        error = errno ? errno : ENOENT;
        return nullptr;
    }
    // "/opt/suite/service" gives "service". Without a slash, rfind returns npos, and npos + 1
    // wraps to 0, which keeps the whole string.
    const std::string programName = program->substr(program->rfind('/') + 1);
    const std::optional<InstalledService> installed = FindInstalledServiceByProgram(programName);
    if (!installed) {
        error = ENOENT;
        return nullptr;
    }
    const std::string runtimeFolder = RuntimeFolder();
    if ((error = Detail::CreateRuntimeFolder(runtimeFolder)) != 0) return nullptr;
    int pidFile = -1;
    // The lock is taken before the handler is set, so an instance that loses to another one
    // returns here with no control able to reach its handler.
    if ((error = Detail::LockPidFile(Detail::PidFilePath(runtimeFolder, installed->name), pidFile)) != 0)
        return nullptr;
    auto handle = std::make_shared<StatusHandle>(runtimeFolder, installed->name, pidFile, state, state->NotifySocket());
    // Controls that arrived since Run began are still held; they go to this handler once a report
    // accepts them.
    state->SetHandler(handler);
    error = 0;
    return handle;
}

}  // namespace Platform::ServiceManager
