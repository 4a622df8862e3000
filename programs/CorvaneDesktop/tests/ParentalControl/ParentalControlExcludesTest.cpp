// The excluded-addresses page, its view and its presenter, on the page tree against the fake service: the table
// window, the ticks, select-all, the add through the exception address dialog and the removal question.

#include "ParentalControlTestSupport.h"

#include "CorvaneDesktop/ParentalControl/ParentalControlExcludesPresenter.h"
#include "CorvaneDesktop/ParentalControl/ParentalControlExcludesView.h"
#include "CorvaneDesktop/Shell/IMessageBox.h"
#include "CorvaneDesktop/WebProtection/IWebProtectionAddExceptionUrl.h"
#include "MarkupFrame/ITableElement.h"
#include "MarkupFrame/TableRequest.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace CorvaneDesktopTests {
namespace {

using CorvaneDesktop::View::IMessageBox;
using CorvaneDesktop::View::ParentalControlExcludes;
using CorvaneParentalControl::ExcludeUrl;
using CorvaneServiceKernel::IRpcWebProtection;

// Page name used to look up elements inside the add dialog; ShownLightBox reports the same name as
// narrow text.
const wchar_t* const Dialog = L"WebProtectionAddExceptionUrl";

// Each test drives the real page against a fake service that answers from records_. The usual path
// is Fill for the service's state, ShowPreset to draw it, clicks through the markup selectors,
// then a look at the calls the fake recorded and at what the page shows.
class ParentalControlExcludesTest : public ParentalControlPageTest {
  protected:
    void SetUp() override {
        ParentalControlPageTest::SetUp();
        // The indexing creates an empty list for a preset that was not filled, so its count is 0
        // and not an error. Fill and both handlers take mutex_, so a list is not read half
        // refilled.
        fake_->On<IRpcWebProtection::Method::ExcludeUrlsCount>([this](std::wstring& preset) {
            std::lock_guard<std::mutex> lock(mutex_);
            return static_cast<std::uint64_t>(records_[preset].size());
        });
        fake_->On<IRpcWebProtection::Method::QueryExcludeUrls>(
            [this](std::wstring& preset, std::uint64_t& offset, std::uint64_t& count, std::vector<ExcludeUrl>& urls) {
                std::lock_guard<std::mutex> lock(mutex_);
                const std::vector<ExcludeUrl>& all = records_[preset];
                // The answer stops at the end of the list or after count records, whichever comes
                // first: of 250 records, offset 200 with count 100 gives 50, and an offset past
                // the end gives none.
                for (std::uint64_t i = offset; i < all.size() && i < offset + count; ++i) urls.push_back(all[i]);
            });
        // Comes after the handlers are set, so a count or a query made while the section opens is
        // already answered from records_.
        OpenSection();
    }

    // The preset's list: n records, ids from `first`, addresses "site<i>.example".
    void Fill(const std::wstring& preset, std::size_t n, std::uint64_t first = 100) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<ExcludeUrl>& list = records_[preset];
        // A second Fill replaces the list without telling the page, which keeps its old rows until
        // something makes it draw again.
        list.clear();
        for (std::size_t i = 0; i < n; ++i) {
            ExcludeUrl url;
            // With first = 200 two records get the ids 200 and 201, which keeps them apart from
            // another preset's ids counted from 100.
            url.Id = first + i;
            url.Url = L"site" + std::to_wstring(i) + L".example";
            list.push_back(url);
        }
    }
    // As the manage page opens it.
    void ShowPreset(const std::wstring& preset) {
        // The preset has to be set before the refresh, since the refresh asks the service for the
        // records of the preset the view then holds.
        View().PresetId(preset);
        View().RefreshTable();
        Section().ShowParentalControlExcludes();
        RunUntilIdle();
    }
    ParentalControlExcludes& View() { return Page<ParentalControlExcludes>(ExcludesPage); }
    boost::intrusive_ptr<MarkupFrame::IElement> Table() {
        return Element(ExcludesPage, L"#parental-control-excludes-table table");
    }
    // Records begin at row 1, so with offset 0 the record at index i of the list is in Row(i + 1).
    boost::intrusive_ptr<MarkupFrame::IElement> Row(std::size_t i) { return Table()->AsTable()->Row(i); }
    std::wstring Address(std::size_t i) { return Row(i)->Child(1)->GetText(); }
    // Finds the row by the id it was drawn with, so it reaches only records inside the drawn
    // window. A row without a record has no id and cannot be found this way.
    bool ClickRecord(std::uint64_t id) {
        return Click(ExcludesPage, L"#parental-control-excludes-table table > tr[id='" + std::to_wstring(id) + L"']");
    }
    bool RemoveDisabled() { return Element(ExcludesPage, L"#parental-control-excludes-remove-url")->IsDisabled(); }
    bool AllChecked() { return Element(ExcludesPage, L"#parental-control-excludes-select-all")->IsChecked(); }
    std::vector<std::uint64_t> Selected() {
        std::vector<std::uint64_t> ids;
        View().GetSelectedUrls(ids);
        return ids;
    }
    // The offsets of the rows asked for, and how many each time.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> RowRequests() {
        std::vector<std::pair<std::uint64_t, std::uint64_t>> asked;
        // A recorded call holds its arguments in the handler's order: preset, offset, count, urls.
        // The preset is dropped here, so a test that cares which list was asked for must read the
        // arguments itself.
        for (const auto& call : ArgumentsOf<IRpcWebProtection::Method::QueryExcludeUrls>())
            asked.emplace_back(std::get<1>(call), std::get<2>(call));
        return asked;
    }
    // Opens the dialog from the page and types the text.
    void TypeAddress(const std::wstring& text) {
        // A failed ASSERT returns from this helper alone and the calling test goes on. The helper
        // also serves while the dialog is still up after a turned-down address, because it presses
        // the page's add button each time.
        ASSERT_TRUE(Click(ExcludesPage, L"#parental-control-excludes-add-url"));
        ASSERT_EQ(ShownLightBox(), "WebProtectionAddExceptionUrl");
        ASSERT_TRUE(driver_->Type(Element(Dialog, L"#web-protection-add-exception-url-input"), text));
        RunUntilIdle();
    }
    // The result says whether the button could be clicked, not whether the address was accepted;
    // that shows in DialogError, the light box and the recorded calls.
    bool Add() {
        const bool clicked = Click(Dialog, L"#web-protection-add-exception-url-add-url");
        RunUntilIdle();
        return clicked;
    }
    // The error text counts only while the state-valid attribute is "0"; in any other state the
    // result is empty, whatever the error element holds.
    std::wstring DialogError() {
        return Element(Dialog, L"div[state-valid]")->GetAttribute("state-valid") == L"0"
                   ? Element(Dialog, L"#web-protection-add-exception-url-error")->GetText()
                   : L"";
    }

    std::mutex mutex_;
    // Lists by preset id, guarded by mutex_. The fixture sets no handler that changes them on an
    // add or a delete, so a test calls Fill to play the service's new state.
    std::map<std::wstring, std::vector<ExcludeUrl>> records_;
};

// The window holds 8 rows, 1 to 8 inclusive. From offset 15 only 5 of 20 records would be left, so
// the offset goes back to 20 - 8 = 12 and row 1 shows record 12, with id 112.
TEST_F(ParentalControlExcludesTest, AWindowPastTheEndIsMovedBackAndRowsPastTheRecordsAreEmptied) {
    Fill(L"p1", 20);
    ShowPreset(L"p1");
    // Forgets the calls recorded while the page was shown, not the lists in records_, so that
    // exactly one row request can be expected below.
    fake_->ClearRecords();
    MarkupFrame::TableRequest request;
    request.offset = 15;
    request.firstRow = 1;
    request.lastRow = 8;
    View().TableDataRequest(Table(), request);
    // The request carries results too: the view writes the total and the corrected offset back
    // into it.
    EXPECT_EQ(request.total, 20u);
    EXPECT_EQ(request.offset, 12u);
    EXPECT_EQ(RowRequests(), (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{12, 8}}));
    for (std::size_t i = 1; i <= 8; ++i) {
        EXPECT_EQ(Address(i), L"site" + std::to_wstring(11 + i) + L".example");
        EXPECT_EQ(Row(i)->GetAttribute("id"), std::to_wstring(111 + i));
    }

    Fill(L"p1", 5);
    // Set again because the call before rewrote it to 12. With 5 records for 8 rows the offset
    // must stop at 0; 5 - 8 in unsigned numbers would wrap to a huge value.
    request.offset = 15;
    View().TableDataRequest(Table(), request);
    EXPECT_EQ(request.offset, 0u);
    for (std::size_t i = 1; i <= 5; ++i) {
        EXPECT_FALSE(Row(i)->IsDisabled());
        EXPECT_EQ(Address(i), L"site" + std::to_wstring(i - 1) + L".example");
    }
    // These rows showed sites 17 to 19 in the first drawing. Text and id must both go, or a click
    // could still reach a record that is no longer listed.
    for (std::size_t i = 6; i <= 8; ++i) {
        EXPECT_TRUE(Row(i)->IsDisabled());
        EXPECT_EQ(Address(i), L"");
        EXPECT_FALSE(Row(i)->HasAttribute("id"));
    }
}

TEST_F(ParentalControlExcludesTest, TicksFollowTheShownPresetSurviveAPresetChangeAndGoWithAnEmptyList) {
    Fill(L"p1", 3);
    Fill(L"p2", 2, 200);
    ShowPreset(L"p1");
    EXPECT_TRUE(RemoveDisabled());
    ASSERT_TRUE(ClickRecord(100));
    EXPECT_FALSE(RemoveDisabled());
    ASSERT_TRUE(ClickRecord(101));
    ASSERT_TRUE(ClickRecord(102));
    // Every record ticked checks select-all; one unticked clears it.
    EXPECT_TRUE(AllChecked());
    // A second click on the same record takes its tick back.
    ASSERT_TRUE(ClickRecord(101));
    EXPECT_FALSE(AllChecked());
    EXPECT_EQ(Selected(), (std::vector<std::uint64_t>{100, 102}));

    // Another preset's list: its own ticks only.
    ShowPreset(L"p2");
    EXPECT_TRUE(RemoveDisabled());
    EXPECT_TRUE(Selected().empty());
    EXPECT_FALSE(Row(1)->IsChecked());
    ShowPreset(L"p1");
    // The ticks are kept by preset and record id outside the rows, so drawing p1 again brings back
    // 100 and 102 and leaves 101 clear.
    EXPECT_EQ(Selected(), (std::vector<std::uint64_t>{100, 102}));
    EXPECT_TRUE(Row(1)->IsChecked());
    EXPECT_FALSE(Row(2)->IsChecked());

    // A preset with no records forgets the ticks of every preset.
    ShowPreset(L"p3");
    EXPECT_TRUE(RemoveDisabled());
    EXPECT_FALSE(AllChecked());
    ShowPreset(L"p1");
    EXPECT_TRUE(Selected().empty());
}

// Select-all must reach records outside the drawn window, so the ids are fetched from the service:
// 250 records take three requests, the last asking for 100 and getting 50.
TEST_F(ParentalControlExcludesTest, SelectAllWalksTheListInPagesOfAHundred) {
    Fill(L"p1", 250);
    ShowPreset(L"p1");
    fake_->ClearRecords();
    ASSERT_TRUE(Click(ExcludesPage, L"#parental-control-excludes-select-all"));
    std::vector<std::pair<std::uint64_t, std::uint64_t>> asked = RowRequests();
    // Then the table is drawn again with its own window.
    ASSERT_GE(asked.size(), 3u);
    // Cuts off the requests of the redraw, whose number and window are not the matter here.
    asked.resize(3);
    EXPECT_EQ(asked, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 100}, {100, 100}, {200, 100}}));
    EXPECT_EQ(Selected().size(), 250u);
    EXPECT_TRUE(AllChecked());
    EXPECT_FALSE(RemoveDisabled());
    ASSERT_TRUE(Click(ExcludesPage, L"#parental-control-excludes-select-all"));
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(RemoveDisabled());

    // An empty list asks for no rows and ticks nothing.
    ShowPreset(L"p2");
    fake_->ClearRecords();
    // Called on the view itself, so the empty list is tried whatever state the checkbox is in.
    View().SelectAll(true);
    EXPECT_TRUE(RowRequests().empty());
    EXPECT_TRUE(Selected().empty());
}

TEST_F(ParentalControlExcludesTest, OnlyTheShownPresetsReportsChangeThePage) {
    Fill(L"p1", 3);
    ShowPreset(L"p1");
    // The tick on 101 is the probe: the report for p2 below names the same id, which must not
    // clear it, as ids count only together with their preset.
    ASSERT_TRUE(ClickRecord(101));
    fake_->ClearRecords();
    Emit<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::ExcludeUrlsAdded>(std::wstring(L"p2"),
                                                                                  std::vector<ExcludeUrl>{});
    Emit<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::ExcludeUrlsDeleted>(std::wstring(L"p2"),
                                                                                    std::vector<std::uint64_t>{101});
    EXPECT_EQ(CountCalls<IRpcWebProtection::Method::QueryExcludeUrls>(), 0u);
    EXPECT_EQ(Selected(), std::vector<std::uint64_t>{101});
    // An addition of its own, even an empty one, draws it again.
    Emit<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::ExcludeUrlsAdded>(std::wstring(L"p1"),
                                                                                  std::vector<ExcludeUrl>{});
    EXPECT_EQ(CountCalls<IRpcWebProtection::Method::QueryExcludeUrls>(), 1u);
    // The shorter list must be in place before the report, because the report makes the page read
    // it. It still holds 100 and 101, so the tick on 101 goes because the report names it and not
    // because the record is missing.
    Fill(L"p1", 2);
    Emit<CorvaneServiceKernel::IRpcWebProtectionSignal::Method::ExcludeUrlsDeleted>(std::wstring(L"p1"),
                                                                                    std::vector<std::uint64_t>{101});
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(Row(3)->IsDisabled());
}

// The message box is shared between pages, so a Yes counts for this page only while the box
// carries this page's action type.
TEST_F(ParentalControlExcludesTest, RemoveAsksFirstAndOnlyItsOwnYesRemovesTheTickedRecords) {
    Fill(L"p1", 3);
    ShowPreset(L"p1");
    ASSERT_TRUE(ClickRecord(100));
    ASSERT_TRUE(ClickRecord(102));
    ASSERT_TRUE(Click(ExcludesPage, L"#parental-control-excludes-remove-url"));
    ASSERT_EQ(ShownLightBox(), "MessageBox");
    EXPECT_EQ(Element(L"MessageBox", L"#message-box-text")->GetText(),
              L"Are you sure you want to remove the selected URL(s)? This cannot be undone.");
    EXPECT_EQ(Element(L"MessageBox", L"#message-box-title")->GetText(), L"Confirm Deletion");
    // Another page's question answered Yes removes nothing.
    Page<IMessageBox>(L"MessageBox").SetActionType(IMessageBox::ActionType::DeleteParentalControlPreset);
    // The left button is the Yes. It closes the question, and the ticks stay, which lets the same
    // two records be asked about again below.
    ASSERT_TRUE(Click(L"MessageBox", L"#message-box-left"));
    RunUntilIdle();
    EXPECT_TRUE((ArgumentsOf<IRpcWebProtection::Method::DeleteExcludeUrls>().empty()));

    // Asking again puts the page's own action type back into the box, so this Yes does lead to one
    // delete call with both ids.
    ASSERT_TRUE(Click(ExcludesPage, L"#parental-control-excludes-remove-url"));
    ASSERT_TRUE(Click(L"MessageBox", L"#message-box-left"));
    RunUntilIdle();
    const auto removed = ArgumentsOf<IRpcWebProtection::Method::DeleteExcludeUrls>();
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(std::get<0>(removed[0]), L"p1");
    EXPECT_EQ(std::get<1>(removed[0]), (std::vector<std::uint64_t>{100, 102}));
    EXPECT_EQ(ShownLightBox(), "none");
    // The rows stay until the service reports the removal.
    EXPECT_EQ(Selected(), (std::vector<std::uint64_t>{100, 102}));
}

TEST_F(ParentalControlExcludesTest, AnAddressHasTheFormOfAWebAddressWithoutItsBlanks) {
    using CorvaneDesktop::Presenter::ParentalControlExcludes;
    // Blanks around the address are ignored but one inside it is an error, and a percent sign
    // needs two hexadecimal digits after it: %2F passes, %G1 does not.
    const struct {
        const wchar_t* text;
        bool wellFormed;
    } rows[] = {
        {L"ab.cd", true},
        {L"//ab.cd", true},
        {L"http://user:pw@www.ab.cd:8080/path/x.html?a=b&c#frag", true},
        {L"127.10.10.20", true},
        {L"  ab.cd\t", true},
        {L"ab.cd/%2F", true},
        {L"ab.cd/%G1", false},
        {L"a.cd", false},
        {L"127.0.0.2", false},
        {L"ab.abcde", false},
        {L"ab.cd:", false},
        {L"ab.cd/a b", false},
        {L"", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ParentalControlExcludes::WellFormed(row.text), row.wellFormed) << StringHelper::ToNarrow(row.text);
    // Very long texts must still get a plain false, with neither an exception nor a crash: 100000
    // letters, then 100001 characters with a dot in the middle.
    EXPECT_FALSE(ParentalControlExcludes::WellFormed(std::wstring(100000, L'a')));
    EXPECT_FALSE(ParentalControlExcludes::WellFormed(std::wstring(50000, L'a') + L"." + std::wstring(50000, L'b')));
}

TEST_F(ParentalControlExcludesTest, AWellFormedNewAddressIsSentAsTypedAndTheDialogCloses) {
    // Only this exact text is known to the service, so the same address with blanks around it
    // would count as new.
    fake_->On<IRpcWebProtection::Method::ExcludeUrlExsists>(
        [](std::wstring&, std::wstring& url) { return url == L"listed.org"; });
    ShowPreset(L"p1");
    TypeAddress(L"not an address");
    ASSERT_TRUE(Add());
    EXPECT_EQ(DialogError(), L"Invalid URL format!");
    // The form is checked in the desktop first; a malformed address costs no call to the service.
    EXPECT_EQ(CountCalls<IRpcWebProtection::Method::ExcludeUrlExsists>(), 0u);

    // Past what the service takes for an address: told as such, before anything is asked.
    TypeAddress(std::wstring(100000, L'a'));
    // This text is not well formed either, yet the length is what gets told, so the length has to
    // be tested before the form.
    ASSERT_TRUE(Add());
    EXPECT_EQ(
        DialogError(),
        L"The address is too long: it may hold at most 2048 characters (fewer with letters outside the basic Latin "
        L"alphabet).");
    EXPECT_EQ(CountCalls<IRpcWebProtection::Method::ExcludeUrlExsists>(), 0u);

    TypeAddress(L"listed.org");
    ASSERT_TRUE(Add());
    EXPECT_EQ(DialogError(), L"Such exception url already exists");
    EXPECT_EQ(ShownLightBox(), "WebProtectionAddExceptionUrl");
    EXPECT_TRUE((ArgumentsOf<IRpcWebProtection::Method::AddExcludeUrls>().empty()));

    TypeAddress(L"  new.org  ");
    EXPECT_EQ(DialogError(), L"");
    ASSERT_TRUE(Add());
    const auto asked = ArgumentsOf<IRpcWebProtection::Method::ExcludeUrlExsists>();
    // The address listed.org was asked about earlier, so the last recorded question is the one for
    // the new address.
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(std::get<1>(asked.back()), L"  new.org  ");
    const auto added = ArgumentsOf<IRpcWebProtection::Method::AddExcludeUrls>();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(std::get<0>(added[0]), L"p1");
    // The blanks are ignored only in judging the form; the existence question and the add both
    // carry the text as it was typed.
    EXPECT_EQ(std::get<1>(added[0]), std::vector<std::wstring>{L"  new.org  "});
    EXPECT_EQ(ShownLightBox(), "none");
}

// An excluded address is let through the filter, an administrator's change: the dialog makes way for the refusal.
TEST_F(ParentalControlExcludesTest, ARefusedAddressIsToldInPlaceOfTheDialog) {
    Fill(L"p1", 1);
    ShowPreset(L"p1");
    // The existence question is not made to fail, so the refusal comes from the add itself, after
    // the checks in the dialog have passed.
    fake_->Fail<IRpcWebProtection::Method::AddExcludeUrls>(RCF::RcfError_AccessDenied, "needs an administrator");
    TypeAddress(L"new.org");
    ASSERT_TRUE(Add());
    EXPECT_EQ((ArgumentsOf<IRpcWebProtection::Method::AddExcludeUrls>().size()), 1u);
    EXPECT_EQ(ShownBox(), Refusal);
    EXPECT_EQ(Address(1), L"site0.example");
    EXPECT_EQ(logger_->Count(3000, L"needs an administrator"), 1u);
    // The refusal took the dialog's place, so closing it leaves no light box open and the dialog
    // does not come back.
    ASSERT_TRUE(Click(L"MessageBox", L"#message-box-middle"));
    EXPECT_EQ(ShownLightBox(), "none");
}

TEST_F(ParentalControlExcludesTest, WithoutAPresetNothingIsAskedAndTheTableIsEmpty) {
    ShowPreset(L"");
    // With an empty preset id the view stops before even the count, and logs the reason instead.
    EXPECT_EQ(CountCalls<IRpcWebProtection::Method::ExcludeUrlsCount>(), 0u);
    EXPECT_GE(logger_->Count(2000, L"Preset id is empty"), 1u);
    EXPECT_TRUE(Row(1)->IsDisabled());
    // A row without a record stores no tick: the store refuses the empty key, and the buttons are drawn as usual.
    View().ButtonClick(Row(1));
    // The check for an empty result keeps back() from being called on an empty vector; a missing
    // log line then shows as a failed comparison.
    EXPECT_EQ(logger_->Find(4000, L"").empty() ? "" : logger_->Find(4000, L"").back().function,
              "CorvaneDesktop::View::ParentalControlExcludes::ButtonClick");
    EXPECT_TRUE(RemoveDisabled());
}

TEST_F(ParentalControlExcludesTest, TheNavigationButtonsBringTheirPages) {
    ShowPreset(L"p1");
    const std::pair<const wchar_t*, const wchar_t*> buttons[] = {
        {L"#parental-control-excludes-back", ManagePage},
        {L"#parental-control-excludes-web-protection", L"WebProtection"},
        {L"#parental-control-excludes-parental-control-settings", AdvancedPage},
        {L"#parental-control-excludes-manage-parental-control", ManagePage},
    };
    for (const auto& [button, page] : buttons) {
        // The page is shown again in each round because the button pressed in the round before has
        // led away from it.
        Section().ShowParentalControlExcludes();
        ASSERT_TRUE(Click(ExcludesPage, button)) << StringHelper::ToNarrow(button);
        EXPECT_TRUE(IsShown(page)) << StringHelper::ToNarrow(button);
    }
}

}  // namespace
}  // namespace CorvaneDesktopTests
