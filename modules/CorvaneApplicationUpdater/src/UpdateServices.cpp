/*
 * Puts the wrapper functions behind the UpdateServices interface, so that the check can be run
 * against other implementations. WebServices holds nothing but the shared canceller, which it
 * passes into each call, and converts the wrapper's components into the plain values of the
 * interface.
 */
#include "UpdateServices.h"

#include "UpdateServiceWrapper.h"

#include <boost/make_shared.hpp>

namespace CorvaneApplicationUpdater {
namespace Detail {

namespace {

// The web services, through the wrappers; every call may be ended by the module's canceller.
class WebServices : public UpdateServices {
  public:
    explicit WebServices(std::shared_ptr<Platform::Soap::Canceller> canceller) : canceller_(std::move(canceller)) {}

    bool GetComponents(const std::wstring& deployPlatform, const std::wstring& osPlatform,
                       const std::wstring& requiredVersion, const std::wstring& installedVersion,
                       std::vector<ServerComponent>& components) const override {
        std::vector<boost::shared_ptr<UpdateService::Wrapper::Component>> offered;
        // Collected in a local list first, so the caller's vector is only touched once the wrapper
        // has returned true.
        if (!UpdateService::Wrapper::GetComponents(deployPlatform, osPlatform, requiredVersion, installedVersion,
                                                   offered, canceller_))
            return false;
        for (const auto& component : offered)
            components.push_back(
                ServerComponent{component->Id, component->Notes, component->Version, component->DownloadUrl});
        return true;
    }
    bool GetVersionInfo(std::wstring& url) const override {
        bool answered = false;
        // The wrapper's own result is dropped on purpose. If the service answers without an
        // address, the wrapper gives false but sets `answered`, and this method returns true with
        // url unchanged, so the caller should pass in an empty one.
        UpdateService::Wrapper::GetVersionInfo(url, canceller_, &answered);
        return answered;
    }
    bool ForceUpdate(const std::wstring& clientVersion, const std::wstring& serverVersion, bool& force) const override {
        return UpdateService::Wrapper::ForceUpdate(clientVersion, serverVersion, force, canceller_);
    }

  private:
    const std::shared_ptr<Platform::Soap::Canceller> canceller_;
};

}  // namespace

boost::shared_ptr<const UpdateServices> UpdateServices::Web(std::shared_ptr<Platform::Soap::Canceller> canceller) {
    return boost::make_shared<WebServices>(std::move(canceller));
}

}  // namespace Detail
}  // namespace CorvaneApplicationUpdater
