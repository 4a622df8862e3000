// The e-mail safe list and its add-to-list form, on the whole page tree against the fake service, which keeps a
// list of the test's.

#include "PageTree.h"

#include "CorvaneDesktop/EmailProtection/EmailProtectionAddToListView.h"
#include "CorvaneDesktop/EmailProtection/EmailProtectionSafeListPresenter.h"
#include "CorvaneDesktop/EmailProtection/EmailProtectionSafeListView.h"
#include "CorvaneDesktop/Shell/IMessageBox.h"
#include "CorvaneServiceKernel/IRpcEmailProtection.h"
#include "RCF/Exception.h"
#include "sqlitepp/session.h"

#include <gtest/gtest.h>

#include <mutex>

namespace CorvaneDesktopTests {
namespace {

using CorvaneDesktop::View::IMessageBox;
using CorvaneServiceKernel::IRpcEmailProtection;
using CorvaneServiceKernel::WhiteListElement;

// The last test tells the two pages apart by comparing these pointers. That works because its loop
// draws its values from these same constants and not from a second literal of equal text.
const wchar_t* const SafeList = L"EmailProtectionSafeList";
const wchar_t* const AddToList = L"EmailProtectionAddToList";
const wchar_t* const Table = L"#email-protection-safe-list-table";

// The id comes from the caller, so a test chooses freely which number stands at which position.
// Fields other than these three keep their default values.
WhiteListElement Listed(std::uint64_t id, std::wstring email, std::wstring description) {
    WhiteListElement element;
    element.Id = id;
    element.Email = std::move(email);
    element.Description = std::move(description);
    return element;
}

// The fixture is both the service's memory and the user's hands. The fake's handlers read list_ at
// the moment of a call, so changing the list alters nothing on the page until a Draw or a signal
// makes the view ask again. No handler is set here for adding, updating or removing: such calls
// are recorded for CallsOf but leave list_ as it was, and a test that wants their effect sets the
// new list itself.
class EmailProtectionSafeListTest : public PageTree {
  protected:
    void SetUp() override {
        PageTree::SetUp();
        // The count and the rows are two separate calls, each locking for itself, so a list
        // replaced between them may answer them differently.
        fake_->On<IRpcEmailProtection::Method::WhiteListElementsCount>([this] {
            std::lock_guard<std::mutex> lock(mutex_);
            return static_cast<std::uint64_t>(list_.size());
        });
        // Position is a zero-based index and position + count is exclusive. With twelve elements,
        // position 2 and count 10, indexes 2 to 11 are appended, which are ids 3 to 12. The first
        // condition cuts a window that runs past the end, and a position at or past the end
        // appends nothing.
        fake_->On<IRpcEmailProtection::Method::QueryWhiteList>(
            [this](std::uint64_t& position, std::uint64_t& count, std::vector<WhiteListElement>& batch) {
                std::lock_guard<std::mutex> lock(mutex_);
                for (std::uint64_t i = position; i < list_.size() && i < position + count; ++i)
                    batch.push_back(list_[i]);
            });
        // An id not in the list leaves the element as it was passed in and raises no error. The
        // loop does not stop at a match, so of two entries with one id the later would win.
        fake_->On<IRpcEmailProtection::Method::QueryWhiteListElement>(
            [this](std::uint64_t& id, WhiteListElement& element) {
                std::lock_guard<std::mutex> lock(mutex_);
                for (const WhiteListElement& listed : list_)
                    if (listed.Id == id) element = listed;
            });
        fake_->On<IRpcEmailProtection::Method::ElementInWhiteList>([this](WhiteListElement& element) {
            std::lock_guard<std::mutex> lock(mutex_);
            for (const WhiteListElement& listed : list_)
                if (listed.Email == element.Email) return true;
            return false;
        });
    }

    // Takes the same lock as the handlers, so a call sees either the old list or the new one
    // whole. The page is not told.
    void SetList(std::vector<WhiteListElement> list) {
        std::lock_guard<std::mutex> lock(mutex_);
        list_ = std::move(list);
    }
    // Elements 1 to n, "friendN@example.test" described "Friend N".
    void SetFriends(std::uint64_t n) {
        std::vector<WhiteListElement> list;
        // Ids start at 1 while positions start at 0, so with this list data row r of a window at
        // offset o shows id o + r. Row 3 at offset 15 is therefore friend 18.
        for (std::uint64_t i = 1; i <= n; ++i)
            list.push_back(
                Listed(i, L"friend" + std::to_wstring(i) + L"@example.test", L"Friend " + std::to_wstring(i)));
        SetList(list);
    }

    // The section open on the safe list, its rows drawn.
    void OpenSafeList() {
        // The steps depend on one another: the section is entered from the features page before
        // its coordinator is asked for the safe list, and the drawing waits until that page is in
        // front. Records are cleared last, so the calls made while opening do not count and a test
        // can expect exact numbers of its own calls.
        Open();
        Ping();
        ASSERT_TRUE(Click(L"Features", L"#features-show-email-protection"));
        Page<CorvaneDesktop::View::IEmailProtectionCoordinator>(L"EmailProtectionCoordinator")
            .ShowEmailProtectionSafeList();
        RunUntilIdle();
        ASSERT_TRUE(IsShown(SafeList));
        Draw();
        fake_->ClearRecords();
    }
    // Returns the request as the view left it, so total and offset are the view's answer and not
    // the test's wish: after Draw(15) on twelve elements the offset reads 2. The window drawn this
    // way has ten data rows.
    MarkupFrame::TableRequest Draw(std::uint64_t offset = 0) {
        const MarkupFrame::TableRequest request = driver_->ScrollTable(Element(SafeList, Table), offset);
        RunUntilIdle();
        return request;
    }
    CorvaneDesktop::View::EmailProtectionSafeList& View() {
        return Page<CorvaneDesktop::View::EmailProtectionSafeList>(SafeList);
    }

    // Data row i as the user sees it: "description|email|checked" ("-" when the row is disabled).
    std::string Row(std::size_t i) {
        // Data rows count from 1. For a disabled row, whatever is left of its text, check or id is
        // added after the "-", so comparing with a bare "-" also proves that a blanked row kept
        // nothing of the element it showed before; a stale id alone would give "-|id".
        const auto row = Element(SafeList, Table)->AsTable()->Row(i);
        if (row->IsDisabled())
            return "-" + StringHelper::ToNarrow(row->Child(0)->GetText() + row->Child(1)->GetText()) +
                   (row->IsChecked() ? "|checked" : "") + (row->HasAttribute("element-id") ? "|id" : "");
        return StringHelper::ToNarrow(row->Child(0)->GetText() + L"|" + row->Child(1)->GetText() + L"|" +
                                      row->GetAttribute("element-id")) +
               (row->IsChecked() ? "|checked" : "");
    }
    // A user's click on data row i.
    void ClickRow(std::size_t i) {
        // A click toggles: the second one on the same row takes the mark away. Running until idle
        // lets the buttons catch up before a test reads them.
        ASSERT_TRUE(driver_->Click(Element(SafeList, Table)->AsTable()->Row(i)));
        RunUntilIdle();
    }
    // A plus stands for enabled and a minus for disabled, both buttons in one string, so that one
    // comparison fixes the pair.
    std::string Buttons() {
        return std::string(Element(SafeList, L"#email-protection-safe-list-edit")->IsDisabled() ? "-" : "+") + "edit " +
               (Element(SafeList, L"#email-protection-safe-list-remove")->IsDisabled() ? "-" : "+") + "remove";
    }
    // Asks the view's store of marks and not the drawn rows, so elements scrolled out of the
    // window are included. The ids come in ascending order whatever the order of the clicks. If
    // the store fails, the result is empty.
    std::vector<std::uint64_t> Selected() {
        std::vector<std::uint64_t> ids;
        View().GetSelectedElements(ids);
        return ids;
    }
    // The message box: "title | text | buttons shown".
    std::string Message() {
        std::string buttons;
        // Hidden buttons are left out, so the result tells which answers are offered as well as
        // their words. A question has Yes on the left and No on the right, while a plain notice
        // has its OK in the middle; the clicks in the tests rely on these places.
        for (const wchar_t* button : {L"#message-box-left", L"#message-box-middle", L"#message-box-right"}) {
            const auto element = Element(L"MessageBox", button);
            if (driver_->IsShown(element)) buttons += " [" + StringHelper::ToNarrow(element->GetText()) + "]";
        }
        return StringHelper::ToNarrow(Element(L"MessageBox", L"#message-box-title")->GetText() + L" | " +
                                      Element(L"MessageBox", L"#message-box-text")->GetText()) +
               " |" + buttons;
    }
    // The section's page in front.
    std::string Shown() {
        // The first of the three that is shown wins, and "none" means that the section has none of
        // them in front.
        for (const wchar_t* page : {SafeList, AddToList, L"EmailProtection"})
            if (IsShown(page)) return StringHelper::ToNarrow(page);
        return "none";
    }
    // Picks the records of one method in the order they were made and unpacks each into its typed
    // arguments, read with std::get by position. It reaches back to the last ClearRecords. The
    // vector is built anew at each call, so a test that keeps a value past the statement must copy
    // it.
    template <class M>
    std::vector<typename FakeService::ArgumentsOf<M>::Type> CallsOf() {
        std::vector<typename FakeService::ArgumentsOf<M>::Type> calls;
        for (const FakeService::Record& record : fake_->Records())
            if (record.Is<M>()) calls.push_back(FakeService::FakeService::Arguments<M>(record));
        return calls;
    }
    // Typing replaces what a field held, so a form filled in by an edit or by an earlier case
    // needs no clearing first. Passing an empty string empties the field.
    void TypeForm(const std::wstring& email, const std::wstring& description) {
        ASSERT_TRUE(driver_->Type(Element(AddToList, L"#email-protection-add-to-list-email"), email));
        ASSERT_TRUE(driver_->Type(Element(AddToList, L"#email-protection-add-to-list-description"), description));
        RunUntilIdle();
    }
    // An empty form reads "|", which differs from a form holding only an address ("a@b|") or only
    // a description ("|text").
    std::string Form() {
        return StringHelper::ToNarrow(Element(AddToList, L"#email-protection-add-to-list-email")->GetValue() + L"|" +
                                      Element(AddToList, L"#email-protection-add-to-list-description")->GetValue());
    }

    // Guards list_, which the test body replaces and the fake's handlers read.
    std::mutex mutex_;
    // The order here is the order of the table, since the handler for rows goes by index and not
    // by id.
    std::vector<WhiteListElement> list_;
};

TEST_F(EmailProtectionSafeListTest, AnEmptyListShowsBlankRowsAndForgetsEveryMark) {
    SetFriends(2);
    OpenSafeList();
    // The mark is set and confirmed first; otherwise the disabled buttons at the end would prove
    // nothing about forgetting.
    ClickRow(1);
    ASSERT_EQ(Buttons(), "+edit +remove");
    // The marked element vanishes without a removal signal, so it is the drawing of an empty list
    // alone that must drop the mark.
    SetList({});
    EXPECT_EQ(Draw().total, 0u);
    for (std::size_t i = 1; i <= 10; ++i) EXPECT_EQ(Row(i), "-") << i;
    EXPECT_EQ(Buttons(), "-edit -remove");
    EXPECT_TRUE(Selected().empty());
    // No rows were asked of an empty list.
    EXPECT_TRUE(CallsOf<IRpcEmailProtection::Method::QueryWhiteList>().empty());
}

TEST_F(EmailProtectionSafeListTest, TheWindowFitsTheListAndShowsDescriptionThenAddress) {
    SetFriends(3);
    OpenSafeList();
    // A request for rows 1 to 9 at position 2: all three fit, so from the start.
    MarkupFrame::TableRequest request;
    // Both ends are inclusive, so rows 1 to 9 make a window of nine. The request goes straight to
    // the view because Draw takes its range from the driver and lets a test choose the offset
    // alone.
    request.firstRow = 1;
    request.lastRow = 9;
    request.offset = 2;
    // The view writes total and offset back into the request it is given. Offset 2 would show two
    // elements and waste room that all three fit in, so it becomes 0.
    View().TableDataRequest(Element(SafeList, Table), request);
    EXPECT_EQ(request.total, 3u);
    EXPECT_EQ(request.offset, 0u);
    EXPECT_EQ(Row(1), "Friend 1|friend1@example.test|1");
    EXPECT_EQ(Row(3), "Friend 3|friend3@example.test|3");
    for (std::size_t i = 4; i <= 9; ++i) EXPECT_EQ(Row(i), "-") << i;
    ASSERT_EQ(CallsOf<IRpcEmailProtection::Method::QueryWhiteList>().size(), 1u);
    EXPECT_EQ(std::get<0>(CallsOf<IRpcEmailProtection::Method::QueryWhiteList>()[0]), 0u);
    // The count asked for is the size of the window, nine, although the list holds three; cutting
    // it to what exists is left to the service.
    EXPECT_EQ(std::get<1>(CallsOf<IRpcEmailProtection::Method::QueryWhiteList>()[0]), 9u);

    // The list shrank while scrolled: the window is pulled back to end at its last element.
    SetFriends(30);
    Draw(15);
    SetFriends(12);
    // Twelve elements less ten rows put the last full window at offset 2, so row 1 is id 3 and row
    // 10 is id 12, with no blank row at the end.
    EXPECT_EQ(Draw(15).offset, 2u);
    EXPECT_EQ(Row(1), "Friend 3|friend3@example.test|3");
    EXPECT_EQ(Row(10), "Friend 12|friend12@example.test|12");
}

TEST_F(EmailProtectionSafeListTest, MarksEnableEditAndRemoveAndSurviveScrolling) {
    SetFriends(30);
    OpenSafeList();
    // Edit needs exactly one mark and Remove at least one. The clicks below walk through zero,
    // one, two and again zero marks.
    EXPECT_EQ(Buttons(), "-edit -remove");
    ClickRow(1);
    EXPECT_EQ(Buttons(), "+edit +remove");
    ClickRow(2);
    EXPECT_EQ(Buttons(), "-edit +remove");
    ClickRow(1);
    ClickRow(2);
    EXPECT_EQ(Buttons(), "-edit -remove");

    ClickRow(3);
    // At offset 15 the third row shows friend 18 and must come out unmarked: a mark belongs to the
    // id and not to the place in the window. Scrolling back brings friend 3 with its mark.
    Draw(15);
    EXPECT_EQ(Row(3), "Friend 18|friend18@example.test|18");
    Draw(0);
    EXPECT_EQ(Row(3), "Friend 3|friend3@example.test|3|checked");
    EXPECT_EQ(Selected(), std::vector<std::uint64_t>{3});
}

TEST_F(EmailProtectionSafeListTest, RemoveAsksFirstAndSendsTheMarkedIdsOnYesOnly) {
    SetFriends(5);
    OpenSafeList();
    // Marked in descending order, so the {2, 4} sent further down shows that the ids go out sorted
    // and not as clicked.
    ClickRow(4);
    ClickRow(2);
    ASSERT_TRUE(Click(SafeList, L"#email-protection-safe-list-remove"));
    EXPECT_EQ(ShownLightBox(), "MessageBox");
    EXPECT_EQ(Message(), "Warning | Are you sure you want to remove selected element(s)? | [Yes] [No]");
    // The right button is No. It closes the question and sends nothing, and the marks stay for the
    // next attempt.
    ASSERT_TRUE(Click(L"MessageBox", L"#message-box-right"));
    EXPECT_TRUE(CallsOf<IRpcEmailProtection::Method::RemoveFromWhiteList>().empty());

    // The left button of another page's question.
    ASSERT_TRUE(Click(SafeList, L"#email-protection-safe-list-remove"));
    // The box is shared, and its action type tells whose question is being answered. With another
    // type set, a click on the left button must not be taken by the safe list as its own Yes.
    Page<IMessageBox>(L"MessageBox").SetActionType(IMessageBox::ActionType::DeleteSelectedExcludePaths);
    ASSERT_TRUE(Click(L"MessageBox", L"#message-box-left"));
    EXPECT_TRUE(CallsOf<IRpcEmailProtection::Method::RemoveFromWhiteList>().empty());

    ASSERT_TRUE(Click(SafeList, L"#email-protection-safe-list-remove"));
    ASSERT_TRUE(Click(L"MessageBox", L"#message-box-left"));
    ASSERT_EQ(CallsOf<IRpcEmailProtection::Method::RemoveFromWhiteList>().size(), 1u);
    EXPECT_EQ(std::get<0>(CallsOf<IRpcEmailProtection::Method::RemoveFromWhiteList>()[0]),
              (std::vector<std::uint64_t>{2, 4}));
    // The table waits for the service.
    EXPECT_EQ(Row(2), "Friend 2|friend2@example.test|2|checked");

    // A removal of ids never marked leaves the marks.
    Emit<CorvaneServiceKernel::IRpcEmailProtectionSignal::Method::WhiteListElementsRemoved>(
        std::vector<std::uint64_t>{1, 5});
    EXPECT_EQ(Selected(), (std::vector<std::uint64_t>{2, 4}));
    // The list must change before the signal is raised, because the table is read again in answer
    // to it. In the other order the removed rows would be drawn once more.
    SetList({Listed(1, L"friend1@example.test", L"Friend 1"), Listed(3, L"friend3@example.test", L"Friend 3"),
             Listed(5, L"friend5@example.test", L"Friend 5")});
    Emit<CorvaneServiceKernel::IRpcEmailProtectionSignal::Method::WhiteListElementsRemoved>(
        std::vector<std::uint64_t>{2, 4});
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(Row(2), "Friend 3|friend3@example.test|3");
    EXPECT_EQ(Row(4), "-");
    EXPECT_EQ(Buttons(), "-edit -remove");
}

TEST_F(EmailProtectionSafeListTest, IdsBeyondThirtyTwoBitsStandForThemselves) {
    // The 1 is widened before the shift; shifting a plain 32-bit int by 40 would be undefined.
    const std::uint64_t big = std::uint64_t(1) << 40;
    // Cut to 32 bits, the first id would become 0 and the second 1. The third is the largest
    // signed 64-bit value, which is also the largest integer an SQLite column holds.
    SetList({Listed(big, L"big@example.test", L"Big"), Listed(big + 1, L"other@example.test", L"Other"),
             Listed(0x7fffffffffffffffull, L"max@example.test", L"Max")});
    OpenSafeList();
    EXPECT_EQ(Row(1), "Big|big@example.test|1099511627776");
    ClickRow(1);
    EXPECT_EQ(Selected(), std::vector<std::uint64_t>{big});
    ASSERT_TRUE(Click(SafeList, L"#email-protection-safe-list-edit"));
    ASSERT_EQ(CallsOf<IRpcEmailProtection::Method::QueryWhiteListElement>().size(), 1u);
    EXPECT_EQ(std::get<0>(CallsOf<IRpcEmailProtection::Method::QueryWhiteListElement>()[0]), big);
    EXPECT_EQ(Form(), "big@example.test|Big");
    // Leaving the form keeps the mark, so Remove can be pressed at once for the same element, and
    // its id is checked on the way out through this second path too.
    ASSERT_TRUE(Click(AddToList, L"#email-protection-add-to-list-back"));
    ASSERT_TRUE(Click(SafeList, L"#email-protection-safe-list-remove"));
    ASSERT_TRUE(Click(L"MessageBox", L"#message-box-left"));
    ASSERT_EQ(CallsOf<IRpcEmailProtection::Method::RemoveFromWhiteList>().size(), 1u);
    EXPECT_EQ(std::get<0>(CallsOf<IRpcEmailProtection::Method::RemoveFromWhiteList>()[0]),
              std::vector<std::uint64_t>{big});
    Draw();
    EXPECT_EQ(Row(3), "Max|max@example.test|9223372036854775807");
}

TEST_F(EmailProtectionSafeListTest, EditTakesTheSmallestMarkedIdAndNothingWithoutAMark) {
    SetFriends(5);
    OpenSafeList();
    // The button is disabled with no mark or two; the handler does not count on it.
    View().ButtonClick(Element(SafeList, L"#email-protection-safe-list-edit"));
    RunUntilIdle();
    EXPECT_TRUE(CallsOf<IRpcEmailProtection::Method::QueryWhiteListElement>().empty());
    // The refusal is told in the log alone: nothing is asked of the service and the page stays
    // where it is.
    EXPECT_EQ(logger_->Find(4000, L"Element isn't selected").size(), 1u);
    EXPECT_EQ(Shown(), "EmailProtectionSafeList");

    // Row 5 is marked first, so getting 3 shows that the choice goes by the id and not by the
    // first click. The handler is called directly because two marks disable the button.
    ClickRow(5);
    ClickRow(3);
    View().ButtonClick(Element(SafeList, L"#email-protection-safe-list-edit"));
    RunUntilIdle();
    ASSERT_EQ(CallsOf<IRpcEmailProtection::Method::QueryWhiteListElement>().size(), 1u);
    EXPECT_EQ(std::get<0>(CallsOf<IRpcEmailProtection::Method::QueryWhiteListElement>()[0]), 3u);
    EXPECT_EQ(Shown(), "EmailProtectionAddToList");
    EXPECT_EQ(Form(), "friend3@example.test|Friend 3");
}

TEST_F(EmailProtectionSafeListTest, TheTableFollowsTheServicesReportsAndEachNewConnection) {
    SetFriends(1);
    OpenSafeList();
    // Each case grows the list by one and then raises its event, and the new last row can appear
    // only if that event makes the table read again.
    const struct {
        const char* name;
        std::function<void()> raise;
    } rows[] = {
        {"added",
         [&] {
             Emit<CorvaneServiceKernel::IRpcEmailProtectionSignal::Method::WhiteListElementAdded>(std::uint64_t(2));
         }},
        {"updated",
         [&] {
             // The reported id is 2 while the row looked for by then is the third, so redrawing
             // only the element named in the report would not be enough.
             Emit<CorvaneServiceKernel::IRpcEmailProtectionSignal::Method::WhiteListElementUpdated>(std::uint64_t(2));
         }},
        {"cleared", [&] { Emit<CorvaneServiceKernel::IRpcEmailProtectionSignal::Method::WhiteListCleared>(); }},
        {"a new connection",
         [&] {
             fake_->Stop();
             Ping();
             fake_->Start();
             Ping();
         }},
    };
    std::uint64_t n = 1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // n grows before use: the four cases run with 2, 3, 4 and 5 elements and look at the row
        // of the same number.
        SetFriends(++n);
        row.raise();
        RunUntilIdle();
        EXPECT_EQ(Row(n),
                  "Friend " + std::to_string(n) + "|friend" + std::to_string(n) + "@example.test|" + std::to_string(n));
    }
}

TEST_F(EmailProtectionSafeListTest, AFailingMarkStoreIsLoggedAndEndsTheOperation) {
    SetFriends(3);
    OpenSafeList();
    ClickRow(1);
    ASSERT_EQ(Buttons(), "+edit +remove");
    // The marks live in this table, so from here on each statement on them fails while the page
    // itself goes on running.
    View().StoreForTesting()->exec("DROP TABLE white_list");
    const std::string prefix = "CorvaneDesktop::View::EmailProtectionSafeList::";
    // Counts over the whole log from the start of the test, so an expected 1 means that the
    // operation failed once up to that point and not once since the last check.
    const auto errors = [&](const char* operation) {
        std::size_t count = 0;
        for (const auto& line : logger_->Lines())
            if (line.level == 4000 && line.function == prefix + operation) ++count;
        return count;
    };
    // One click gives two errors, since writing the mark and updating the buttons fail and are
    // logged separately.
    ClickRow(2);
    EXPECT_EQ(errors("ButtonClick"), 1u);
    EXPECT_EQ(errors("UpdateButtons"), 1u);
    // No further button change.
    EXPECT_EQ(Buttons(), "+edit +remove");
    // This read is what causes the error counted in the next line, so the two must stay in this
    // order.
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(errors("GetSelectedElements"), 1u);
    Emit<CorvaneServiceKernel::IRpcEmailProtectionSignal::Method::WhiteListElementsRemoved>(
        std::vector<std::uint64_t>{1});
    EXPECT_EQ(errors("DeleteElements"), 1u);
    // A failed mark read draws the row unchecked.
    EXPECT_EQ(Row(1), "Friend 1|friend1@example.test|1");
    // An empty list takes the drawing down the path that clears all marks, the one operation not
    // yet tried.
    SetList({});
    Draw();
    EXPECT_EQ(errors("ClearTable"), 1u);
    // Remove with Yes sends the empty list the store gave.
    ASSERT_TRUE(Click(SafeList, L"#email-protection-safe-list-remove"));
    ASSERT_TRUE(Click(L"MessageBox", L"#message-box-left"));
    ASSERT_EQ(CallsOf<IRpcEmailProtection::Method::RemoveFromWhiteList>().size(), 1u);
    EXPECT_TRUE(std::get<0>(CallsOf<IRpcEmailProtection::Method::RemoveFromWhiteList>()[0]).empty());
}

TEST_F(EmailProtectionSafeListTest, AFailedCallEndsItsStepIsToldAndLeavesThePage) {
    SetFriends(3);
    OpenSafeList();
    ClickRow(1);
    // Set after the page is drawn and row 1 marked, as every call of the interface fails from here
    // on, the count and the rows included.
    fake_->Fail<IRpcEmailProtection>(FakeService::AllMethods, RCF::RcfError_FeatureNotAvailable, "not loaded");
    ASSERT_TRUE(Click(SafeList, L"#email-protection-safe-list-edit"));
    EXPECT_EQ(Shown(), "EmailProtectionSafeList");
    EXPECT_EQ(ShownLightBox(), "MessageBox");
    EXPECT_EQ(Element(L"MessageBox", L"#message-box-text")->GetText(),
              L"What you asked for could not be done. Not loaded.");
    // The box of the failed edit is put away first; otherwise the later check for a box could be
    // met by this one.
    Window().HideAllLightBoxes();
    ASSERT_TRUE(Click(SafeList, L"#email-protection-safe-list-remove"));
    ASSERT_TRUE(Click(L"MessageBox", L"#message-box-left"));
    RunUntilIdle();
    EXPECT_EQ(ShownLightBox(), "MessageBox");
    EXPECT_EQ(Element(L"MessageBox", L"#message-box-text")->GetText(), L"The change was not made. Not loaded.");
    Window().HideAllLightBoxes();
    const std::string prefix = "CorvaneDesktop::Presenter::EmailProtectionSafeList::";
    std::vector<std::string> failed;
    for (const auto& line : logger_->Lines())
        if (line.level == 4000 && line.function.rfind(prefix, 0) == 0) failed.push_back(line.function);
    EXPECT_EQ(failed, (std::vector<std::string>{prefix + "StartEdit", prefix + "Confirmed"}));
    // A redrawing whose count fails leaves the rows and the marks.
    Draw();
    EXPECT_EQ(Row(1), "Friend 1|friend1@example.test|1|checked");
    EXPECT_EQ(Selected(), std::vector<std::uint64_t>{1});
    EXPECT_EQ(Buttons(), "+edit +remove");
}

TEST_F(EmailProtectionSafeListTest, WithoutTheServiceTheTableIsEmptyAndAddStillOpensTheForm) {
    SetFriends(3);
    OpenSafeList();
    fake_->Stop();
    Ping();
    // A stopped service empties the table, unlike a running one whose calls fail, where the rows
    // stay.
    Draw();
    EXPECT_EQ(Row(1), "-");
    ASSERT_TRUE(Click(SafeList, L"#email-protection-safe-list-add"));
    EXPECT_EQ(Shown(), "EmailProtectionAddToList");
    // Both values would pass the form's own checks, so it is the lost service that keeps the form
    // open.
    TypeForm(L"friend@example.test", L"Friend");
    ASSERT_TRUE(Click(AddToList, L"#email-protection-add-to-list-save"));
    // Only the main window's own notice of the lost service.
    EXPECT_EQ(ShownLightBox(), "ServiceUnavailable");
    EXPECT_EQ(Shown(), "EmailProtectionAddToList");
    fake_->Start();
}

TEST_F(EmailProtectionSafeListTest, TheFormIsCheckedInOrderBeforeAnythingIsSent) {
    OpenSafeList();
    ASSERT_TRUE(Click(SafeList, L"#email-protection-safe-list-add"));
    // The cases fix the order: address empty, address not valid, description empty. The first has
    // both fields empty and tells of the address; the fourth has a bad address and no description
    // and again tells of the address. The trailing blank is not trimmed but makes the address
    // invalid, and so does a domain without a dot.
    const struct {
        const wchar_t* email;
        const wchar_t* description;
        const char* warning;
    } rows[] = {
        {L"", L"", "Email is empty!"},
        {L"friend@example.test", L"", "Description is empty!"},
        {L"", L"Friend", "Email is empty!"},
        {L"friend@example.test ", L"", "Email is not valid!"},
        {L"friend@example.test ", L"Friend", "Email is not valid!"},
        {L"friend@localhost", L"Friend", "Email is not valid!"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.warning);
        TypeForm(row.email, row.description);
        ASSERT_TRUE(Click(AddToList, L"#email-protection-add-to-list-save"));
        EXPECT_EQ(Message(), std::string("Warning | ") + row.warning + " | [OK]");
        // OK must be pressed before the next case, which opens the same box again with its own
        // text.
        ASSERT_TRUE(Click(L"MessageBox", L"#message-box-middle"));
        EXPECT_EQ(Shown(), "EmailProtectionAddToList");
    }
    // A description of blanks is a description.
    TypeForm(L"friend@example.test", L"  ");
    ASSERT_TRUE(Click(AddToList, L"#email-protection-add-to-list-save"));
    EXPECT_EQ(ShownLightBox(), "none");
    EXPECT_EQ(Shown(), "EmailProtectionSafeList");
    ASSERT_EQ(CallsOf<IRpcEmailProtection::Method::AddToWhiteList>().size(), 1u);
    // One question and one addition over the whole test: none of the refused cases reached the
    // service.
    EXPECT_EQ(CallsOf<IRpcEmailProtection::Method::ElementInWhiteList>().size(), 1u);
}

// The form's fields carry what the service takes of a safe sender; a description past it, counted as the service
// counts it (bytes: 600 "é" are 1,200), is told in the form's words and nothing is sent. Should the service still
// refuse a value as out of its bound, the box says so in the product's words, the kernel's text only in the log.
TEST_F(EmailProtectionSafeListTest, TheFormTakesWhatTheServiceTakesAndTellsALongerDescriptionBeforeSending) {
    OpenSafeList();
    ASSERT_TRUE(Click(SafeList, L"#email-protection-safe-list-add"));
    // The attribute counts characters while the bound is in bytes, so the field alone cannot keep
    // it and the check on saving is needed as well.
    EXPECT_EQ(Element(AddToList, L"#email-protection-add-to-list-email")->GetAttribute("maxlength"), L"1024");
    EXPECT_EQ(Element(AddToList, L"#email-protection-add-to-list-description")->GetAttribute("maxlength"), L"1024");
    std::wstring accented;
    for (int letter = 0; letter < 600; ++letter) accented += L"\u00e9";
    // The first value is one byte over the bound. The second is well under 1024 characters and too
    // long only in UTF-8, where each letter takes two bytes.
    for (const std::wstring& description : {std::wstring(1025, L'd'), accented}) {
        TypeForm(L"friend@example.test", description);
        ASSERT_TRUE(Click(AddToList, L"#email-protection-add-to-list-save"));
        EXPECT_EQ(Message(),
                  "Warning | The description is too long: it may hold at most 1024 characters (fewer with letters "
                  "outside the basic Latin alphabet). | [OK]");
        ASSERT_TRUE(Click(L"MessageBox", L"#message-box-middle"));
        EXPECT_EQ(Shown(), "EmailProtectionAddToList");
    }
    // The length is checked before the form asks whether the address is listed, so not even that
    // question goes out.
    EXPECT_TRUE(CallsOf<IRpcEmailProtection::Method::ElementInWhiteList>().empty());
    EXPECT_TRUE(CallsOf<IRpcEmailProtection::Method::AddToWhiteList>().empty());

    fake_->Fail<IRpcEmailProtection::Method::AddToWhiteList>(
        RCF::RcfError_UserException,
        "IRpcEmailProtection::AddToWhiteList: argument 1: a description of more than 1024 bytes",
        CorvaneServiceKernel::MethodRules::ValueOutOfBoundsError);
    // Exactly 1024 bytes, the longest the form lets through, so the refusal that follows is the
    // service's and not the form's.
    TypeForm(L"friend@example.test", std::wstring(1024, L'd'));
    ASSERT_TRUE(Click(AddToList, L"#email-protection-add-to-list-save"));
    ASSERT_EQ(CallsOf<IRpcEmailProtection::Method::AddToWhiteList>().size(), 1u);
    EXPECT_EQ(Message(),
              "Error | The change was not made. Something you entered is longer or larger than Corvane can keep. | "
              "[OK]");
    EXPECT_EQ(Shown(), "EmailProtectionAddToList");
    // One matching line at any level is enough; the loop gathers over the whole log.
    bool logged = false;
    for (const auto& line : logger_->Lines())
        logged |= line.message.find(L"argument 1: a description of more than 1024 bytes") != std::wstring::npos;
    EXPECT_TRUE(logged);
}

// Names as the scan paths show them: what turns or hides text is written escaped.
TEST_F(EmailProtectionSafeListTest, ElementsReadAsTheScanPathsShowNames) {
    // U+202E turns the reading direction: drawn raw, the first description would look like
    // "Invoice exe.pdf". Escaped, it shows what it holds. A tab or line break is written in the
    // shorter \x form with two digits.
    SetList(
        {Listed(1, L"friend@example.test", L"Invoice \u202Efdp.exe"), Listed(2, L"a\tb@example.test", L"two\nlines")});
    OpenSafeList();
    EXPECT_EQ(Row(1), "Invoice \\u202Efdp.exe|friend@example.test|1");
    EXPECT_EQ(Row(2), "two\\x0Alines|a\\x09b@example.test|2");
}

TEST_F(EmailProtectionSafeListTest, AddRefusesAListedAddressAndSavesANewOneWithIdZero) {
    SetFriends(2);
    OpenSafeList();
    // An edit first: Add afterwards starts empty and adds.
    ClickRow(2);
    // Opening the form on friend 2 leaves it an address, a description and an id to forget. Add
    // must then start with empty fields, and the element sent further down must carry id 0 and not
    // 2.
    ASSERT_TRUE(Click(SafeList, L"#email-protection-safe-list-edit"));
    ASSERT_EQ(Form(), "friend2@example.test|Friend 2");
    ASSERT_TRUE(Click(AddToList, L"#email-protection-add-to-list-cancel"));
    ASSERT_TRUE(Click(SafeList, L"#email-protection-safe-list-add"));
    EXPECT_EQ(Form(), "|");
    // A refused address leaves the form open with what was typed, so the user can correct it.
    TypeForm(L"friend1@example.test", L"Again");
    ASSERT_TRUE(Click(AddToList, L"#email-protection-add-to-list-save"));
    EXPECT_EQ(Message(), "Warning | This email already exists | [OK]");
    ASSERT_TRUE(Click(L"MessageBox", L"#message-box-middle"));
    EXPECT_EQ(Shown(), "EmailProtectionAddToList");
    EXPECT_EQ(Form(), "friend1@example.test|Again");
    EXPECT_TRUE(CallsOf<IRpcEmailProtection::Method::AddToWhiteList>().empty());

    TypeForm(L"new@example.test", L"New");
    ASSERT_TRUE(Click(AddToList, L"#email-protection-add-to-list-save"));
    ASSERT_EQ(CallsOf<IRpcEmailProtection::Method::AddToWhiteList>().size(), 1u);
    // Copied by value, because the vector it is taken from is gone at the end of this statement.
    const WhiteListElement added = std::get<0>(CallsOf<IRpcEmailProtection::Method::AddToWhiteList>()[0]);
    // An added element has no id of its own yet and goes out with 0, through the adding call and
    // not the updating one.
    EXPECT_EQ(added.Id, 0u);
    EXPECT_EQ(added.Email, L"new@example.test");
    EXPECT_EQ(added.Description, L"New");
    EXPECT_TRUE(CallsOf<IRpcEmailProtection::Method::UpdateWhiteListElement>().empty());
    EXPECT_EQ(Shown(), "EmailProtectionSafeList");
    EXPECT_EQ(CorvaneDesktop::Presenter::EmailProtectionSafeList::Live()->Mode(),
              CorvaneDesktop::Presenter::EmailProtectionSafeList::EditMode::Add);
}

TEST_F(EmailProtectionSafeListTest, EditAsksAboutTheAddressOnlyWhenItsTextChanged) {
    SetFriends(2);
    OpenSafeList();
    ClickRow(2);
    ASSERT_TRUE(Click(SafeList, L"#email-protection-safe-list-edit"));
    // The address is retyped unchanged. Were the form to ask about it, the service would find the
    // very element being edited and the save would be refused as a duplicate.
    TypeForm(L"friend2@example.test", L"Best friend");
    ASSERT_TRUE(Click(AddToList, L"#email-protection-add-to-list-save"));
    EXPECT_TRUE(CallsOf<IRpcEmailProtection::Method::ElementInWhiteList>().empty());
    ASSERT_EQ(CallsOf<IRpcEmailProtection::Method::UpdateWhiteListElement>().size(), 1u);
    EXPECT_EQ(std::get<0>(CallsOf<IRpcEmailProtection::Method::UpdateWhiteListElement>()[0]).Id, 2u);
    EXPECT_EQ(std::get<0>(CallsOf<IRpcEmailProtection::Method::UpdateWhiteListElement>()[0]).Description,
              L"Best friend");
    EXPECT_EQ(Shown(), "EmailProtectionSafeList");

    fake_->ClearRecords();
    // The mark on row 2 outlives the save, so Edit works again without a click. The fake's list
    // was not changed by the update, so the form opens with the old values.
    ASSERT_TRUE(Click(SafeList, L"#email-protection-safe-list-edit"));
    // A different capital letter counts as a changed address and is asked about. The fake compares
    // exactly and answers no, so the save goes through.
    TypeForm(L"Friend2@example.test", L"Friend 2");
    ASSERT_TRUE(Click(AddToList, L"#email-protection-add-to-list-save"));
    EXPECT_EQ(CallsOf<IRpcEmailProtection::Method::ElementInWhiteList>().size(), 1u);
    ASSERT_EQ(CallsOf<IRpcEmailProtection::Method::UpdateWhiteListElement>().size(), 1u);
    EXPECT_EQ(std::get<0>(CallsOf<IRpcEmailProtection::Method::UpdateWhiteListElement>()[0]).Email,
              L"Friend2@example.test");

    // Changed to another listed address: refused, nothing sent.
    fake_->ClearRecords();
    ASSERT_TRUE(Click(SafeList, L"#email-protection-safe-list-edit"));
    TypeForm(L"friend1@example.test", L"Friend 2");
    ASSERT_TRUE(Click(AddToList, L"#email-protection-add-to-list-save"));
    EXPECT_EQ(Message(), "Warning | This email already exists | [OK]");
    EXPECT_TRUE(CallsOf<IRpcEmailProtection::Method::UpdateWhiteListElement>().empty());
}

TEST_F(EmailProtectionSafeListTest, TheFormsLinksNavigateAndSendNothing) {
    SetFriends(1);
    OpenSafeList();
    const struct {
        const wchar_t* link;
        const char* shown;
    } rows[] = {
        {L"#email-protection-add-to-list-cancel", "EmailProtectionSafeList"},
        {L"#email-protection-add-to-list-back", "EmailProtectionSafeList"},
        {L"#email-protection-add-to-list-manage-safe-list", "EmailProtectionSafeList"},
        {L"#email-protection-add-to-list-email-protection", "EmailProtection"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(StringHelper::ToNarrow(row.link));
        // The case before may have ended on another page, so each one starts from the safe list
        // again.
        Page<CorvaneDesktop::View::IEmailProtectionCoordinator>(L"EmailProtectionCoordinator")
            .ShowEmailProtectionSafeList();
        ASSERT_TRUE(Click(SafeList, L"#email-protection-safe-list-add"));
        TypeForm(L"typed@example.test", L"Typed");
        // Cleared right before the link is clicked, so the checks below see the calls of that
        // click alone.
        fake_->ClearRecords();
        ASSERT_TRUE(Click(AddToList, row.link));
        EXPECT_EQ(Shown(), row.shown);
        // Leaving does not empty the fields, which can still be read while the form is hidden.
        // They are emptied when Add opens it again.
        EXPECT_EQ(Form(), "typed@example.test|Typed");
        EXPECT_TRUE(CallsOf<IRpcEmailProtection::Method::UpdateWhiteListElement>().empty());
        EXPECT_TRUE(CallsOf<IRpcEmailProtection::Method::AddToWhiteList>().empty());
        EXPECT_TRUE(CallsOf<IRpcEmailProtection::Method::ElementInWhiteList>().empty());
    }
    // The safe list's own ways back.
    for (const wchar_t* link : {L"#email-protection-safe-list-back", L"#email-protection-safe-list-email-protection"}) {
        Page<CorvaneDesktop::View::IEmailProtectionCoordinator>(L"EmailProtectionCoordinator")
            .ShowEmailProtectionSafeList();
        ASSERT_TRUE(Click(SafeList, link));
        EXPECT_EQ(Shown(), "EmailProtection");
    }
}

TEST_F(EmailProtectionSafeListTest, TheSectionComesBackToItsMainPageFromTheSafeListAndTheForm) {
    OpenSafeList();
    // Three events are tried from both pages, six cases in all, each of which must end on the
    // section's main page.
    for (const wchar_t* page : {SafeList, AddToList}) {
        SCOPED_TRACE(StringHelper::ToNarrow(page));
        const struct {
            const char* name;
            std::function<void()> raise;
        } rows[] = {
            {"started",
             [&] {
                 fake_->Stop();
                 Ping();
                 fake_->Start();
                 Ping();
             }},
            {"reset finished", [&] { Emit<CorvaneServiceKernel::IRpcResetSignal::Method::ResetFinished>(); }},
            {"enabled", [&] { Emit<CorvaneServiceKernel::IRpcEmailProtectionSignal::Method::Enabled>(false); }},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            auto& coordinator = Page<CorvaneDesktop::View::IEmailProtectionCoordinator>(L"EmailProtectionCoordinator");
            if (page == SafeList)
                coordinator.ShowEmailProtectionSafeList();
            else
                coordinator.ShowEmailProtectionAddToList();
            RunUntilIdle();
            // Makes sure that the page under test really is in front; if the section were already
            // on its main page, the check after the event would pass without proving anything.
            ASSERT_EQ(Shown(), StringHelper::ToNarrow(page));
            row.raise();
            EXPECT_EQ(Shown(), "EmailProtection");
        }
    }
}

}  // namespace
}  // namespace CorvaneDesktopTests
