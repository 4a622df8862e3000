#pragma once

#include "CorvaneServiceKernel/PipeName.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/Wait.h"
#include "Logger/LoggerHolder.h"
#include "RCF/RcfServer.h"
#include "RCF/ScriptedServant.h"
#include "RecordingLogger.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace HostingTests {

using namespace std::chrono_literals;

// Generous: a wait that ends early shows the behaviour; one that runs out shows it missing.
constexpr std::chrono::milliseconds Patience = 20s;

// CorvaneTestSupport::PollUntil with Patience.
inline bool WaitUntil(const std::function<bool()>& condition) {
    return CorvaneTestSupport::PollUntil(condition, Patience);
}

inline bool Exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

template <class Interface>
std::string SocketPath() {
    return RCF::Win32NamedPipeEndpoint(CorvaneServiceKernel::PipeName<Interface>()).getSocketPath();
}

inline std::uint32_t OwnProcessId() { return static_cast<std::uint32_t>(::getpid()); }

// Every test gets a socket folder of its own (the service's, mode 0755) and a logger that records the lines.
class HostingFixture : public ::testing::Test {
  protected:
    HostingFixture()
        : rpcFolder_(temporary_.Path().string() + "/rpc"),
          environment_("CORVANE_RPC_DIR", rpcFolder_),
          logger_(boost::make_shared<LoggerTests::RecordingLogger>()) {
        ::mkdir(rpcFolder_.c_str(), 0755);
        ::chmod(rpcFolder_.c_str(), 0755);
        Logger::LoggerHolder::Instance().Set(logger_);
    }
    ~HostingFixture() override { Logger::LoggerHolder::Instance().Set(nullptr); }

    const std::string& RpcFolder() const { return rpcFolder_; }
    std::vector<LoggerTests::RecordedLine> Lines() const { return logger_->Lines(); }

    std::size_t CountLines(const std::wstring& message) const {
        std::size_t count = 0;
        for (const LoggerTests::RecordedLine& line : logger_->Lines()) count += line.message == message ? 1 : 0;
        return count;
    }
    bool WaitForLines(const std::wstring& message, std::size_t count) const {
        return WaitUntil([&] { return CountLines(message) >= count; });
    }

  private:
    CorvaneTestSupport::TemporaryFolder temporary_;
    std::string rpcFolder_;
    CorvaneTestSupport::ScopedEnvironment environment_;
    boost::shared_ptr<LoggerTests::RecordingLogger> logger_;
};

// A program of a user's session as it uses one interface: its client object, and its callback server with a
// scripted servant of the callback interface.
template <class Data>
class ClientProgram {
  public:
    typedef typename Data::Interface Interface;
    typedef typename Data::Signal Signal;
    typedef typename Interface::RcfClientT Client;

    ClientProgram()
        : client(RCF::Win32NamedPipeEndpoint(CorvaneServiceKernel::PipeName<Interface>())),
          callbackServer_(std::make_unique<RCF::RcfServer>(RCF::Win32NamedPipeEndpoint())) {
        callbackServer_->bind<Signal>(receiver);
        callbackServer_->start();
    }

    void Identify(std::uint32_t processId = OwnProcessId()) { client.Identify(processId, Path()); }
    void OpenCallbackConnection() { RCF::createCallbackConnection(client, *callbackServer_); }
    // What a program that crashed or quit leaves: its callback connection closed.
    void CloseCallbackConnection() { callbackServer_.reset(); }

    static std::wstring Path() { return L"/opt/corvane/CorvaneDesktop"; }

    Client client;
    RCF::ScriptedServant<Signal> receiver;

  private:
    std::unique_ptr<RCF::RcfServer> callbackServer_;
};

}  // namespace HostingTests
