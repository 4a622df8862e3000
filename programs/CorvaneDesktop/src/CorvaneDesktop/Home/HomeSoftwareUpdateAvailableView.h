#pragma once

#include "CorvaneDesktop/Home/IHomeSoftwareUpdateAvailable.h"
#include "MarkupFrame/BaseView.h"
#include "MarkupFrame/FrameView.h"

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
