#pragma once

#include "CorvaneDesktop/Shell/ISettingControls.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

namespace CorvaneDesktop {
namespace View {

class IWebProtectionAdvancedSettingsBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IWebProtectionAdvancedSettingsBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectWebProtectionClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectMalwareScannerAdvancedSettingsClicked(const Slot& slot) = 0;
};

// Web protection's advanced settings: anti-phishing, the web malware scanner and malware-address detection as
// switches, each a control of its setting by name (ISettingControls: the face of a part whose engine has not started
// is the binding's), the scanner's settings link and the link back. For the user-interface loop's thread only.
class IWebProtectionAdvancedSettings : public IWebProtectionAdvancedSettingsBase, public ISettingControls {};

}  // namespace View
}  // namespace CorvaneDesktop
