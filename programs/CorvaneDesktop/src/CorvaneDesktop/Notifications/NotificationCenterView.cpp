#include "CorvaneDesktop/Notifications/NotificationCenterView.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/PageElements.h"
#include "CorvaneDesktop/Shell/PageElement.h"
#include "MarkupFrame/IDocument.h"
#include "MarkupFrame/IElement.h"
#include "MarkupFrame/ISelectElement.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

namespace {

const bool NotificationCenterViewRegistered =
    (MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(L"NotificationCenter",
                                                               [] { return boost::make_shared<NotificationCenter>(); }),
     true);

const wchar_t* const Selects[NotificationCenter::SelectCount] = {
    L"#notification-center-definitions-out-of-date-select",
    L"#notification-center-automatic-definitions-update-disabled-select",
    L"#notification-center-real-time-protection-disabled-select",
    L"#notification-center-email-protection-disabled-select",
    L"#notification-center-system-scan-old-select",
    L"#notification-center-promo-select",
    L"#notification-center-notice-select",
};

}  // namespace

NotificationCenter::NotificationCenter()
    : BaseView(
          L"NotificationCenter.htm",
          {L"#notification-center-software-update-available-learn-more",
           L"#notification-center-software-update-available-view", L"#notification-center-no-definitions-learn-more",
           L"#notification-center-definitions-out-of-date-learn-more",
           L"#notification-center-automatic-definitions-update-disabled-learn-more",
           L"#notification-center-real-time-protection-disabled-learn-more",
           L"#notification-center-email-protection-disabled-learn-more",
           L"#notification-center-system-scan-old-learn-more", L"#notification-center-promo-learn-more",
           L"#notification-center-notice-learn-more"},
          MarkupFrame::ClickDispatch::EveryMatch) {}

void NotificationCenter::ShowRow(const wchar_t* selector, bool show) { PageElement(Document(), selector).Show(show); }

void NotificationCenter::ShowSoftwareUpdateAvailableRow(bool show) {
    ShowRow(L"#notification-center-software-update-available", show);
}
void NotificationCenter::ShowNoDefinitionsRow(bool show) { ShowRow(L"#notification-center-no-definitions", show); }
void NotificationCenter::ShowDefinitionsOutOfDateRow(bool show) {
    ShowRow(L"#notification-center-definitions-out-of-date", show);
}
void NotificationCenter::ShowAutomaticDefinitionsUpdateDisabledRow(bool show) {
    ShowRow(L"#notification-center-automatic-definitions-update-disabled", show);
}
void NotificationCenter::ShowRealTimeProtectionDisabledRow(bool show) {
    ShowRow(L"#notification-center-real-time-protection-disabled", show);
}
void NotificationCenter::ShowEmailProtectionDisabledRow(bool show) {
    ShowRow(L"#notification-center-email-protection-disabled", show);
}
void NotificationCenter::ShowSystemScanOldRow(bool show) { ShowRow(L"#notification-center-system-scan-old", show); }
void NotificationCenter::SetSystemScanOldText(const std::wstring& text) {
    if (const boost::intrusive_ptr<MarkupFrame::IDocument> document = Document())
        if (const boost::intrusive_ptr<MarkupFrame::IElement> words =
                document->QuerySelector(L"#notification-center-system-scan-old-text"))
            words->SetText(text);
}
void NotificationCenter::ShowPromoRow(bool show) { ShowRow(L"#notification-center-promo", show); }
void NotificationCenter::ShowNoticeRow(bool show) { ShowRow(L"#notification-center-notice", show); }
void NotificationCenter::ShowScanEngineFailedRow(bool show) {
    ShowRow(L"#notification-center-scan-engine-failed", show);
}

void NotificationCenter::MarkRowPostponed(std::size_t row, bool postponed) {
    // In the list's order.
    static const wchar_t* const Marks[] = {L"#notification-center-software-update-available-postponed",
                                           L"#notification-center-no-definitions-postponed",
                                           L"#notification-center-definitions-out-of-date-postponed",
                                           L"#notification-center-automatic-definitions-update-disabled-postponed",
                                           L"#notification-center-real-time-protection-disabled-postponed",
                                           L"#notification-center-email-protection-disabled-postponed",
                                           L"#notification-center-system-scan-old-postponed",
                                           L"#notification-center-promo-postponed",
                                           L"#notification-center-notice-postponed",
                                           L"#notification-center-scan-engine-failed-postponed"};
    if (row < sizeof Marks / sizeof Marks[0]) ShowRow(Marks[row], postponed);
}

void NotificationCenter::ShowNotifications(bool show) {
    ShowRow(L"#notification-center-notifications", show);
    ShowRow(L"#notification-center-no-notifications", !show);
}

// The titles come from the maker's web services: text, never markup.
void NotificationCenter::SetPromoContent(const std::wstring& text) {
    MarkupFrame::Detail::PageElements::SetText(Document(), L"#notification-center-promo-content", text);
}
void NotificationCenter::SetNoticeContent(const std::wstring& text) {
    MarkupFrame::Detail::PageElements::SetText(Document(), L"#notification-center-notice-content", text);
}

void NotificationCenter::SelectStateChanged(boost::intrusive_ptr<MarkupFrame::IElement> element) {
    if (!element) return;
    for (std::size_t select = 0; select < SelectCount; ++select) {
        if (!element->Matches(Selects[select])) continue;
        const boost::intrusive_ptr<MarkupFrame::ISelectElement> list = element->AsSelect();
        if (!list) return;
        const std::int32_t index = list->SelectedValue();
        selected_[select](static_cast<std::uint64_t>(static_cast<std::int64_t>(index)));
        // The resting entry again, so that the same choice made twice is heard twice.
        list->SetSelectedValue(0);
        return;
    }
}

}  // namespace View
}  // namespace CorvaneDesktop
