#pragma once

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/TestClock.h"
#include "CorvaneTestSupport/Wait.h"
#include "FakeIdentity.h"
#include "Libraries.h"
#include "ModuleTestSupport.h"
#include "Modules.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "RpcManager.h"
#include "ServiceProgramFolder.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace KernelTests {

namespace fs = boost::filesystem;
namespace pt = boost::posix_time;
namespace Kernel = CorvaneServiceKernel;

// Generous: a wait that ends early shows the behaviour; one that runs out shows it missing.
constexpr std::chrono::seconds Patience(20);

// CorvaneTestSupport::PollUntil with Patience (something another thread or process does).
inline bool WaitUntil(const std::function<bool()>& condition) {
    return CorvaneTestSupport::PollUntil(condition, Patience);
}

// The kernel's clock in the tests: it stands at the time it was set to and moves on only by the sleeps it is
// asked for, which return at once. Held, a sleep waits instead until its thread is interrupted, as a real
// sleep does while a stop request is pending.
class FakeClock : public CorvaneTestSupport::TestClock {
  public:
    explicit FakeClock(pt::ptime now = pt::second_clock::universal_time()) : now_(now) {}

    WallTime Now() const override {
        boost::lock_guard<boost::mutex> lock(mutex_);
        return TimeHelper::FromUniversalTime(now_);
    }

    void Sleep(std::chrono::milliseconds period) const override {
        const pt::time_duration duration = pt::milliseconds(period.count());
        boost::unique_lock<boost::mutex> lock(mutex_);
        ++sleeps_;
        slept_ += duration;
        now_ += duration;
        if (held_)
            for (;;) woken_.wait(lock);  // an interruption point: only the thread's interruption ends it
        lock.unlock();
        boost::this_thread::interruption_point();
    }

    void Set(pt::ptime now) {
        boost::lock_guard<boost::mutex> lock(mutex_);
        now_ = now;
    }
    void Hold() {
        boost::lock_guard<boost::mutex> lock(mutex_);
        held_ = true;
    }
    bool WaitForSleeps(std::size_t count) const {
        return KernelTests::WaitUntil([&] {
            boost::lock_guard<boost::mutex> lock(mutex_);
            return sleeps_ >= count;
        });
    }
    std::size_t Sleeps() const {
        boost::lock_guard<boost::mutex> lock(mutex_);
        return sleeps_;
    }
    pt::time_duration Slept() const {
        boost::lock_guard<boost::mutex> lock(mutex_);
        return slept_;
    }

  private:
    mutable boost::mutex mutex_;
    mutable boost::condition_variable woken_;
    mutable pt::ptime now_;
    mutable std::size_t sleeps_ = 0;
    mutable pt::time_duration slept_ = pt::seconds(0);
    bool held_ = false;
};

// One installed product of the product data file.
struct Product {
    std::string name;
    bool realTimeProtection = false;  // its "RealTimeProtection" feature is installed locally
};

// Every test of the kernel gets the fakes' journal and a recording logger (ModulesFixture), a data folder with
// its tree, a product data file of its own, an install folder of its own for the programs and libraries the
// kernel starts or loads from there, and a clock that only moves when told.
class KernelFixture : public ::testing::Test {
  protected:
    KernelFixture()
        : dataSetting_("CORVANE_COMMON_APPDATA", (folder_.Path() / "appdata").string()),
          install_(folder_.Path() / "install"),
          products_(folder_.Path() / "InstalledProducts.json"),
          productsSetting_("CORVANE_INSTALLED_PRODUCTS", products_.string()),
          shellSetting_("CORVANE_SESSION_SHELL", "corvane-test-no-shell"),
          clock_(boost::make_shared<FakeClock>()) {
        // The socket folder as the service's start leaves it, so a test can spoil it.
        fs::create_directories(std::getenv("CORVANE_RPC_DIR"));
        fs::permissions(std::getenv("CORVANE_RPC_DIR"), fs::perms(0755));
        fs::create_directories(folder_.Path() / "appdata");
        CorvaneCommon::CreateDataFolderTree();
        fs::create_directories(install_);
        Kernel::SetServiceProgramFolderForTesting(install_);
        InstallProducts({});
        // The security center's status comes from the bridge beside the service.
        fs::create_symlink(ModulesTests::HostFolder() / "libSentrivo.so", install_ / "libSentrivo.so");
    }

    ~KernelFixture() override { Kernel::SetServiceProgramFolderForTesting(fs::path()); }

    // Writes the product data file: the named products, each with its features.
    void InstallProducts(const std::vector<Product>& products) {
        std::string text = "{\"products\": [";
        for (std::size_t index = 0; index < products.size(); ++index) {
            if (index > 0) text += ",";
            text += "{\"ProductCode\": \"{6E3B0C52-6A2F-4D1E-9B1A-0C8D1100000" + std::to_string(index) +
                    "}\", \"ProductName\": \"" + products[index].name + "\", \"Features\": {" +
                    (products[index].realTimeProtection ? "\"RealTimeProtection\": 3" : "") + "}}";
        }
        CorvaneTestSupport::WriteFile(products_, text + "]}");
    }

    std::unique_ptr<Kernel::RpcManager> Start() { return std::make_unique<Kernel::RpcManager>(clock_); }

    // The messages of one RpcManager operation (or of any function when the name has "::"), in order.
    std::vector<std::wstring> Messages(const std::string& operation) const {
        const std::string function =
            operation.find("::") == std::string::npos ? "CorvaneServiceKernel::RpcManager::" + operation : operation;
        std::vector<std::wstring> messages;
        for (const auto& line : modules_.LinesOf(function)) messages.push_back(line.message);
        return messages;
    }

    std::size_t Count(const std::wstring& message) const {
        std::size_t count = 0;
        for (const auto& line : AllLines()) count += line.message == message ? 1 : 0;
        return count;
    }

    bool WaitForMessage(const std::wstring& message, std::size_t count = 1) const {
        return WaitUntil([&] { return Count(message) >= count; });
    }

    std::vector<LoggerTests::RecordedLine> AllLines() const { return modules_.Log().Lines(); }

    // The journal lines of one fake module, without its name.
    std::vector<std::string> JournalOf(const std::string& slot) const {
        std::vector<std::string> lines;
        const std::string prefix = slot + ": ";
        for (const std::string& line : modules_.Journal())
            if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line.substr(prefix.size()));
        return lines;
    }

    bool Journaled(const std::string& line) const {
        const auto journal = modules_.Journal();
        return std::find(journal.begin(), journal.end(), line) != journal.end();
    }

    // The module set's director of a slot, for firing its signals.
    template <class Director>
    static void Fire(const boost::intrusive_ptr<Director>& director, const std::string& signal, int first = 0,
                     int second = 0) {
        ASSERT_TRUE(Fake::Fire(director, signal, first, second)) << signal;
    }

    // Makes the module set load the real security-center stand-in in place of its fake.
    void UseSentrivoStandIn() {
        modules_.LoadFromFolderWithout({}, {{"Sentrivo", fs::path(CORVANE_INSTALL_DIR) / "libSentrivo.so"}});
        fs::remove(install_ / "libSentrivo.so");
        fs::create_symlink(fs::path(CORVANE_INSTALL_DIR) / "libSentrivo.so", install_ / "libSentrivo.so");
    }

    CorvaneTestSupport::TemporaryFolder folder_;
    mutable ModulesTests::ModulesFixture modules_;
    // A data folder of each test's own: what one kernel stored must not meet the next test's.
    CorvaneTestSupport::ScopedEnvironment dataSetting_;
    const fs::path install_;
    const fs::path products_;
    CorvaneTestSupport::ScopedEnvironment productsSetting_;
    CorvaneTestSupport::ScopedEnvironment shellSetting_;
    const boost::shared_ptr<FakeClock> clock_;
};

// The lines of `actual` that are in `wanted`, in their order in `actual`.
template <class T>
std::vector<T> Only(const std::vector<T>& actual, const std::vector<T>& wanted) {
    std::vector<T> kept;
    for (const T& item : actual)
        if (std::find(wanted.begin(), wanted.end(), item) != wanted.end()) kept.push_back(item);
    return kept;
}

}  // namespace KernelTests
