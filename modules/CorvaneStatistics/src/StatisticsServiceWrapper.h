#pragma once

#include <memory>
#include <string>

namespace Platform::Soap {
class Canceller;
}

namespace StatisticsService::Wrapper {

// Sends the active-use report to the tracking service (settings entry "tracking"). True when the service accepted
// it; every failure is logged (the layer's failure line at 4000) and gives false. Never throws for a service error.
// `canceller` ends a call in progress from another thread. `result`, when given, receives the call's status (0 on
// success, Platform::Soap::NotConfigured for the build's default endpoint).
bool TrackActiveUser(const std::wstring& json, const std::shared_ptr<Platform::Soap::Canceller>& canceller = nullptr,
                     int* result = nullptr);

}  // namespace StatisticsService::Wrapper
