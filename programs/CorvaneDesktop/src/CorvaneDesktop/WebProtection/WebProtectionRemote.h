#pragma once

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktop/Protection/IWebProtectionCoordinator.h"

#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <string>

namespace CorvaneDesktop {
namespace Presenter {
namespace WebProtectionRemote {

typedef CorvaneCommon::WebProtectionServer Connection;
typedef CorvaneServiceKernel::RcfClient<CorvaneServiceKernel::IRpcWebProtection> Client;

// Whether a change of one of web protection's settings (by its name in CorvaneWebProtection's table) is sent now: a
// part of it is switched on only while web protection itself is on, asked of `client` (a part cannot be switched on
// while the whole is off, and the user is not told: the switch simply stays); switching off, and web protection's own
// switch, always. A remote failure passes to the caller. The settings binding's Page::sends of the section's switches.
bool IsSentNow(Client& client, const std::string& setting, std::int64_t value);

// Brings that page of the section to the front while the section lives.
void ShowSectionPage(const boost::weak_ptr<View::IWebProtectionCoordinator>& coordinator,
                     void (View::IWebProtectionCoordinator::*show)());

}  // namespace WebProtectionRemote
}  // namespace Presenter
}  // namespace CorvaneDesktop
