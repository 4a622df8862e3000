#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Shell/IFeatureInstallConfirmation.h"

namespace CorvaneDesktop {
namespace View {

// Page "FeatureInstallConfirmation": "#feature-install-confirmation-feature-text", OK
// ("#feature-install-confirmation-ok") and Cancel ("#feature-install-confirmation-cancel"). A click is tested
// against Cancel, then OK, and raises both when it matches both. For the user-interface loop's thread only.
class FeatureInstallConfirmation : public MarkupFrame::BaseView<MarkupFrame::FrameView, IFeatureInstallConfirmation> {
  public:
    FeatureInstallConfirmation();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectCancelClicked(const Slot& slot) override;
    boost::signals2::connection ConnectOkClicked(const Slot& slot) override;

    void SetShield(bool shield) override;
    void SetFeatureText(const std::wstring& text) override;
};

}  // namespace View
}  // namespace CorvaneDesktop
