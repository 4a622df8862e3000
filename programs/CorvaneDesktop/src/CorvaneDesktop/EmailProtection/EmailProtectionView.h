#pragma once

#include "CorvaneDesktop/EmailProtection/IEmailProtection.h"
#include "CorvaneDesktop/Shell/BoundSettingsView.h"

namespace CorvaneDesktop {
namespace View {

// Page "EmailProtection". A click raises the event of every selector it matches; the level's controls are the page's
// by name (BoundSettingsView). For the user-interface loop's thread only.
class EmailProtection : public BoundSettingsView<IEmailProtection> {
  public:
    EmailProtection();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectNotInstalledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectEnabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectDisabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectManageWhiteListClicked(const Slot& slot) override;

    void ShowEmailProtectionState(std::int32_t state) override;
    void ShowNotStarted(bool show) override;
    void EnableProtectionLevel(bool enable) override;
    void SetSwitchRefusals(const std::wstring& feature, const SwitchRefusals& refusals) override;
    void SetControlRefusal(const std::wstring& control, const std::wstring& refusal) override;
    void EnableManageWhiteList(bool enable) override;

  private:
    PageStandings standings_{L"email-protection"};
};

}  // namespace View
}  // namespace CorvaneDesktop
