#pragma once

#include "CorvaneAntiMalwareEngine/IDirector.h"
#include "CorvaneEngineFakes/RecordingOptions.h"

#include <atomic>
#include <memory>

namespace WebProtectionTests {

// What the scanners of one fake engine share with the test: the option setters they were called with, in order,
// and the name of a setter the engine refuses (empty: none).
struct FakeEngineControl : CorvaneEngineFakes::OptionsRecord {
    std::atomic<int> scannersMade{0};
};

// An engine director whose scanners only record how they are configured; for the refusals the real engine never
// gives.
boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> MakeFakeEngine(
    const std::shared_ptr<FakeEngineControl>& control);

}  // namespace WebProtectionTests
