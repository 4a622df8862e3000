#include "FakeEngine.h"

#include "CorvaneEngineFakes/FakeDirector.h"
#include "CorvaneEngineFakes/FakeScanner.h"
#include "DllHelper/DllObject.h"

namespace WebProtectionTests {
namespace {

class FakeDirector : public CorvaneEngineFakes::FakeDirector {
  public:
    explicit FakeDirector(std::shared_ptr<FakeEngineControl> control) : control_(std::move(control)) {}

    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IScanner> Scanner() override {
        return DllHelper::Create<CorvaneEngineFakes::FakeScanner>(
            DllHelper::Create<CorvaneEngineFakes::RecordingOptions>(control_), nullptr,
            L"fake-" + std::to_wstring(++control_->scannersMade));
    }

  private:
    std::shared_ptr<FakeEngineControl> control_;
};

}  // namespace

boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> MakeFakeEngine(
    const std::shared_ptr<FakeEngineControl>& control) {
    return DllHelper::Create<FakeDirector>(control);
}

}  // namespace WebProtectionTests
