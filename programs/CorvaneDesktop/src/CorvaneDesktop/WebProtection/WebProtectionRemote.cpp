/*
 * Lets a section's switch change go to the service at once or holds it back, and brings a page to
 * the front through a coordinator that may already be gone.
 */
#include "CorvaneDesktop/WebProtection/WebProtectionRemote.h"

#include "CorvaneWebProtection/Settings.h"

namespace CorvaneDesktop {
namespace Presenter {
namespace WebProtectionRemote {

bool IsSentNow(Client& client, const std::string& setting, std::int64_t value) {
    // The order spares a remote call: 0, or the module's own switch, is decided before
    // client.Enabled() is asked, so these two cannot fail remotely.
    return value == 0 || setting == CorvaneWebProtection::Setting::Enabled::name || client.Enabled();
}

void ShowSectionPage(const boost::weak_ptr<View::IWebProtectionCoordinator>& coordinator,
                     void (View::IWebProtectionCoordinator::*show)()) {
    // The lock keeps the section alive for the length of the call; once it has gone, nothing
    // happens.
    if (const boost::shared_ptr<View::IWebProtectionCoordinator> section = coordinator.lock()) ((*section).*show)();
}

}  // namespace WebProtectionRemote
}  // namespace Presenter
}  // namespace CorvaneDesktop
