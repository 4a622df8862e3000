#pragma once

#include <boost/shared_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Platform::Soap {
class Canceller;
}

// The three calls to the maker's update services, each through the web-service layer (endpoints from its
// settings: "components", "version", "update"), each with its own proxy, freed on every way out. A call that
// fails is logged at 4000 with the layer's failure line and answers false; out-arguments are written only on
// success. `canceller` ends a call in progress from another thread.
namespace UpdateService::Wrapper {

// One component the components service offers. Id, Version and DownloadUrl are never empty.
struct Component {
    std::wstring Id;
    std::wstring Notes;
    std::wstring Version;
    std::wstring DownloadUrl;
};

// The most components one answer may bring; later entries are dropped.
constexpr std::size_t MaximumComponents = 1000;

// Appends the offered components, in the answer's order; true when at least one was appended. The request
// carries the machine's derived identifier and the operating-system type.
bool GetComponents(const std::wstring& deployPlatform, const std::wstring& osPlatform,
                   const std::wstring& requiredVersion, const std::wstring& installedVersion,
                   std::vector<boost::shared_ptr<Component>>& components,
                   const std::shared_ptr<Platform::Soap::Canceller>& canceller = nullptr);

// The update address; true only with a non-empty one. `answered` (when given) tells whether the service answered
// at all, with or without an address.
bool GetVersionInfo(std::wstring& url, const std::shared_ptr<Platform::Soap::Canceller>& canceller = nullptr,
                    bool* answered = nullptr);

// Whether moving from the client's version to the server's must be forced; true when the service answered with a
// result, and only then is `force` written.
bool ForceUpdate(const std::wstring& clientVersion, const std::wstring& serverVersion, bool& force,
                 const std::shared_ptr<Platform::Soap::Canceller>& canceller = nullptr);

}  // namespace UpdateService::Wrapper
