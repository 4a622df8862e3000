#pragma once

#include "CorvaneDesktop/Protection/INetworkProtectionCoordinator.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace CorvaneDesktop {
namespace Presenter {

// Brings one of the section's pages to the front through its container's show operation; nothing once the
// container is gone.
inline void ShowSectionPage(const boost::weak_ptr<View::INetworkProtectionCoordinator>& coordinator,
                            void (View::INetworkProtectionCoordinator::*show)()) {
    if (const boost::shared_ptr<View::INetworkProtectionCoordinator> section = coordinator.lock()) ((*section).*show)();
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
