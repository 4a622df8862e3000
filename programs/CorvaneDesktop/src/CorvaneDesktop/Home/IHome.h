#pragma once

#include "CorvaneDesktop/Shell/IFeatureInstallOffers.h"
#include "CorvaneDesktop/Shell/ISettingControls.h"

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>

namespace CorvaneDesktop {
namespace View {

class IHomeBase {
  public:
    typedef boost::function<void()> Slot;

    // The clickable elements, in the order a click is tested against them (every match raises its event).
    enum Click {
        ManualDefinitionsUpdateClicked,
        ViewAllClicked,
        DefinitionsOutOfDateViewClicked,
        AutomaticDefinitionsUpdateDisabledViewClicked,
        RealTimeProtectionDisabledViewClicked,
        EmailProtectionDisabledViewClicked,
        SystemScanOldViewClicked,
        PromoDescriptionClicked,
        PromoViewClicked,
        NoticeDescriptionClicked,
        NoticeViewClicked,
        ScanNowClicked,
        RealTimeProtectionNotInstalledClicked,
        WebProtectionNotInstalledClicked,
        EmailProtectionNotInstalledClicked,
        NetworkProtectionNotInstalledClicked,
        ProtectionFixClicked,
        ClickCount
    };

    virtual ~IHomeBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectClick(Click click, const Slot& slot) = 0;
};

// The home dashboard: the protections' switches, controls of their modules' settings by name (ISettingControls, each
// named after its module: `RealTimeProtection.Enabled`, with the faces of a module not installed and not started),
// the pending notifications with their menus, the last scan, the definitions and the scan and update elements. For
// the user-interface loop's thread only.
class IHome : public IHomeBase, public IFeatureInstallOffers, public ISettingControls {
  public:
    // The notification menus' items, in the order a chosen item is tested (the first match raises its event).
    enum Menu {
        DefinitionsOutOfDateFixClicked,
        DefinitionsOutOfDateRemindLaterClicked,
        DefinitionsOutOfDateIgnoreClicked,
        AutomaticDefinitionsUpdateDisabledFixClicked,
        AutomaticDefinitionsUpdateDisabledRemindLaterClicked,
        AutomaticDefinitionsUpdateDisabledIgnoreClicked,
        RealTimeProtectionDisabledFixClicked,
        RealTimeProtectionDisabledRemindLaterClicked,
        RealTimeProtectionDisabledIgnoreClicked,
        EmailProtectionDisabledFixClicked,
        EmailProtectionDisabledRemindLaterClicked,
        EmailProtectionDisabledIgnoreClicked,
        SystemScanOldFixClicked,
        SystemScanOldRemindLaterClicked,
        SystemScanOldIgnoreClicked,
        PromoMenuViewClicked,
        PromoDismissClicked,
        NoticeMenuViewClicked,
        NoticeDismissClicked,
        MenuCount
    };

    virtual void ShowProtectionSummary(bool show) = 0;
    // The protection state's headline, and the text of the button that fixes what it names (empty: no button).
    virtual void SetProtectionHeadline(const std::wstring& text) = 0;
    virtual void SetProtectionFix(const std::wstring& text) = 0;
    // The headline's kind for the page's style: "protected" or "attention".
    virtual void SetProtectionState(const std::wstring& state) = 0;
    virtual void ShowNotifications(bool show) = 0;
    virtual void ShowViewAll(bool show) = 0;
    virtual void SetLastScan(const std::wstring& text) = 0;
    // The last scan's result in words under the scan button, and its kind for the page's style: "clean", "threats"
    // (found and still there), "dealt-with" (every threat found deleted, quarantined or disinfected), "partial" (no
    // threat in what a scan that did not run to its end, or left archives closed, looked at) or empty (no scan yet).
    virtual void SetLastScanResult(const std::wstring& text, const std::wstring& state) = 0;
    virtual void SetDefinitionsReleaseDate(const std::wstring& text) = 0;
    virtual void SetNumberOfSignatures(const std::wstring& text) = 0;
    virtual void EnableScanNow(bool enable) = 0;
    virtual void SetPendingNotificationsCount(const std::wstring& text) = 0;
    virtual void ShowDefinitionsOutOfDate(bool show) = 0;
    virtual void ShowAutomaticDefinitionsUpdateDisabled(bool show) = 0;
    virtual void ShowRealTimeProtectionDisabled(bool show) = 0;
    virtual void ShowEmailProtectionDisabled(bool show) = 0;
    virtual void ShowSystemScanOld(bool show) = 0;
    // The notifications' menu items that hide a warning that protection is down refused (`refusal`, who may; empty
    // offers them).
    virtual void RefuseHidingWarnings(const std::wstring& refusal) = 0;
    // The words of that notice.
    virtual void SetSystemScanOldText(const std::wstring& text) = 0;
    virtual void ShowPromo(bool show) = 0;
    virtual void ShowNotice(bool show) = 0;
    // Markup: the texts come with their own.
    virtual void SetPromoDescription(const std::wstring& markup) = 0;
    virtual void SetNoticeDescription(const std::wstring& markup) = 0;

    virtual boost::signals2::connection ConnectMenu(Menu menu, const Slot& slot) = 0;

    std::vector<boost::signals2::connection> ConnectInstallOffers(const Preparation& prepare) final {
        return {ConnectClick(RealTimeProtectionNotInstalledClicked, prepare(Feature::RealTimeProtection)),
                ConnectClick(EmailProtectionNotInstalledClicked, prepare(Feature::EmailProtection)),
                ConnectClick(WebProtectionNotInstalledClicked, prepare(Feature::WebProtection)),
                ConnectClick(NetworkProtectionNotInstalledClicked, prepare(Feature::NetworkProtection))};
    }
};

}  // namespace View
}  // namespace CorvaneDesktop
