#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/EmailProtection/IEmailProtection.h"
#include "CorvaneDesktop/Shell/SettingControlsView.h"

namespace CorvaneDesktop {
namespace View {

// Page "EmailProtection". A click raises the event of every selector it matches; the switch's and the level's
// controls are the page's by name (SettingControlsView). For the user-interface loop's thread only.
class EmailProtection : public SettingControlsView<MarkupFrame::BaseView<MarkupFrame::FrameView, IEmailProtection>> {
  public:
    EmailProtection();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectNotInstalledClicked(const Slot& slot) override;
    boost::signals2::connection ConnectManageWhiteListClicked(const Slot& slot) override;
};

}  // namespace View
}  // namespace CorvaneDesktop
