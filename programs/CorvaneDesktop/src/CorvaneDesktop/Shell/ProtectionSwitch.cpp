/*
 * Asks the service for conflicting products and lets the answer choose which page the main window
 * shows.
 */
#include "CorvaneDesktop/Shell/ProtectionSwitch.h"

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"

#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

void RequestFeatureInstallation(const boost::weak_ptr<View::IApplication>& application,
                                const boost::weak_ptr<View::ICompatibilityIssues>& compatibility) {
    const boost::shared_ptr<View::IApplication> window = application.lock();
    const auto client = CorvaneCommon::IncompatiblesServer::Instance()->Client();
    if (!window || !client) return;
    std::vector<CorvaneServiceKernel::Incompatible> incompatibles;
    client->GetIncompatibles(incompatibles);
    if (incompatibles.empty()) {
        window->ShowFeatureInstallConfirmation();
        return;
    }
    // The list page is looked up only when there are conflicts, so its absence does not stop the
    // confirmation above. With conflicts and no list page, nothing is shown.
    if (const boost::shared_ptr<View::ICompatibilityIssues> list = compatibility.lock()) {
        list->SetIncompatibles(incompatibles);
        window->ShowCompatibilityIssues();
    }
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
