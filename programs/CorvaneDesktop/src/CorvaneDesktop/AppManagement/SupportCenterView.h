#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/AppManagement/ISupportCenter.h"

namespace CorvaneDesktop {
namespace View {

// Page "SupportCenter". A click is tested against every link and the Send button, so an element that matches two
// raises both. For the user-interface loop's thread only.
class SupportCenter : public MarkupFrame::BaseView<MarkupFrame::FrameView, ISupportCenter> {
  public:
    SupportCenter();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectViewSoftwareManualClicked(const Slot& slot) override;
    boost::signals2::connection ConnectViewFaqClicked(const Slot& slot) override;
    boost::signals2::connection ConnectIdentityProtectionClicked(const Slot& slot) override;
    boost::signals2::connection ConnectForumsClicked(const Slot& slot) override;
    boost::signals2::connection ConnectViewLogFolderClicked(const Slot& slot) override;
    boost::signals2::connection ConnectSendClicked(const Slot& slot) override;

    std::wstring Name() override;
    std::wstring Email() override;
    std::wstring Description() override;
    bool SendLogs() override;
    std::int32_t Problem() override;
    void ClearForm() override;

  protected:
    // The fields take what the service passes on of a ticket.
    void Ready() override;

  private:
    boost::intrusive_ptr<MarkupFrame::IElement> Find(const wchar_t* selector);
};

}  // namespace View
}  // namespace CorvaneDesktop
