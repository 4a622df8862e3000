#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"

namespace CorvaneCommon {
namespace Detail {
namespace {

std::atomic<std::chrono::milliseconds::rep>& Period() {
    static std::atomic<std::chrono::milliseconds::rep> period{2000};
    return period;
}

}  // namespace

const char* const PingStepFunctionName =
    "CorvaneCommon::Detail::ApplicationServerImpl<struct "
    "CorvaneCommon::ApplicationServerImplTag>::PingProc::<lambda_1>::operator ()";
const char* const SlotFunctionName =
    "CorvaneCommon::Detail::ApplicationServerImpl<struct CorvaneCommon::ApplicationServerImplTag>::SetConnected";

std::chrono::milliseconds PingPeriod() { return std::chrono::milliseconds(Period().load()); }

void SetPingPeriodForTesting(std::chrono::milliseconds period) { Period() = period.count(); }

}  // namespace Detail
}  // namespace CorvaneCommon
