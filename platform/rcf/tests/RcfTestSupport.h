#pragma once

#include "Logger/ILogger.h"
#include "Logger/UserLineBudget.h"
#include "RCF/RcfServer.h"
#include "SF/Archive.h"
#include "TestInterfaces.h"
#include "TimeHelper/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <sys/un.h>

namespace RcfTest {

using namespace std::chrono_literals;

// Generous: a wait that ends early means the behaviour is there; one that runs out means it is not.
constexpr std::chrono::milliseconds Patience = 20s;

// A fresh pipe name in the system's GUID spelling, so that tests never share a socket.
std::wstring NewPipeName();
std::string SocketPath(const std::wstring& pipeName);
// The address of the socket file at `path`, for tests that bind or connect a plain socket.
sockaddr_un SocketAddress(const std::string& path);

// CorvaneTestSupport::PollUntil with Patience.
bool WaitUntil(const std::function<bool()>& condition);

// Lets a call in and holds it until released.
class Gate {
  public:
    void Enter();
    void Release();
    bool WaitEntered(int count);
    int Left() const;

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int entered_ = 0;
    int left_ = 0;
};

// The servant of ITest.
class TestService {
  public:
    void Identify(std::uint32_t, const std::wstring&) {}
    std::int32_t Add(std::int32_t a, std::int32_t b) { return a + b; }
    std::wstring Echo(const std::wstring& text) { return text; }
    void QueryItems(std::uint64_t offset, std::uint64_t count, std::vector<Item>& items);
    bool QueryItem(std::int32_t id, Item& item);
    bool QueryItem(std::int32_t id, std::wstring& text);
    void Label(const std::wstring& label);
    std::wstring Label();
    void Record(std::int32_t value);
    std::vector<std::int32_t> Recorded();
    std::int64_t Sum3(std::int32_t ones, std::int32_t tens, std::int32_t hundreds) {
        return ones + 10 * static_cast<std::int64_t>(tens) + 100 * static_cast<std::int64_t>(hundreds);
    }
    void Block();
    PeerInfo Peer();
    std::uint32_t ConnectionNumber();
    void Throw(std::int32_t kind);
    std::string Join8(bool, std::int8_t, std::uint16_t, std::int32_t, std::uint64_t, double, const std::string&,
                      Status::Enum);

    Gate gate;

  private:
    std::mutex mutex_;
    std::wstring label_;
    std::vector<std::int32_t> recorded_;
    std::uint32_t connections_ = 0;
};

// The servant of ITestSignal: records what arrives; Payload can be held at a gate.
class SignalReceiver {
  public:
    void Event(std::int32_t value);
    void Payload(const std::string& bytes);

    bool WaitForEvents(std::size_t count);
    std::vector<std::int32_t> Events();

    bool holdPayloads = false;
    Gate gate;

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::int32_t> events_;
};

// A server on a fresh pipe with a TestService bound, started.
class ServerFixture : public ::testing::Test {
  protected:
    ServerFixture();
    ~ServerFixture() override;

    RcfClient<ITest> NewClient() const { return RcfClient<ITest>(RCF::Win32NamedPipeEndpoint(pipeName)); }

    std::wstring pipeName;
    TestService service;
    std::unique_ptr<RCF::RcfServer> server;
};

// A plain socket for bytes that the framework would never send.
class RawClient {
  public:
    explicit RawClient(const std::string& path);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    void Send(const std::string& bytes);
    void ShutdownWrite();
    // The next frame's body; nullopt when the server closed the connection first.
    std::optional<std::string> ReadFrame();

  private:
    int fd_;
};

template <class... T>
std::string Encode(const T&... values) {
    std::string bytes;
    SF::Archive archive(bytes);
    ((void)(archive & values), ...);
    return bytes;
}

std::string Frame(const std::string& body);
std::string Request(std::uint8_t kind, std::uint32_t requestId, const std::string& name, std::int32_t methodId,
                    const std::string& arguments = std::string());

struct Reply {
    std::uint8_t status = 0xff;
    std::uint32_t requestId = 0;
    std::int32_t errorId = 0;
    std::int32_t subSystemError = 0;
    std::string errorString;
    std::string payload;
};
Reply ParseReply(const std::string& body);

// Lines the framework logs as the server (refusals, dropped callback programs). Refusals are kept as the program's
// logger keeps them: the first of a user's minute, the rest counted (Logger::UserLineBudget).
class RecordingLogger final : public Logger::ILogger {
  public:
    void Write(const std::wstring& component, const std::string&, std::uint64_t, std::uint32_t level,
               const std::wstring& message) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (component == L"RcfServer" && level == Logger::LevelWarning) lines_.push_back(message);
    }
    bool IsEnabled(std::uint32_t) override { return true; }
    void CloseFile() override {}
    void WriteRefusal(const Logger::LineOwner& owner, const std::string& what, const std::wstring& component,
                      const std::string& function, std::uint64_t line, std::uint32_t level,
                      const std::wstring& message) override {
        std::vector<Logger::UserLineBudget::CountLine> due;
        bool admitted = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            admitted = budget_.AdmitRefusal(owner, false, what, level, component, function, 0,
                                            TimeHelper::Clock::System()->Steady(), due);
        }
        if (admitted) Write(component, function, line, level, message);
    }
    std::vector<std::wstring> Lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

  private:
    std::mutex mutex_;
    std::vector<std::wstring> lines_;
    Logger::UserLineBudget budget_;
};

}  // namespace RcfTest
