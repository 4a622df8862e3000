#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/EmailProtection/IEmailProtection.h"

#include <boost/signals2/signal.hpp>

namespace CorvaneDesktop {
namespace View {

// Page "EmailProtection". A click raises the event of every selector it matches. For the user-interface loop's
// thread only.
class EmailProtection : public MarkupFrame::BaseView<MarkupFrame::FrameView, IEmailProtection> {
  public:
    EmailProtection();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectNotInstalledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectEnabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectDisabledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectManageWhiteListClicked(const Slot& slot) override;
    boost::signals2::connection ConnectProtectionLevelChanged(const LevelSlot& slot) override;

    void ShowEmailProtectionState(std::int32_t state) override;
    void ShowNotStarted(bool show) override;
    void EnableProtectionLevel(bool enable) override;
    void SetProtectionLevel(std::int32_t level) override;
    void RefuseLowerLevels(const std::wstring& refusal) override;
    void SetSwitchRefusals(const std::wstring& feature, const SwitchRefusals& refusals) override;
    void SetControlRefusal(const std::wstring& control, const std::wstring& refusal) override;
    void EnableManageWhiteList(bool enable) override;

    void SelectStateChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) override;

  private:
    boost::signals2::signal<void(std::int32_t)> levelChanged_;
    // The lower levels' refusal, applied to the level shown at each change of it.
    void OfferLevels();
    PageStandings standings_{L"email-protection"};
    std::wstring lowerLevelsRefusal_;
    std::int32_t level_ = -1;
};

}  // namespace View
}  // namespace CorvaneDesktop
