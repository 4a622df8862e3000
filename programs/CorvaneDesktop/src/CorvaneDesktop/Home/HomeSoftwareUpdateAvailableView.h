#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Home/IHomeSoftwareUpdateAvailable.h"

namespace CorvaneDesktop {
namespace View {

// Page "HomeSoftwareUpdateAvailable". For the user-interface loop's thread only.
class HomeSoftwareUpdateAvailable : public MarkupFrame::BaseView<MarkupFrame::FrameView, IHomeSoftwareUpdateAvailable> {
  public:
    HomeSoftwareUpdateAvailable();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection OnUpdateNowClicked(const Slot& slot) override;

    void SetVersion(const std::wstring& version) override;
    void SetNotes(const std::wstring& markup) override;
    void SetShield(bool shield) override;
};

}  // namespace View
}  // namespace CorvaneDesktop
