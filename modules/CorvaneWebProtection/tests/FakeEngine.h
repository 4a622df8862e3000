#pragma once

#include "CorvaneAntiMalwareEngine/IDirector.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace WebProtectionTests {

// What the scanners of one fake engine share with the test: the option setters they were called with, in order,
// and the name of a setter the engine refuses (empty: none).
struct FakeEngineControl {
    std::mutex mutex;
    std::vector<std::pair<std::string, bool>> set;
    std::string refused;
    std::atomic<int> scannersMade{0};

    std::vector<std::pair<std::string, bool>> Set() {
        std::lock_guard<std::mutex> lock(mutex);
        return set;
    }
};

// An engine director whose scanners only record how they are configured; for the refusals the real engine never
// gives.
boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> MakeFakeEngine(
    const std::shared_ptr<FakeEngineControl>& control);

}  // namespace WebProtectionTests
