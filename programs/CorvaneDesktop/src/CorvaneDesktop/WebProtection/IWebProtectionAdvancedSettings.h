#pragma once

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>
#include "CorvaneDesktop/Shell/FeatureState.h"

#include <cstdint>

namespace CorvaneDesktop {
namespace View {

class IWebProtectionAdvancedSettingsBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IWebProtectionAdvancedSettingsBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectWebProtectionClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectAntiPhishingNotInstalledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectAntiPhishingEnabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectAntiPhishingDisabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectMalwareScannerNotInstalledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectMalwareScannerEnabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectMalwareScannerDisabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectMalwareScannerAdvancedSettingsClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectMalwareUrlsNotInstalledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectMalwareUrlsEnabledClicked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectMalwareUrlsDisabledClicked(const Slot& slot) = 0;
};

// Web protection's advanced settings: anti-phishing, the web malware scanner and malware-address detection as
// switches, the scanner's settings link and the link back. For the user-interface loop's thread only.
class IWebProtectionAdvancedSettings : public IWebProtectionAdvancedSettingsBase, public IStandings {
  public:
    // The switch in that state (View::FeatureState).
    virtual void ShowAntiPhishing(std::int32_t state) = 0;
    // Why anti-phishing is not on although the service answered: its engine could not start.
    virtual void ShowAntiPhishingNotStarted(bool show) = 0;
    virtual void ShowMalwareScanner(std::int32_t state) = 0;
    virtual void ShowMalwareUrls(std::int32_t state) = 0;
    // The scanner's settings link stays drawn; disabled, it cannot be clicked.
    virtual void EnableMalwareScannerAdvancedSettings(bool enable) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
