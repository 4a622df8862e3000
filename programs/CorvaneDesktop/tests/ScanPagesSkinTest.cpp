// The default skin's scan selection pages: each loads, and every selector its view binds finds one element.

#include "MarkupFrame/IElementList.h"
#include "ScanPagesTestSupport.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

namespace CorvaneDesktopTests {
namespace {

using CorvaneDesktop::View::ScanCoordinator;

// Compares the markup of four scan pages with fixed lists of selectors and checks the shape of the
// tables they draw. The single test opens the page tree through its fixture, then walks two lists:
// the first looks at load errors and element counts, the second at rows and cells. Both walks
// reach the pages by child id after Open, so they see the same loaded documents.
class ScanPagesSkinTest : public ScanPageTest {};

TEST_F(ScanPagesSkinTest, EachPageLoadsAndEveryBoundSelectorFindsOneElement) {
    // Where a list has both a container and the same selector followed by "table", the pair says
    // that the container is there once and holds exactly one table. A second table inside it would
    // make the count 2 and fail.
    const std::vector<std::pair<ScanCoordinator::Child, std::vector<std::wstring>>> pages = {
        {ScanCoordinator::ScanComputer,
         {L"#scan-computer-start-quick-scan", L"#scan-computer-start-full-scan", L"#scan-computer-start-custom-scan",
          L"#scan-computer-show-report-list", L"#scan-computer-show-quarantine",
          L"#scan-computer-show-manage-exclusions", L"#scan-computer-definition-file-settings",
          L"#scan-computer-edit-schedule", L"#scan-computer-automated-scan-enabled",
          L"#scan-computer-automated-scan-disabled", L"#scan-computer-automated-scan-on",
          L"#scan-computer-automated-scan-off", L"#scan-computer-automated-scan-not-initialized",
          L"#scan-computer-show-custom-scan"}},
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
          L"#scan-computer-manage-exclusions-extension-table table"}}};
    // The tables whose rows are drawn: header first, then data rows of the cells the views fill.
    const std::vector<std::tuple<ScanCoordinator::Child, std::wstring, std::size_t>> tables = {
        {ScanCoordinator::ScanCustom, L"#scan-custom-path-table", 1},
        {ScanCoordinator::ScanComputerQuarantine, L"#scan-computer-quarantine-table table", 2},
        {ScanCoordinator::ScanComputerManageExclusions, L"#scan-computer-manage-exclusions-path-table table", 1},
        {ScanCoordinator::ScanComputerManageExclusions, L"#scan-computer-manage-exclusions-extension-table table", 1}};
    Open();
    for (const auto& [child, selectors] : pages) {
        const auto document = coordinator_->GetChild(child)->GetFrame()->GetDocument();
        const std::string page = StringHelper::ToNarrow(ScanCoordinator::ChildName(child));
        // An empty page error means the page loaded. EXPECT rather than ASSERT lets the remaining
        // pages and selectors be checked after a failure, with the page name telling them apart.
        EXPECT_EQ(driver_->PageError(document), L"") << page;
        for (const std::wstring& selector : selectors)
            EXPECT_EQ(document->QuerySelectorAll(selector)->Count(), 1u)
                << page << " " << StringHelper::ToNarrow(selector);
    }
    for (const auto& [child, selector, cells] : tables) {
        // The custom scan selector names the table element itself, while the other three go
        // through a container to the table inside. AsTable has to yield a table for both forms.
        const auto table = Element(child, selector)->AsTable();
        // Stops the test here, since the lines below dereference the table.
        ASSERT_TRUE(table) << StringHelper::ToNarrow(selector);
        // At least one data row has to exist. With the header alone, RowCount is 1, the loop from
        // row 1 would not run, and the cell counts would go unchecked.
        ASSERT_GT(table->RowCount(), 1u);
        EXPECT_EQ(table->Row(0)->Child(0)->GetTagName(), "th");
        for (std::size_t row = 1; row < table->RowCount(); ++row) {
            EXPECT_EQ(table->Row(row)->GetTagName(), "tr");
            // Counts the row's direct children: 2 for quarantine and 1 for the other tables. A
            // column added to a drawn row has to be matched in the list above.
            EXPECT_EQ(table->Row(row)->ChildCount(), cells) << StringHelper::ToNarrow(selector) << " " << row;
        }
    }
}

}  // namespace
}  // namespace CorvaneDesktopTests
