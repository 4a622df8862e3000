#pragma once

// The kernel's server objects over a module set of the test's choosing, in a private data folder: what the tests
// of the scanner's and the other scanning interfaces share.

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "HostingTestSupport.h"
#include "Libraries.h"
#include "Modules.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace HostingTests {

// The callbacks a program received, as text, in the order they arrived.
class Callbacks {
  public:
    void Add(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex_);
        texts_.push_back(text);
        changed_.notify_all();
    }
    bool WaitFor(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, Patience, [&] { return texts_.size() >= count; });
    }
    // Waits for a callback whose text starts with `prefix`.
    bool WaitForPrefix(const std::string& prefix) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, Patience, [&] {
            return std::any_of(texts_.begin(), texts_.end(),
                               [&](const std::string& text) { return text.compare(0, prefix.size(), prefix) == 0; });
        });
    }
    std::vector<std::string> Texts() {
        std::lock_guard<std::mutex> lock(mutex_);
        return texts_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> texts_;
};

// Every test has its own data folder and module set. The set starts with no module at all (no library is loaded);
// a test puts in the modules it wants. A fixture that serves objects over the set lets them go before the set.
class ModuleSetFixture : public HostingFixture {
  protected:
    ModuleSetFixture() : dataFolder_("CORVANE_COMMON_APPDATA", data_.Path().string()) {
        CorvaneCommon::CreateDataFolderTree();
        CorvaneServiceKernel::Libraries::SetFolderForTesting(noLibraries_.Path());
        modules_ = boost::make_shared<CorvaneServiceKernel::Modules>();
        CorvaneServiceKernel::Libraries::SetFolderForTesting(boost::filesystem::path());
    }

    // The lines of this level whose message is the text.
    std::size_t CountLines(const std::wstring& message, std::uint32_t level) const {
        std::size_t count = 0;
        for (const LoggerTests::RecordedLine& line : Lines())
            count += line.message == message && line.level == level ? 1 : 0;
        return count;
    }

    CorvaneTestSupport::TemporaryFolder data_;
    CorvaneTestSupport::ScopedEnvironment dataFolder_;
    CorvaneTestSupport::TemporaryFolder noLibraries_;
    boost::shared_ptr<CorvaneServiceKernel::Modules> modules_;
};

}  // namespace HostingTests
