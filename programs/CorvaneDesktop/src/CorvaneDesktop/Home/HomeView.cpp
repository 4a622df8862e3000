#include "CorvaneDesktop/Home/HomeView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Shell/FeatureState.h"
#include "CorvaneDesktop/Shell/PageElement.h"
#include "CorvaneServiceKernel/WarningRules.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

const bool HomeViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(L"Home", [] { return boost::make_shared<Home>(); }),
     true);

// In the order of IHome::Click.
std::vector<std::wstring> HomeClickSelectors() {
    return {L"#home-manual-definitions-update",
            L"#home-view-all",
            L"#home-definitions-out-of-date-view",
            L"#home-automatic-definitions-update-disabled-view",
            L"#home-real-time-protection-disabled-view",
            L"#home-email-protection-disabled-view",
            L"#home-system-scan-old-view",
            L"#home-promo-description",
            L"#home-promo-view",
            L"#home-notice-description",
            L"#home-notice-view",
            L"#home-scan-now",
            L"#home-real-time-protection-not-installed",
            L"#home-web-protection-not-installed",
            L"#home-email-protection-not-installed",
            L"#home-network-protection-not-installed",
            L"#home-protection-fix"};
}

// In the order of IHome::Menu. The real-time items hang on "#home-real-time-protection-disabled", not on the item's
// own "-notification" id as the e-mail ones do: the page file is written that way.
const wchar_t* const MenuSelectors[IHome::MenuCount] = {
    L"#home-definitions-out-of-date-menu-fix",
    L"#home-definitions-out-of-date-menu-remind-later",
    L"#home-definitions-out-of-date-menu-ignore",
    L"#home-automatic-definitions-update-disabled-menu-fix",
    L"#home-automatic-definitions-update-disabled-menu-remind-later",
    L"#home-automatic-definitions-update-disabled-menu-ignore",
    L"#home-real-time-protection-disabled-menu-fix",
    L"#home-real-time-protection-disabled-menu-remind-later",
    L"#home-real-time-protection-disabled-menu-ignore",
    L"#home-email-protection-disabled-notification-menu-fix",
    L"#home-email-protection-disabled-notification-menu-remind-later",
    L"#home-email-protection-disabled-notification-menu-ignore",
    L"#home-system-scan-old-menu-fix",
    L"#home-system-scan-old-menu-remind-later",
    L"#home-system-scan-old-menu-ignore",
    L"#home-promo-menu-view",
    L"#home-promo-menu-dismiss",
    L"#home-notice-menu-view",
    L"#home-notice-menu-dismiss"};

}  // namespace

Home::Home() : SettingControlsView(L"Home.htm", HomeClickSelectors(), MarkupFrame::ClickDispatch::EveryMatch) {}

boost::signals2::connection Home::ConnectLoaded(const Slot& slot) { return BaseView::ConnectLoaded(slot); }

boost::signals2::connection Home::ConnectClick(Click click, const Slot& slot) {
    return BaseView::ConnectClicked(static_cast<std::size_t>(click), slot);
}

boost::signals2::connection Home::ConnectMenu(Menu menu, const Slot& slot) { return menu_.at(menu).connect(slot); }

void Home::MenuItemClick(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (!element) return;
    for (std::size_t i = 0; i < MenuCount; ++i) {
        if (!element->Matches(MenuSelectors[i])) continue;
        menu_[i]();
        return;
    }
}

void Home::ShowElement(const wchar_t* selector, bool show) { PageElement(Document(), selector).Show(show); }

void Home::SetHtml(const wchar_t* selector, const std::wstring& markup) {
    PageElement(Document(), selector).SetHtml(markup);
}

void Home::ShowProtectionSummary(bool show) { ShowElement(L"#home-protection-summary", show); }
void Home::SetProtectionHeadline(const std::wstring& text) {
    PageElement(Document(), L"#home-protection-headline").SetText(text);
}
void Home::SetProtectionFix(const std::wstring& text) {
    PageElement fix(Document(), L"#home-protection-fix");
    fix.SetText(text);
    fix.Show(!text.empty());
}
void Home::SetProtectionState(const std::wstring& state) {
    PageElement(Document(), L"#home-protection-summary").SetAttribute("state", state);
}
void Home::ShowNotifications(bool show) { ShowElement(L"#home-notifications", show); }
void Home::ShowViewAll(bool show) { ShowElement(L"#home-view-all", show); }
void Home::SetLastScan(const std::wstring& text) { SetHtml(L"#home-last-scan", text); }
void Home::SetLastScanResult(const std::wstring& text, const std::wstring& state) {
    PageElement result(Document(), L"#home-last-scan-result");
    result.SetText(text);
    result.SetAttribute("state", state);
}
void Home::SetDefinitionsReleaseDate(const std::wstring& text) { SetHtml(L"#home-definitions-release-date", text); }
void Home::SetNumberOfSignatures(const std::wstring& text) { SetHtml(L"#home-number-of-signatures", text); }

void Home::EnableScanNow(bool enable) { PageElement(Document(), L"#home-scan-now").SetDisabled(!enable); }

void Home::SetPendingNotificationsCount(const std::wstring& text) {
    SetHtml(L"#home-pending-notifications-count", text);
}

void Home::ShowDefinitionsOutOfDate(bool show) { ShowElement(L"#home-definitions-out-of-date", show); }
void Home::ShowAutomaticDefinitionsUpdateDisabled(bool show) {
    ShowElement(L"#home-automatic-definitions-update-disabled", show);
}
void Home::ShowRealTimeProtectionDisabled(bool show) {
    ShowElement(L"#home-real-time-protection-disabled-notification", show);
}
void Home::ShowEmailProtectionDisabled(bool show) {
    ShowElement(L"#home-email-protection-disabled-notification", show);
}
void Home::ShowSystemScanOld(bool show) { ShowElement(L"#home-system-scan-old", show); }

// The items of the warnings of protection down, by the kind each notification stands for.
void Home::RefuseHidingWarnings(const std::wstring& refusal) {
    using CorvaneServiceKernel::NotificationType;
    const std::pair<NotificationType::Enum, const wchar_t*> notifications[] = {
        {NotificationType::DefinitionsOutOfDate, L"#home-definitions-out-of-date-menu-"},
        {NotificationType::AutomaticDefinitionsUpdateDisabled, L"#home-automatic-definitions-update-disabled-menu-"},
        {NotificationType::RealTimeProtectionDisabled, L"#home-real-time-protection-disabled-menu-"},
        {NotificationType::EmailProtectionDisabled, L"#home-email-protection-disabled-notification-menu-"},
        {NotificationType::SystemScanOld, L"#home-system-scan-old-menu-"}};
    std::wstring items;
    for (const auto& [type, prefix] : notifications)
        if (CorvaneServiceKernel::WarningRules::ReportsProtectionDown(type))
            items += (items.empty() ? L"" : L", ") + std::wstring(prefix) + L"remind-later, " + prefix + L"ignore";
    View::RefuseHidingWarnings(Document(), L"", items, L"#home-notifications-administrator-only", refusal);
}

void Home::SetSystemScanOldText(const std::wstring& text) {
    PageElement(Document(), L"#home-system-scan-old-text").SetText(text);
}
void Home::ShowPromo(bool show) { ShowElement(L"#home-promo", show); }
void Home::ShowNotice(bool show) { ShowElement(L"#home-notice", show); }
void Home::SetPromoDescription(const std::wstring& markup) { SetHtml(L"#home-promo-description", markup); }
void Home::SetNoticeDescription(const std::wstring& markup) { SetHtml(L"#home-notice-description", markup); }

}  // namespace View
}  // namespace CorvaneDesktop
