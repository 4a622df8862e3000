// A service program for tests of the service manager and the service helper: it runs as a service through the
// dispatcher and does nothing else. Tests copy it into an install folder under the service program's file name.
//
// Environment:
//   CORVANE_STAND_IN_JOURNAL      file that receives one line per event ("registered", "running", "control 1",
//                                 "stopped", "refused <error>")
//   CORVANE_STAND_IN_EXIT_AT_ONCE exit with this code before registering
//   CORVANE_STAND_IN_START_GATE   a FIFO: stay start pending until a line can be read from it
//   CORVANE_STAND_IN_STOP_GATE    a FIFO: stay stop pending until a line can be read from it
//   CORVANE_STAND_IN_READ_FILE    a file to open, read and close once running, as the service's own scan of its
//                                 run-time folder would (journaled "read" once done)

#include "PlatformServiceManager/ServiceDispatcher.h"
#include "PlatformServiceManager/ServiceStatus.h"

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

namespace {

using namespace Platform::ServiceManager;

void Journal(const std::string& line) {
    const char* path = std::getenv("CORVANE_STAND_IN_JOURNAL");
    if (!path) return;
    std::ofstream(path, std::ios::app) << line << std::endl;
}

void PassGate(const char* variable) {
    const char* path = std::getenv(variable);
    if (!path) return;
    std::ifstream gate(path);
    std::string line;
    std::getline(gate, line);
}

class StandIn {
  public:
    void Main() {
        int error = 0;
        handle_ = ServiceDispatcher::RegisterControlHandler(
            "StandIn", [this](std::uint32_t control) { Control(control); }, error);
        if (!handle_) {
            Journal("refused " + std::to_string(error));
            exitCode_ = 3;
            return;
        }
        Journal("registered");
        Report(StateStartPending);
        PassGate("CORVANE_STAND_IN_START_GATE");
        // Written first: a control held while starting is delivered as soon as the report is made.
        Journal("running");
        Report(StateRunning);
        if (const char* file = std::getenv("CORVANE_STAND_IN_READ_FILE")) {
            std::string text;
            std::getline(std::ifstream(file), text);
            Journal("read");
        }
        {
            std::unique_lock<std::mutex> lock(mutex_);
            stopped_.wait(lock, [this] { return stopRequested_; });
        }
        PassGate("CORVANE_STAND_IN_STOP_GATE");
        Report(StateStopped);
        Journal("stopped");
    }

    void Release() { handle_.reset(); }
    int ExitCode() const { return exitCode_; }

  private:
    void Control(std::uint32_t control) {
        Journal("control " + std::to_string(control));
        if (control == ControlStop) Report(StateStopPending);
        std::lock_guard<std::mutex> lock(mutex_);
        stopRequested_ = true;
        stopped_.notify_all();
    }

    void Report(std::uint32_t state) {
        ServiceStatus status;
        status.currentState = state;
        status.controlsAccepted = state == StateRunning ? AcceptStop | AcceptShutdown : 0;
        handle_->SetStatus(status);
    }

    std::shared_ptr<StatusHandle> handle_;
    int exitCode_ = 0;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopRequested_ = false;
};

}  // namespace

int main() {
    ServiceDispatcher::BlockControlSignals();
    if (const char* code = std::getenv("CORVANE_STAND_IN_EXIT_AT_ONCE")) return std::atoi(code);
    StandIn standIn;
    const int error = ServiceDispatcher::Run("StandIn", [&standIn] { standIn.Main(); });
    standIn.Release();
    return error != 0 ? 2 : standIn.ExitCode();
}
