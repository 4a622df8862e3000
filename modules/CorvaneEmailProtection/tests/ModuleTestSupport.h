#pragma once

#include "CorvaneAntiMalwareEngine/IDirector.h"
#include "CorvaneAntiSpam/IDirector.h"
#include "CorvaneEmailProtection/IDirector.h"
#include "CorvaneEngineFakes/RecordingOptions.h"
#include "DirectorImpl.h"
#include "DllHelper/Dll.h"
#include "FakePop3Proxy.h"
#include "RecordingLogger.h"

#include <gtest/gtest.h>

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace EmailProtectionTests {

// Marks in a message's bytes that the fake engine reports as an object of that status.
constexpr char InfectedMark[] = "FAKE-INFECTED-OBJECT";
constexpr char SuspiciousMark[] = "FAKE-SUSPICIOUS-OBJECT";
constexpr char FailedMark[] = "FAKE-UNSCANNABLE-OBJECT";
constexpr char PasswordMark[] = "FAKE-PASSWORD-OBJECT";
// A mark the fake anti-spam engine judges as spam.
constexpr char SpamMark[] = "FAKE-SPAM-CONTENT";

// What the fake engine's scanners share with the test.
struct FakeEngineControl {
    std::mutex mutex;
    std::atomic<int> scannersMade{0};
    std::atomic<int> stopRequests{0};
    std::atomic<int> scans{0};
    // The ids of the scanners in the order they scanned.
    std::vector<int> scanOrder;
    // Extra objects each scan reports after the marked one (to see the stop requests).
    int trailingObjects = 0;
    // Runs inside every scan, on the scanning thread.
    std::function<void()> duringScan;
    // The option setters called on each scanner, by the scanner's number.
    std::map<int, std::shared_ptr<CorvaneEngineFakes::OptionsRecord>> options;

    // The record of that scanner, made on first use.
    std::shared_ptr<CorvaneEngineFakes::OptionsRecord> OptionsOf(int scanner);
    // The option setters called on that scanner, in order.
    std::vector<std::pair<std::string, bool>> OptionsSet(int scanner) { return OptionsOf(scanner)->Set(); }
};

boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> MakeFakeEngine(
    const std::shared_ptr<FakeEngineControl>& control);

// What the fake anti-spam engine was given.
struct FakeAntiSpamControl {
    std::mutex mutex;
    std::atomic<int> scans{0};
    std::vector<std::string> buffers;
    std::vector<std::string> files;
    std::vector<boost::filesystem::path> paths;
    // The level its options keep, and whether setting it fails as a full disk would.
    std::atomic<int> level{CorvaneAntiSpam::ProtectionLevel::Medium};
    std::atomic<bool> levelFails{false};
    boost::signals2::signal<void(CorvaneAntiSpam::ProtectionLevel::Enum)> levelChanged;
};

boost::intrusive_ptr<CorvaneAntiSpam::IDirector> MakeFakeAntiSpam(const std::shared_ptr<FakeAntiSpamControl>& control);

// One retrieved message as the proxy hands it over, recording what the module handed back.
class FakeMessage : public BdpIMessage {
  public:
    // A buffer body (type 3).
    static FakeMessage Buffer(const std::string& text);
    // A body of any type number with the given data pointer.
    FakeMessage(std::uint32_t type, void* data, std::uint64_t size);
    virtual ~FakeMessage() = default;

    _BdpStatus GetBody(BdpMessageBody* body) override;
    _BdpStatus SetBody(const BdpMessageBody* body) override;

    std::string text;
    _BdpStatus getStatus = BDP_SUCCESS;
    _BdpStatus setStatus = BDP_SUCCESS;
    // What SetBody answers for a file body; a buffer body always gets setStatus.
    _BdpStatus setFileStatus = BDP_SUCCESS;
    int getCalls = 0;
    int setCalls = 0;
    // The content of the file or buffer handed back, read during SetBody; a file's path and mode.
    std::string handedBack;
    boost::filesystem::path handedBackPath;
    unsigned handedBackMode = 0;

  private:
    BdpMessageBody body_{};
};

// A fresh data folder state per test, the fakes, a logger keeping every line, and the module made through its
// exports the way the kernel makes it.
class ModuleTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The director, or the failure text when the module refused.
    boost::intrusive_ptr<CorvaneEmailProtection::IDirector> Create(std::string* failure = nullptr);
    CorvaneEmailProtection::Detail::DirectorImpl& Impl();
    FakePop3ProxyState& Proxy();
    // The message through the proxy's callback; answers what the callback returned.
    std::uint32_t Deliver(FakeMessage& message);
    std::size_t Lines(std::uint32_t level, const std::wstring& text) const { return logger_->Count(level, text); }
    bool LogContains(const std::string& text) const;
    boost::filesystem::path DatabasePath() const;

    boost::shared_ptr<LoggerTests::RecordingLogger> logger_;
    std::shared_ptr<FakeEngineControl> engine_;
    std::shared_ptr<FakeAntiSpamControl> antiSpam_;
    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> engineDirector_;
    boost::intrusive_ptr<CorvaneAntiSpam::IDirector> antiSpamDirector_;
    boost::shared_ptr<DllHelper::Dll> proxyLibrary_;
    boost::intrusive_ptr<CorvaneEmailProtection::IDirector> director_;
};

}  // namespace EmailProtectionTests
