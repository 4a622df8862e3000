#pragma once

#include <boost/shared_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Platform::Soap {
class Canceller;
}

namespace CorvaneApplicationUpdater {
namespace Detail {

// One component as the update service lists it.
struct ServerComponent {
    std::wstring Id;
    std::wstring Notes;
    std::wstring Version;
    std::wstring DownloadUrl;
};

// The three calls the check makes to the maker's update services. Each answers false when the call failed
// (logged by the call); nothing is retried. Any thread may call them.
class UpdateServices {
  public:
    virtual ~UpdateServices() = default;

    // The components the service offers for the platform and the installed application version.
    virtual bool GetComponents(const std::wstring& deployPlatform, const std::wstring& osPlatform,
                               const std::wstring& requiredVersion, const std::wstring& installedVersion,
                               std::vector<ServerComponent>& components) const = 0;
    // The update address; true with an empty address when the service answered without a usable one.
    virtual bool GetVersionInfo(std::wstring& url) const = 0;
    // Whether moving from the client's version to the server's must be forced.
    virtual bool ForceUpdate(const std::wstring& clientVersion, const std::wstring& serverVersion,
                             bool& force) const = 0;

    // The web services, through the web-service layer; the canceller ends a call in progress.
    static boost::shared_ptr<const UpdateServices> Web(std::shared_ptr<Platform::Soap::Canceller> canceller);
};

}  // namespace Detail
}  // namespace CorvaneApplicationUpdater
