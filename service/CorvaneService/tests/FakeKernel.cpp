// A stand-in for the service kernel library, for the tests of the service program only: it exports the kernel's
// two entry points, logs through the logger the host hands over, and holds one socket in the socket folder for
// as long as it lives, as the real kernel holds its remote-call sockets.
//
// Environment:
//   CORVANE_FAKE_KERNEL_CONTROL    a FIFO the kernel reads lines from: "stop" raises the stop request, "start"
//                                  lets a held start go on, "cwd" logs the process's working folder
//   CORVANE_FAKE_KERNEL_HOLD_START "1": CreateKernel waits for "start"
//   CORVANE_FAKE_KERNEL_FAIL       "1": CreateKernel fails with "kernel start failed"
//   CORVANE_FAKE_KERNEL_HANG_STOP  "1": the kernel's release never ends, as a module stuck in its stop would

#include "CorvaneServiceKernel/IKernel.h"
#include "DllHelper/DllObject.h"
#include "ExceptionHelper/Exception.h"
#include "Logger/Log.h"
#include "Logger/LoggerHolder.h"

#include <boost/signals2/signal.hpp>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

const wchar_t* const Component = L"FakeKernel";

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string SocketPath() { return Variable("CORVANE_RPC_DIR") + "/fake-kernel"; }

class FakeKernel : public CorvaneServiceKernel::IKernel {
  public:
    FakeKernel() {
        CORVANE_LOG(Component, Logger::LevelInfo, L"init kernel");
        control_ = ::open(Variable("CORVANE_FAKE_KERNEL_CONTROL").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        quit_ = ::eventfd(0, EFD_CLOEXEC);
        if (Variable("CORVANE_FAKE_KERNEL_HOLD_START") == "1")
            while (NextLine() != "start") {
            }
        Listen();
        // Stopped and joined by the destructor.
        reader_ = std::thread([this] {
            for (std::string line; (line = NextLine()) != "quit";)
                if (line == "stop") {
                    stopRequest_();
                } else if (line == "cwd") {
                    char folder[4096] = "";
                    CORVANE_LOG(Component, Logger::LevelInfo,
                                L"working folder=" << (::getcwd(folder, sizeof folder) ? folder : "?"));
                }
        });
        CORVANE_LOG(Component, Logger::LevelInfo, L"kernel started");
    }

    ~FakeKernel() override {
        if (Variable("CORVANE_FAKE_KERNEL_HANG_STOP") == "1") {
            CORVANE_LOG(Component, Logger::LevelInfo, L"kernel stop hangs");
            for (;;) ::pause();
        }
        const std::uint64_t one = 1;
        if (::write(quit_, &one, sizeof one) != sizeof one) std::abort();
        reader_.join();
        ::close(listener_);
        ::unlink(SocketPath().c_str());
        ::close(control_);
        ::close(quit_);
        CORVANE_LOG(Component, Logger::LevelInfo, L"kernel stopped");
    }

    boost::signals2::connection ConnectStopRequest(const StopRequestSlot& slot) override {
        return stopRequest_.connect(slot);
    }

  private:
    void Listen() {
        // The socket folder is the kernel's to make.
        ::mkdir(Variable("CORVANE_RPC_DIR").c_str(), 0755);
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, SocketPath().c_str(), sizeof address.sun_path - 1);
        ::unlink(address.sun_path);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 8) != 0)
            BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't listen on " + SocketPath()));
    }

    // The next line from the control FIFO, or "quit" once the kernel is going.
    std::string NextLine() {
        for (;;) {
            const std::string::size_type end = pending_.find('\n');
            if (end != std::string::npos) {
                const std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                return line;
            }
            pollfd watched[2] = {{control_, POLLIN, 0}, {quit_, POLLIN, 0}};
            if (::poll(watched, 2, -1) < 0) continue;
            if (watched[1].revents & POLLIN) return "quit";
            char buffer[256];
            const ssize_t got = ::read(control_, buffer, sizeof buffer);
            if (got > 0) pending_.append(buffer, static_cast<std::size_t>(got));
        }
    }

    int control_ = -1;
    int quit_ = -1;
    int listener_ = -1;
    std::string pending_;
    std::thread reader_;
    boost::signals2::signal<void()> stopRequest_;
};

}  // namespace

CORVANE_EXPORT void SetKernelLogger(boost::shared_ptr<Logger::ILogger> logger) {
    Logger::LoggerHolder::Instance().Set(logger);
}

CORVANE_EXPORT boost::intrusive_ptr<CorvaneServiceKernel::IKernel> CreateKernel() {
    if (Variable("CORVANE_FAKE_KERNEL_FAIL") == "1")
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("kernel start failed"));
    return DllHelper::Create<FakeKernel>();
}
