#pragma once

#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneDesktop/Shell/ICompatibilityIssues.h"

#include <boost/optional.hpp>
#include <boost/weak_ptr.hpp>

namespace CorvaneDesktop {
namespace Presenter {

// The state of a protection switch as the service reports it now, through the connection's own Installed,
// Initialized and Enabled, each asked only when the answer before it did not decide (one call when not installed,
// three when initialised). None when the program is not connected to that interface: the switch then keeps what
// it shows. A remote failure passes to the caller.
template <class Connection>
boost::optional<View::FeatureState::Enum> QueryFeatureState() {
    const auto client = Connection::Instance()->Client();
    if (!client) return boost::none;
    if (!client->Installed()) return View::FeatureState::NotInstalled;
    if (!client->Initialized()) return View::FeatureState::NotInitialized;
    return client->Enabled() ? View::FeatureState::Enabled : View::FeatureState::Disabled;
}

// Asks for a feature's installation: the installed products that conflict with the suite first; none, and the
// main window shows the installation confirmation (which knows from the page's own events which feature was
// asked for), else the compatibility list with them. Nothing without the main window or the connection; nothing
// is installed here.
void RequestFeatureInstallation(const boost::weak_ptr<View::IApplication>& application,
                                const boost::weak_ptr<View::ICompatibilityIssues>& compatibility);

}  // namespace Presenter
}  // namespace CorvaneDesktop
