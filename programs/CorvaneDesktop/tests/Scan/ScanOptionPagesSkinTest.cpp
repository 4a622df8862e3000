// The default skin's scan option pages: each loads, every selector its view binds finds one element, and the
// scheduled scan page's lists offer the values the scheduler and the scanner use.

#include "MarkupFrame/IElementList.h"
#include "ScanPagesTestSupport.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

namespace CorvaneDesktopTests {
namespace {

using CorvaneDesktop::View::ScanCoordinator;

// The fixture adds nothing to ScanPageTest; it only gives these cases a suite name of their own.
// The pages come from the skin that ScanPageTest::Skin() puts together.
class ScanOptionPagesSkinTest : public ScanPageTest {};

TEST_F(ScanOptionPagesSkinTest, EachPageLoadsAndEveryBoundSelectorFindsOneElement) {
    std::vector<std::wstring> automated = {L"#scan-automated-scan-computer", L"#scan-automated-back",
                                           L"#scan-automated-scan-period",   L"#scan-automated-scan-type",
                                           L"#scan-automated-scan-time",     L"#scan-automated-state"};
    // The day boxes are numbered from 1, not 0, so the page needs ids ending in 1 to 7 and in 1 to
    // 31. With the six selectors above, 44 are checked on this page.
    for (int day = 1; day <= 7; ++day) automated.push_back(L"#scan-automated-week-day-" + std::to_wstring(day));
    for (int day = 1; day <= 31; ++day) automated.push_back(L"#scan-automated-month-day-" + std::to_wstring(day));
    // The order must match the documents array below, as the two are paired by index alone.
    const std::vector<std::vector<std::wstring>> pages = {
        automated,
        {L"#scan-cleaning-progress", L"#scan-cleaning-object-path", L"#scan-cleaning-duration",
         L"#scan-cleaning-estimated", L"#scan-cleaning-button-box", L"#scan-cleaning-pause-clean",
         L"#scan-cleaning-resume-clean", L"#scan-cleaning-stop-clean"},
        {L"#scan-add-exception-type-type", L"#scan-add-exception-type-add", L"#scan-add-exception-type-close",
         L"#scan-add-exception-type-error", L"div[state-valid]"},
        {L"#scan-complete-mode", L"#scan-complete-date-time", L"#scan-complete-duration", L"#scan-complete-type",
         L"#scan-complete-deleted", L"#scan-complete-quarantined", L"#scan-complete-waiting", L"#scan-complete-failed",
         L"#scan-complete-ignored", L"#scan-complete-restored", L"#scan-complete-total", L"#scan-complete-disinfected",
         L"#scan-complete-scan-computer", L"#scan-complete-back", L"#scan-complete-view-report",
         L"#scan-complete-verdict", L"#scan-complete-not-readable", L"#scan-complete-not-readable-row"}};
    // Has to come before the documents are fetched: it creates the coordinator and the application
    // that own the pages.
    Open();
    // Three pages are children of the coordinator; the exception type page is a child of the
    // application, so it is reached another way.
    const boost::intrusive_ptr<MarkupFrame::IDocument> documents[] = {
        coordinator_->GetChild(ScanCoordinator::ScanAutomated)->GetFrame()->GetDocument(),
        coordinator_->GetChild(ScanCoordinator::ScanCleaning)->GetFrame()->GetDocument(),
        AddExceptionTypePage().GetFrame()->GetDocument(),
        coordinator_->GetChild(ScanCoordinator::ScanComplete)->GetFrame()->GetDocument()};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // The index names the failing page: 0 is the automated scan page, 3 the complete page.
        EXPECT_EQ(driver_->PageError(documents[i]), L"") << i;
        for (const std::wstring& selector : pages[i])
            EXPECT_EQ(documents[i]->QuerySelectorAll(selector)->Count(), 1u) << StringHelper::ToNarrow(selector);
    }

    // Takes the value of each child in page order, whatever its tag, so a missing, extra or
    // reordered entry fails the comparisons below.
    const auto values = [this](const wchar_t* select) {
        std::vector<std::wstring> offered;
        const auto list = Element(ScanCoordinator::ScanAutomated, select);
        for (std::size_t i = 0; i < list->ChildCount(); ++i) offered.push_back(list->Child(i)->GetAttribute("value"));
        return offered;
    };
    EXPECT_EQ(values(L"#scan-automated-scan-period"), (std::vector<std::wstring>{L"0", L"1", L"2"}));
    EXPECT_EQ(values(L"#scan-automated-scan-type"), (std::vector<std::wstring>{L"0", L"1", L"2"}));
    EXPECT_TRUE(Element(ScanCoordinator::ScanAutomated, L"#scan-automated-scan-time")->AsDateTime());
}

}  // namespace
}  // namespace CorvaneDesktopTests
