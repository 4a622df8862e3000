#pragma once

#include "CorvaneDesktop/Shell/ISections.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneDesktop {
namespace View {

// The web protection section: six pages, one at a time in its "#content-holder". Each show operation brings its
// page to the front, again when it is in front already; the section keeps no history. For the user-interface
// loop's thread only.
class IWebProtectionCoordinator : public IWebProtectionSection {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IWebProtectionCoordinator() = default;

    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual void ShowParentalControlExcludes() = 0;
    virtual void ShowWebProtectionMalwareScannerAdvancedSettings() = 0;
    virtual void ShowParentalControlAdvancedSettings() = 0;
    virtual void ShowWebProtectionAdvancedSettings() = 0;
    virtual void ShowManageParentalControl() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
