#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/EmailProtection/IEmailProtectionAddToList.h"

namespace CorvaneDesktop {
namespace View {

// Page "EmailProtectionAddToList". A click is tested against every link and button. For the user-interface
// loop's thread only.
class EmailProtectionAddToList : public MarkupFrame::BaseView<MarkupFrame::FrameView, IEmailProtectionAddToList> {
  public:
    EmailProtectionAddToList();

    boost::signals2::connection OnPageReady(const Slot& slot) override;
    boost::signals2::connection OnEmailProtectionClicked(const Slot& slot) override;
    boost::signals2::connection OnManageSafeListClicked(const Slot& slot) override;
    boost::signals2::connection OnBackClicked(const Slot& slot) override;
    boost::signals2::connection OnSaveClicked(const Slot& slot) override;
    boost::signals2::connection OnCancelClicked(const Slot& slot) override;

    void SetEmail(const std::wstring& email) override;
    std::wstring Email() override;
    void SetDescription(const std::wstring& description) override;
    std::wstring Description() override;

  protected:
    // The fields take what the service takes of a safe sender.
    void Ready() override;

  private:
    void SetValue(const wchar_t* selector, const std::wstring& value);
    std::wstring Value(const wchar_t* selector);
};

}  // namespace View
}  // namespace CorvaneDesktop
