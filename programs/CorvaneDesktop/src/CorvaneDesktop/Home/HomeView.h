#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Home/IHome.h"
#include "CorvaneDesktop/Shell/SettingControlsView.h"

#include <boost/signals2/signal.hpp>

#include <array>
#include <string>

namespace CorvaneDesktop {
namespace View {

// Page "Home"; the protections' switches are the page's by name (SettingControlsView). An operation whose element
// the page lacks does nothing. For the user-interface loop's thread only.
class Home : public SettingControlsView<MarkupFrame::BaseView<MarkupFrame::FrameView, IHome>> {
  public:
    Home();

    boost::signals2::connection ConnectLoaded(const Slot& slot) override;
    boost::signals2::connection ConnectClick(Click click, const Slot& slot) override;
    boost::signals2::connection ConnectMenu(Menu menu, const Slot& slot) override;

    void ShowProtectionSummary(bool show) override;
    void SetProtectionHeadline(const std::wstring& text) override;
    void SetProtectionFix(const std::wstring& text) override;
    void SetProtectionState(const std::wstring& state) override;
    void ShowNotifications(bool show) override;
    void ShowViewAll(bool show) override;
    void SetLastScan(const std::wstring& text) override;
    void SetLastScanResult(const std::wstring& text, const std::wstring& state) override;
    void SetDefinitionsReleaseDate(const std::wstring& text) override;
    void SetNumberOfSignatures(const std::wstring& text) override;
    void EnableScanNow(bool enable) override;
    void SetPendingNotificationsCount(const std::wstring& text) override;
    void ShowDefinitionsOutOfDate(bool show) override;
    void ShowAutomaticDefinitionsUpdateDisabled(bool show) override;
    void ShowRealTimeProtectionDisabled(bool show) override;
    void ShowEmailProtectionDisabled(bool show) override;
    void ShowSystemScanOld(bool show) override;
    void RefuseHidingWarnings(const std::wstring& refusal) override;
    void SetSystemScanOldText(const std::wstring& text) override;
    void ShowPromo(bool show) override;
    void ShowNotice(bool show) override;
    void SetPromoDescription(const std::wstring& markup) override;
    void SetNoticeDescription(const std::wstring& markup) override;

    void MenuItemClick(boost::intrusive_ptr<MarkupFrame::IElement> element) override;

  private:
    void ShowElement(const wchar_t* selector, bool show);
    void SetHtml(const wchar_t* selector, const std::wstring& markup);

    std::array<boost::signals2::signal<void()>, MenuCount> menu_;
};

}  // namespace View
}  // namespace CorvaneDesktop
