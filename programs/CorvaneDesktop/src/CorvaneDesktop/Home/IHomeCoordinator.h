#pragma once

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneDesktop {
namespace View {

class IHomeCoordinatorBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IHomeCoordinatorBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
};

// The home feature's container: it holds "HomeSoftwareUpdateAvailable", "HomeNoDefinitions" and "Home" and shows one
// of them. For the user-interface loop's thread only.
class IHomeCoordinator : public IHomeCoordinatorBase {
  public:
    virtual void ShowHomeSoftwareUpdateAvailable() = 0;
    virtual void ShowHomeNoDefinitions() = 0;
    virtual void ShowHome() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
