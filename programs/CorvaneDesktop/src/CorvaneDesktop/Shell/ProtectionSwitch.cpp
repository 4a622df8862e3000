#include "CorvaneDesktop/Shell/ProtectionSwitch.h"

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"

#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

View::FeatureState::Enum SwitchStateOf(CorvaneCommon::FeatureCondition condition) {
    switch (condition) {
        case CorvaneCommon::FeatureCondition::NotStarted:
            return View::FeatureState::NotInitialized;
        case CorvaneCommon::FeatureCondition::On:
            return View::FeatureState::Enabled;
        case CorvaneCommon::FeatureCondition::Off:
            return View::FeatureState::Disabled;
        default:
            return View::FeatureState::NotInstalled;
    }
}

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
    if (const boost::shared_ptr<View::ICompatibilityIssues> list = compatibility.lock()) {
        list->SetIncompatibles(incompatibles);
        window->ShowCompatibilityIssues();
    }
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
