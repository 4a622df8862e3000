// Uses of the fake service that must not compile (the ctest entry CorvaneFakeServiceNamesRejected compiles each).
#include "FakeService/FakeService.h"

#include <chrono>
#include <string>

namespace {

using namespace CorvaneServiceKernel;

[[maybe_unused]] void Script(FakeService::FakeService& fake) {
#if REJECTED_CASE == 0
    // A setter and its getter: Reply answers with the getter, the rest are narrowed.
    fake.Reply<IRpcRealTimeProtection::Method::ScanEmails>(true);
    fake.On<IRpcRealTimeProtection::Method::ScanEmails::Of<void(bool)>>([](bool&) {});
    fake.Emit<IRpcRealTimeProtectionSignal::Method::Enabled>(true);
    fake.Fail<IRpcRealTimeProtection::Method::Enable>(39, "not built");
#elif REJECTED_CASE == 1  // "several methods have this name"
    fake.On<IRpcRealTimeProtection::Method::ScanEmails>([](bool&) {});
#elif REJECTED_CASE == 2  // "more than one method of this name has a result"
    fake.Reply<IRpcScannerHistory::Method::LastScan>(std::wstring());
#elif REJECTED_CASE == 3  // "the fake has no such interface"
    // A method of the served interface is no callback, though the signal interface has the id (4).
    fake.Emit<IRpcRealTimeProtection::Method::Enabled>(true);
#elif REJECTED_CASE == 4  // "the fake has no such interface"
    // A callback is not scripted as a call.
    fake.On<IRpcRealTimeProtectionSignal::Method::Enabled>([](bool&) {});
#elif REJECTED_CASE == 5  // "the fake has no such interface"
    fake.Fail<IRpcRealTimeProtectionSignal::Method::Enabled>(39, "not built");
#elif REJECTED_CASE == 6  // "several methods have this name"
    fake.CountCalls<IRpcRealTimeProtection::Method::ScanEmails>();
#elif REJECTED_CASE == 7  // "no method of this name has a result"
    fake.Reply<IRpcRealTimeProtection::Method::Enable>(true);
#endif
}

}  // namespace
