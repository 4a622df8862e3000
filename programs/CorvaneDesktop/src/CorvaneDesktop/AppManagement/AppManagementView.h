#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/AppManagement/IAppManagement.h"
#include "CorvaneDesktop/Shell/SettingControlsView.h"

#include <boost/signals2/signal.hpp>

namespace CorvaneDesktop {
namespace View {

// Page "AppManagement". A click raises the event of every selector it matches; gaming mode's switch is the page's by
// name (SettingControls). For the user-interface loop's thread only.
class AppManagement : public SettingControlsView<MarkupFrame::BaseView<MarkupFrame::FrameView, IAppManagement>> {
  public:
    AppManagement();

    void ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) override;
    void SelectStateChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) override;

    boost::signals2::connection OnPageLoaded(const Slot& slot) override;
    boost::signals2::connection OnInsertSecurityPinClicked(const Slot& slot) override;
    boost::signals2::connection OnChangeSecurityPinClicked(const Slot& slot) override;
    boost::signals2::connection OnEnabledSecurityPinClicked(const Slot& slot) override;
    boost::signals2::connection OnDisabledSecurityPinClicked(const Slot& slot) override;
    boost::signals2::connection OnChangeEmailClicked(const Slot& slot) override;
    boost::signals2::connection OnInsertEmailClicked(const Slot& slot) override;
    boost::signals2::connection OnManageIgnoredNotificationsClicked(const Slot& slot) override;
    boost::signals2::connection OnResetAllClicked(const Slot& slot) override;
    boost::signals2::connection OnVisitHalvenetClicked(const Slot& slot) override;
    boost::signals2::connection OnHalvenetSwitched(const boost::function<void(bool)>& slot) override;
    boost::signals2::connection OnLocaleChanged(const boost::function<void(std::uint64_t)>& slot) override;

    void SelectLocale(std::uint32_t id) override;
    void HideLocale(std::uint64_t id) override;
    void SetApplicationVersion(const MsiHelper::Version& version) override;
    void SetHalvenetEnabled(bool enabled, const std::wstring& refusal = std::wstring()) override;
    void ShowInsertSecurityPin(bool show) override;
    void ShowChangeSecurityPin(bool show) override;
    void ShowInsertEmail(bool show) override;
    void ShowChangeEmail(bool show) override;
    void EnableChangeSecurityPin(bool enable) override;
    void EnableChangeEmail(bool enable) override;
    void EnableInsertEmail(bool enable) override;
    void SetAllowed(const Allowed& allowed, const std::wstring& line) override;
    void SetEmail(const std::wstring& address) override;
    void ShowEmailBlock(bool show) override;
    void SetSecurityPinState(std::int32_t state) override;

  private:
    boost::intrusive_ptr<MarkupFrame::IElement> Element(const std::wstring& selector);
    void Show(const std::wstring& selector, bool show);
    void Enable(const std::wstring& selector, bool enable);

    Allowed allowed_;
    // What the service's state alone would enable, so that a change of what is allowed keeps it.
    bool changePinEnabled_ = true;
    bool changeEmailEnabled_ = true;
    bool insertEmailEnabled_ = true;

    boost::signals2::signal<void(bool)> halvenetSwitched_;
    boost::signals2::signal<void(std::uint64_t)> localeChanged_;
};

}  // namespace View
}  // namespace CorvaneDesktop
