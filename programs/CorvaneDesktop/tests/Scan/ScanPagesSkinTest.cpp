// The default skin's scan selection pages: each loads, and every selector its view binds finds one element.

#include "MarkupFrame/IElementList.h"
#include "ScanPagesTestSupport.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

namespace CorvaneDesktopTests {
namespace {

using CorvaneDesktop::View::ScanCoordinator;

// The fixture is ScanPageTest unchanged under its own suite name, so set-up, the opening of the
// pages and the clean-up are all the base's.
class ScanPagesSkinTest : public ScanPageTest {};

// Works in two stages on one set of open pages: first each page's selectors, then the structure of
// the tables, with the summary and the report list looked at more closely.
TEST_F(ScanPagesSkinTest, EachPageLoadsAndEveryBoundSelectorFindsOneElement) {
    // Each selector must find exactly one element: a count of 0 means the page lost it, 2 that an
    // id or a nested element is doubled. Where a container and its inner table are both listed,
    // the second selector also proves that the container holds a single table.
    const std::vector<std::pair<ScanCoordinator::Child, std::vector<std::wstring>>> pages = {
        {ScanCoordinator::ScanComputer,
         {L"#scan-computer-start-quick-scan", L"#scan-computer-start-full-scan", L"#scan-computer-start-custom-scan",
          L"#scan-computer-show-report-list", L"#scan-computer-show-quarantine",
          L"#scan-computer-show-manage-exclusions", L"#scan-computer-definition-file-settings",
          L"#scan-computer-edit-schedule", L"#scan-computer-automated-scan-enabled",
          L"#scan-computer-automated-scan-disabled", L"#scan-computer-automated-scan-on",
          L"#scan-computer-automated-scan-off", L"#scan-computer-automated-scan-not-initialized",
          L"#scan-computer-show-custom-scan", L"#scan-computer-quick-kind .scan-computer-kind-note",
          L"#scan-computer-full-kind .scan-computer-kind-note",
          L"#scan-computer-custom-kind .scan-computer-kind-note"}},
        {ScanCoordinator::ScanCustom,
         {L"#scan-custom-scan-computer", L"#scan-custom-back", L"#scan-custom-add", L"#scan-custom-remove",
          L"#scan-custom-start-scan", L"#scan-custom-archives-option", L"#scan-custom-email-option",
          L"#scan-custom-deep-scan-option", L"#scan-custom-processes-option", L"#scan-custom-cookies-option",
          L"#scan-custom-registry-option", L"#scan-custom-rootkits-option", L"#scan-custom-smart-option",
          L"#scan-custom-boot-sectors", L"#scan-custom-path-table"}},
        {ScanCoordinator::ScanComputerQuarantine,
         {L"#scan-computer-quarantine-scan-computer", L"#scan-computer-quarantine-back",
          L"#scan-computer-quarantine-restore", L"#scan-computer-quarantine-delete",
          L"#scan-computer-quarantine-delete-all", L"#scan-computer-quarantine-table",
          L"#scan-computer-quarantine-table table"}},
        {ScanCoordinator::ScanComputerManageExclusions,
         {L"#scan-computer-manage-exclusions-scan-computer", L"#scan-computer-manage-exclusions-back",
          L"#scan-computer-manage-exclusions-add-path", L"#scan-computer-manage-exclusions-delete-path",
          L"#scan-computer-manage-exclusions-add-extension", L"#scan-computer-manage-exclusions-delete-extension",
          L"#scan-computer-manage-exclusions-path-table", L"#scan-computer-manage-exclusions-path-table table",
          L"#scan-computer-manage-exclusions-extension-table",
          L"#scan-computer-manage-exclusions-extension-table table"}},
        {ScanCoordinator::ScanScanning,
         {L"#scan-scanning-mode", L"#scan-scanning-type", L"#scan-scanning-progress", L"#scan-scanning-object-path",
          L"#scan-scanning-duration", L"#scan-scanning-estimated", L"#scan-scanning-button-box",
          L"#scan-scanning-pause-scan", L"#scan-scanning-resume-scan", L"#scan-scanning-stop-scan",
          L"#scan-scanning-files-scanned", L"#scan-scanning-threats-found", L"#scan-scanning-threats-counter"}},
        {ScanCoordinator::ScanSummary,
         {L"#scan-summary-result-table", L"#scan-summary-set-action-to-all",
          L"#scan-summary-set-action-to-all > caption", L"#scan-summary-clean", L"#scan-summary-back",
          L"#scan-summary-verdict", L"#scan-summary-not-readable"}},
        {ScanCoordinator::ScanReportList,
         {L"#scan-report-list-scan-computer", L"#scan-report-list-back", L"#scan-report-list-delete-all",
          L"#scan-report-list-delete-selected", L"#scan-report-list-table", L"#scan-report-list-table table"}},
        {ScanCoordinator::ScanReportDetails,
         {L"#scan-report-details-scan-mode",
          L"#scan-report-details-date-time",
          L"#scan-report-details-duration",
          L"#scan-report-details-type",
          L"#scan-report-details-deleted",
          L"#scan-report-details-quarantined",
          L"#scan-report-details-waiting",
          L"#scan-report-details-failed",
          L"#scan-report-details-ignored",
          L"#scan-report-details-restored",
          L"#scan-report-details-total",
          L"#scan-report-disinfected",
          L"#scan-report-details-table",
          L"#scan-report-details-table table",
          L"#scan-report-details-download-report",
          L"#scan-report-details-scan-computer",
          L"#scan-report-details-scanned-report-list",
          L"#scan-report-details-back",
          L"#scan-report-details-verdict",
          L"#scan-report-details-not-readable",
          L"#scan-report-details-not-readable-label",
          L"#scan-report-details-files-scanned"}},
        {ScanCoordinator::ScanComputerDefinitions,
         {L"#scan-computer-definitions-scan-computer", L"#scan-computer-definitions-back",
          L"#scan-computer-definitions-automatic-update-enabled",
          L"#scan-computer-definitions-automatic-update-disabled", L"#scan-computer-definitions-check-for-updates",
          L"#scan-computer-definitions-interval", L"#scan-computer-definitions-automatic-update-on",
          L"#scan-computer-definitions-automatic-update-off",
          L"#scan-computer-definitions-automatic-update-not-initialized", L"#scan-computer-definitions-release-date",
          L"#scan-computer-definitions-number-of-signatures", L"#scan-computer-definitions-progress-block",
          L"#scan-computer-definitions-release-date-block", L"#scan-computer-definitions-progress-text",
          L"#scan-computer-definitions-progress"}}};
    // The tables whose rows are drawn: header first, then data rows of the cells the views fill.
    const std::vector<std::tuple<ScanCoordinator::Child, std::wstring, std::size_t>> tables = {
        {ScanCoordinator::ScanCustom, L"#scan-custom-path-table", 1},
        {ScanCoordinator::ScanComputerQuarantine, L"#scan-computer-quarantine-table table", 3},
        {ScanCoordinator::ScanComputerManageExclusions, L"#scan-computer-manage-exclusions-path-table table", 1},
        {ScanCoordinator::ScanComputerManageExclusions, L"#scan-computer-manage-exclusions-extension-table table", 1},
        {ScanCoordinator::ScanSummary, L"#scan-summary-result-table", 4},
        {ScanCoordinator::ScanReportList, L"#scan-report-list-table table", 4},
        {ScanCoordinator::ScanReportDetails, L"#scan-report-details-table table", 3}};
    // Nothing above touches a page; from here on the coordinator's children exist and can be asked
    // for their documents.
    Open();
    for (const auto& [child, selectors] : pages) {
        const auto document = coordinator_->GetChild(child)->GetFrame()->GetDocument();
        const std::string page = StringHelper::ToNarrow(ScanCoordinator::ChildName(child));
        // A page error is reported but does not end the test, so the selectors and the remaining
        // pages are still checked.
        EXPECT_EQ(driver_->PageError(document), L"") << page;
        for (const std::wstring& selector : selectors)
            EXPECT_EQ(document->QuerySelectorAll(selector)->Count(), 1u)
                << page << " " << StringHelper::ToNarrow(selector);
    }
    // The third value is the number of cells in a data row, not in the header. The quarantine
    // table, for instance, has 3, so each of its rows after the first must have 3 children.
    for (const auto& [child, selector, cells] : tables) {
        const auto table = Element(child, selector)->AsTable();
        // Ends the test here when the element is no table, because the lines below use the
        // pointer.
        ASSERT_TRUE(table) << StringHelper::ToNarrow(selector);
        // At least one data row must be in the page itself; with a header alone the loop below
        // would run zero times and prove nothing.
        ASSERT_GT(table->RowCount(), 1u);
        // Only the first header cell is looked at, which is enough to tell a header row from a
        // data row.
        EXPECT_EQ(table->Row(0)->Child(0)->GetTagName(), "th");
        // Row 0 is the header, so data rows count from 1.
        for (std::size_t row = 1; row < table->RowCount(); ++row) {
            EXPECT_EQ(table->Row(row)->GetTagName(), "tr");
            EXPECT_EQ(table->Row(row)->ChildCount(), cells) << StringHelper::ToNarrow(selector) << " " << row;
        }
    }
    // The summary finds an object's row three levels above the row's list, and both lists offer the actions by
    // their numbers.
    const auto summary = Element(ScanCoordinator::ScanSummary, L"#scan-summary-result-table")->AsTable();
    // Counts only the option children, because the list that sets all actions also has a caption
    // as a direct child, which would otherwise add an entry of its own.
    const auto actions = [](const boost::intrusive_ptr<MarkupFrame::IElement>& list) {
        std::vector<std::wstring> values;
        for (std::size_t i = 0; i < list->ChildCount(); ++i)
            if (list->Child(i)->GetTagName() == "option") values.push_back(list->Child(i)->GetAttribute("value"));
        return values;
    };
    // The order counts as well as the numbers, since whole vectors are compared. The same five
    // must appear in each row's list and in the list for all rows.
    const std::vector<std::wstring> offered = {L"0", L"9", L"3", L"5", L"11"};
    for (std::size_t row = 1; row < summary->RowCount(); ++row) {
        // Child(3) is the fourth and last cell; the table check above has already looked for 4
        // cells in each row of this table.
        const auto list = summary->Row(row)->Child(3)->QuerySelector(L"select");
        ASSERT_TRUE(list) << row;
        // Marks the row with its own number so that the climb from the list can be recognised: in
        // row 2 the third parent must answer "2". A climb that stopped too early or went too far
        // would not find that number.
        summary->Row(row)->SetAttribute("db-id", std::to_wstring(row));
        // The three steps are from the list to a wrapper, from the wrapper to the cell, and from
        // the cell to the row. Adding or removing an element between cell and list breaks this.
        EXPECT_EQ(list->Parent()->Parent()->Parent()->GetAttribute("db-id"), std::to_wstring(row));
        // The cell must hold a paragraph beside or around the list, in each data row.
        EXPECT_TRUE(summary->Row(row)->Child(3)->QuerySelector(L"p")) << row;
        EXPECT_EQ(actions(list), offered) << row;
    }
    // The list for all rows is compared with the same values, so an action added to the rows but
    // not here, or the other way round, fails.
    EXPECT_EQ(actions(Element(ScanCoordinator::ScanSummary, L"#scan-summary-set-action-to-all")), offered);
    // The report list's row button opens the report of the row three levels above it.
    const auto reports = Element(ScanCoordinator::ScanReportList, L"#scan-report-list-table table")->AsTable();
    // Row 0 is skipped as the header; it needs no button.
    for (std::size_t row = 1; row < reports->RowCount(); ++row) {
        // Searches the whole row, so the button may sit in any cell, as long as the checks below
        // hold.
        const auto button = reports->Row(row)->QuerySelector(L"button");
        ASSERT_TRUE(button) << row;
        // The button must also match this selector from the table's container down, so moving it
        // out of a row's cell, or the table out of its container, fails here.
        EXPECT_TRUE(button->Matches(L"#scan-report-list-table table tr td button")) << row;
        // As with the summary, the row gets its number as a mark; here it is the id attribute that
        // is written and then read back from the button's side.
        reports->Row(row)->SetAttribute("id", std::to_wstring(row));
        // Button to wrapper, wrapper to cell, cell to row: the button therefore cannot sit
        // directly in its cell.
        EXPECT_EQ(button->Parent()->Parent()->Parent()->GetAttribute("id"), std::to_wstring(row));
    }
}

}  // namespace
}  // namespace CorvaneDesktopTests
