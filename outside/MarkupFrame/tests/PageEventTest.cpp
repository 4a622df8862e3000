// Page loading, the events a view hears and the user's actions through the test driver.

#include "MarkupFrameTestSupport.h"

#include "ExceptionHelper/Exception.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include <stdexcept>

namespace MarkupFrameTest {
namespace {

using Events = std::vector<std::string>;

class PageEventTest : public PageTest {};

// Covers the order of a load: queued by LoadPage, carried out by the loop, then Ready, then the
// table's first request.
TEST_F(PageEventTest, LoadingIsAsynchronousAndTablesAskForRowsAfterReady) {
    RecordingView view;
    const intrusive_ptr<IFrame> frame = factory_->CreateFrame();
    frame->LoadPage(L"Elements.htm");
    frame->SetEventSink(&view);
    // Nothing is there until the loop has run the load.
    EXPECT_FALSE(frame->GetDocument()->IsLoaded());
    // The same query succeeds inside onReady below, which shows that the elements are in place by
    // the time the view hears Ready.
    EXPECT_FALSE(frame->GetDocument()->QuerySelector(L"#close"));
    EXPECT_TRUE(view.events.empty());

    view.onReady = [&] { EXPECT_TRUE(frame->GetDocument()->QuerySelector(L"#close")); };
    driver_->RunUntilIdle();
    EXPECT_EQ(view.Take(), (Events{"Ready", "TableDataRequest #records rows 1-3 offset 0"}));
    EXPECT_EQ(frame->GetDocument()->PageFile(), L"Elements.htm");
    // The page has four tr elements while the table asks for rows 1-3, so one of them is not a
    // data row. That is why the data rows count from one.
    EXPECT_EQ(driver_->FindPage(L"Elements.htm")->QuerySelectorAll(L"tr")->Count(), 4u);
}

TEST_F(PageEventTest, ClicksReportTogglesInTheOrderViewsRelyOn) {
    RecordingView view;
    const intrusive_ptr<IFrame> frame = LoadFrame(L"Elements.htm", view);
    // Drops the Ready and the first table request of the load, so the comparison at the end starts
    // with the clicks.
    view.Take();

    // A table row, and the check box that is its check mark, have toggled when the click is reported.
    EXPECT_TRUE(driver_->Click(Find(frame, L"tr[element-id=\"2\"]")));
    EXPECT_TRUE(driver_->Click(Find(frame, L"tr[element-id=\"2\"]")));
    EXPECT_TRUE(driver_->Click(Find(frame, L"tr[element-id=\"3\"] button")));
    // A check box elsewhere reports first and toggles afterwards.
    EXPECT_TRUE(driver_->Click(Find(frame, L"#agree")));
    EXPECT_TRUE(Find(frame, L"#agree")->IsChecked());
    EXPECT_TRUE(driver_->Click(Find(frame, L"#agree")));
    EXPECT_FALSE(Find(frame, L"#agree")->IsChecked());
    // A radio button reports, then takes the check from the others of its name.
    EXPECT_TRUE(driver_->Click(Find(frame, L"#mode-full")));
    EXPECT_TRUE(Find(frame, L"#mode-full")->IsChecked());
    EXPECT_FALSE(Find(frame, L"#mode-quick")->IsChecked());
    EXPECT_TRUE(driver_->Click(Find(frame, L"#close")));
    // The suffix is the state at report time. Row 2 toggles first, so its two clicks read checked,
    // then unchecked. #agree toggles last, so its first click reads unchecked although it ends
    // checked, and its second reads checked although it ends unchecked. The button in row 3 is
    // written by its bare tag, having neither id nor element-id.
    EXPECT_EQ(view.Take(), (Events{"ButtonClick tr@2 checked", "ButtonClick tr@2", "ButtonClick button checked",
                                   "ButtonClick #agree", "ButtonClick #agree checked", "ButtonClick #mode-full",
                                   "ButtonClick #close"}));
}

TEST_F(PageEventTest, WhatAUserCannotReachTakesNoAction) {
    RecordingView view;
    const intrusive_ptr<IFrame> frame = LoadFrame(L"Elements.htm", view);
    view.Take();
    // Hidden, inside a disabled element, disabled itself, inside a hidden one: no event, no change.
    EXPECT_FALSE(driver_->Click(Find(frame, L"#second")));
    EXPECT_FALSE(driver_->Click(Find(frame, L"#inside-disabled")));
    Find(frame, L"#agree")->SetDisabled(true);
    EXPECT_FALSE(driver_->Click(Find(frame, L"#agree")));
    EXPECT_FALSE(Find(frame, L"#agree")->IsChecked());
    // Hiding the container is enough to put #name and #period out of reach, though neither is
    // hidden itself. The order matters: the clicks above must run first, or they would be refused
    // for this reason instead of their own.
    Find(frame, L"#content")->Hide();
    EXPECT_FALSE(driver_->Type(Find(frame, L"#name"), L"x"));
    EXPECT_FALSE(driver_->Select(Find(frame, L"#period"), 7));
    EXPECT_TRUE(view.events.empty());
    EXPECT_FALSE(driver_->IsShown(Find(frame, L"#name")));

    // An element in no page is a mistake of the test, not of the user.
    const intrusive_ptr<IElement> loose = frame->GetDocument()->CreateElement("button");
    EXPECT_THROW(driver_->Click(loose), ExceptionHelper::Exception);
    EXPECT_THROW(driver_->Click(nullptr), ExceptionHelper::Exception);
    EXPECT_THROW(driver_->Find(frame->GetDocument(), L"#nothing"), ExceptionHelper::Exception);
}

TEST_F(PageEventTest, InputsListsMenusAndActionsReachTheView) {
    RecordingView view;
    const intrusive_ptr<IFrame> frame = LoadFrame(L"Elements.htm", view);
    view.Take();

    EXPECT_TRUE(driver_->Type(Find(frame, L"#name"), L"new name"));
    EXPECT_TRUE(driver_->Select(Find(frame, L"#period"), 30));
    // The refused value must leave no trace: the list below holds a single SelectStateChanged, the
    // one for 30.
    EXPECT_FALSE(driver_->Select(Find(frame, L"#period"), 5));
    EXPECT_TRUE(
        driver_->SetDateTime(Find(frame, L"#scan-time"), boost::posix_time::time_from_string("2024-05-06 07:08:09")));
    EXPECT_TRUE(driver_->ChooseMenuItem(Find(frame, L"#menu-ignore")));
    EXPECT_TRUE(driver_->Focus(Find(frame, L"#name")));
    // False here is the view's own answer, not a refusal, since the ElementAction event is in the
    // list below. Once answer is true, FollowLink returns true in the same way.
    EXPECT_FALSE(driver_->Activate(Find(frame, L"#menu")));
    view.answer = true;
    EXPECT_TRUE(driver_->FollowLink(Find(frame, L"#help")));
    // The date goes in with a space between day and time and reaches the view with a T there, so a
    // view has to read the second form.
    EXPECT_EQ(view.Take(), (Events{"InputChanged #name new name", "SelectStateChanged #period 30",
                                   "InputChanged #scan-time 2024-05-06T07:08:09", "MenuItemClick #menu-ignore",
                                   "FocusChanged #name", "ElementAction #menu", "HyperlinkClick #help"}));
    EXPECT_EQ(driver_->VisibleText(Find(frame, L"#first")), L"First bold text");
    Find(frame, L"#bold")->Hide();
    // Only the hidden word drops out. The space before it and the space after it both stay, which
    // gives two in a row, while GetText takes no notice of hiding.
    EXPECT_EQ(driver_->VisibleText(Find(frame, L"#first")), L"First  text");
    EXPECT_EQ(Find(frame, L"#first")->GetText(), L"First bold text");
}

TEST_F(PageEventTest, ATableReloadBringsANewRequestWithRowsFromOne) {
    RecordingView view;
    // The view's side of a virtual table over 100 records: it lowers the offset so the rows stay filled.
    view.onTable = [](IElement& table, TableRequest& request) {
        const std::uint64_t rows = request.lastRow - request.firstRow + 1;
        request.total = 100;
        // With rows 1-3 on screen and 100 records, the last offset that fills the table is 100 - 3
        // = 97, so a request for 99 is lowered to 97. The values are unsigned, so the total must
        // not be less than the number of rows.
        if (request.offset > request.total - rows) request.offset = request.total - rows;
        for (std::uint64_t row = request.firstRow; row <= request.lastRow; ++row)
            table.Child(row)->Child(1)->SetText(W(std::to_string(request.offset + row - 1)));
    };
    const intrusive_ptr<IFrame> frame = LoadFrame(L"Elements.htm", view);
    EXPECT_EQ(view.Take(), (Events{"Ready", "TableDataRequest #records rows 1-3 offset 0"}));

    // The returned request is the one the view has changed. At offset 97 the rows show 97, 98 and
    // 99, as row 3 gets 97 + 3 - 1 = 99.
    const TableRequest scrolled = driver_->ScrollTable(Find(frame, L"#records"), 99);
    EXPECT_EQ(scrolled.offset, 97u);
    EXPECT_EQ(scrolled.total, 100u);
    EXPECT_EQ(Find(frame, L"tr[element-id=\"3\"]")->Child(1)->GetText(), L"99");
    view.Take();

    // However often the view reloads before the loop runs, one request follows, from row 1 at the kept offset.
    const intrusive_ptr<ITableElement> table = Find(frame, L"#table-holder")->AsTable();
    table->RefreshRows();
    table->RefreshRows();
    // RefreshRows only queues the request, so the view hears nothing until the loop runs.
    EXPECT_TRUE(view.events.empty());
    driver_->RunUntilIdle();
    EXPECT_EQ(view.Take(), (Events{"TableDataRequest #records rows 1-3 offset 97"}));
    EXPECT_EQ(table->Offset(), 97u);
    EXPECT_EQ(table->Total(), 100u);

    // RequestRows reaches the view at once, without a run of the loop, and leaves an event that
    // the last check of this test counts.
    const TableRequest asked = driver_->RequestRows(Find(frame, L"#records"));
    EXPECT_EQ(asked.firstRow, 1u);
    EXPECT_EQ(asked.lastRow, 3u);

    // A table that left its page before its request ran asks no more.
    table->RefreshRows();
    Find(frame, L"#table-holder")->Remove();
    driver_->RunUntilIdle();
    // This one event comes from RequestRows above. Had the removed table still asked, there would
    // be two.
    EXPECT_EQ(view.Take(), (Events{"TableDataRequest #records rows 1-3 offset 97"}));
}

// Builds a nest while nothing is loaded: the window's page holds the container, and the container
// holds both children. All of it must take effect in the single run of the loop.
TEST_F(PageEventTest, CallsMadeBeforeThePageLoadedApplyInOrderBeforeReady) {
    RecordingView containerView;
    RecordingView firstView;
    RecordingView secondView;
    const intrusive_ptr<IFrame> container = factory_->CreateFrame();
    const intrusive_ptr<IFrame> first = factory_->CreateFrame();
    const intrusive_ptr<IFrame> second = factory_->CreateFrame();
    const intrusive_ptr<IWindow> window = factory_->CreateWindow();
    window->LoadPage(L"Container.htm");
    container->LoadPage(L"Container.htm");
    container->SetEventSink(&containerView);
    first->LoadPage(L"Child.htm");
    first->SetEventSink(&firstView);
    second->LoadPage(L"Child.htm");
    second->SetEventSink(&secondView);

    // What a page registry does right after LoadPage: place the children and show one of them.
    const intrusive_ptr<IElement> holder = container->FindElement(L"#content-holder");
    ASSERT_TRUE(holder);
    EXPECT_FALSE(holder->HasAttribute("id"));
    holder->AddFrame(first);
    holder->AddFrame(second);
    holder->ShowFrame(second);
    container->FindElement(L"#status")->SetText(L"placed");
    // The light box has to be shown for the children to be visible at all; hiding it near the end
    // of the test makes the shown child disappear too.
    container->FindElement(L"#light-box")->Show();
    // Whether the selector matches cannot be known before the load, so the call is accepted now
    // and comes back as one problem once the page is there.
    container->FindElement(L"#no-such-element")->SetText(L"lost");
    window->FindElement(L"#features-holder")->AddFrame(container);
    // Being shown depends on the whole chain up to a window, so without this step the clicks and
    // IsShown checks below would fail.
    window->Show();

    containerView.onReady = [&] {
        EXPECT_EQ(container->GetDocument()->QuerySelector(L"#status")->GetText(), L"placed");
    };
    driver_->RunUntilIdle();
    EXPECT_EQ(containerView.Take(), (Events{"Ready"}));
    EXPECT_EQ(firstView.Take(), (Events{"Ready"}));
    // Taking the expected problem here also keeps TearDown from failing on it.
    const std::vector<std::string> problems = driver_->TakeProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("#no-such-element"), std::string::npos) << problems[0];

    // The element found early now stands for the page's element.
    EXPECT_EQ(holder->GetAttribute("id"), L"content-holder");
    EXPECT_TRUE(driver_->IsShown(Find(second, L"#child-text")));
    EXPECT_FALSE(driver_->IsShown(Find(first, L"#child-text")));
    EXPECT_TRUE(driver_->Click(Find(second, L"#child-button")));
    // Both children are loaded from the same file, so only ShowFrame decides which button can be
    // clicked.
    EXPECT_FALSE(driver_->Click(Find(first, L"#child-button")));
    EXPECT_EQ(secondView.Take(), (Events{"Ready", "ButtonClick #child-button"}));
    EXPECT_TRUE(firstView.events.empty());

    // An address goes into a held frame by its place among the holder's frames.
    EXPECT_TRUE(holder->LoadUrl(1, L"https://example.invalid/update?culture=en"));
    EXPECT_FALSE(holder->LoadUrl(2, L"https://example.invalid/"));
    EXPECT_EQ(second->Url(), L"https://example.invalid/update?culture=en");
    first->LoadUrl(L"https://example.invalid/first");
    EXPECT_EQ(first->Url(), L"https://example.invalid/first");

    holder->ShowFrame(first);
    EXPECT_TRUE(driver_->IsShown(Find(first, L"#child-text")));
    EXPECT_FALSE(driver_->IsShown(Find(second, L"#child-text")));
    container->GetDocument()->QuerySelector(L"#light-box")->Hide();
    EXPECT_FALSE(driver_->IsShown(Find(first, L"#child-text")));

    const std::string dump = driver_->Dump(window->GetDocument());
    // The dump goes down into held frames, so the window's dump contains the container's markup
    // and, inside that, the children's.
    EXPECT_NE(dump.find("<div id=\"features-holder\"><frame page=\"Container.htm\" shown=\"shown\"><html"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("<frame page=\"Child.htm\" shown=\"shown\" url=\"https://example.invalid/first\"><html"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("url=\"https://example.invalid/update?culture=en\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("<span id=\"status\">placed</span>"), std::string::npos) << dump;
}

TEST_F(PageEventTest, APageCannotShowItselfNorAPageThatHoldsIt) {
    RecordingView view;
    const intrusive_ptr<IFrame> outer = LoadFrame(L"Container.htm", view);
    const intrusive_ptr<IFrame> inner = LoadFrame(L"Container.htm", view);
    Find(outer, L"#content-holder")->AddFrame(inner);
    // The first refusal is a page put into itself. The second is a longer ring: inner already sits
    // in outer, so outer may not go into inner.
    Find(outer, L"#features-holder")->AddFrame(outer);
    Find(inner, L"#content-holder")->AddFrame(outer);
    EXPECT_EQ(driver_->TakeProblems().size(), 2u);
    const std::string dump = driver_->Dump(outer->GetDocument());
    const std::size_t frame = dump.find("<frame page");
    ASSERT_NE(frame, std::string::npos);
    // Only the permitted frame may appear. A second match would mean that one of the refused
    // frames was added after all.
    EXPECT_EQ(dump.find("<frame page", frame + 1), std::string::npos) << dump;
}

// Covers the way around the check in AddFrame: the ring is closed by AppendChild, which therefore
// has to look for frames held deep inside what it is given.
TEST_F(PageEventTest, AnElementOutsideAnyPageCannotTakeAPageItHoldsIntoThatPage) {
    RecordingView view;
    const intrusive_ptr<IFrame> outer = LoadFrame(L"Container.htm", view);
    const intrusive_ptr<IFrame> inner = LoadFrame(L"Container.htm", view);
    Find(outer, L"#content-holder")->AddFrame(inner);

    // The holder belongs to no page when it takes the frame, so nothing can be checked then.
    const intrusive_ptr<IElement> holder = outer->GetDocument()->CreateElement("div");
    holder->AddFrame(outer);
    const intrusive_ptr<IElement> wrapper = outer->GetDocument()->CreateElement("div");
    ASSERT_TRUE(wrapper->AppendChild(holder));
    EXPECT_FALSE(Find(outer, L"#features-holder")->AppendChild(wrapper)) << "the page would hold itself";
    // This would close the ring inner, wrapper, holder, outer and back to inner, since outer shows
    // inner.
    EXPECT_FALSE(Find(inner, L"#features-holder")->AppendChild(wrapper)) << "the page shows the one appended to";
    EXPECT_EQ(driver_->TakeProblems().size(), 2u);
    // A refused append leaves the loose tree as it was, with holder still inside wrapper.
    EXPECT_EQ(Describe(holder->Parent()), "div");

    // Elsewhere it may go, and a dump shows it once.
    const intrusive_ptr<IFrame> other = LoadFrame(L"Container.htm", view);
    EXPECT_TRUE(Find(other, L"#features-holder")->AppendChild(wrapper));
    const std::string dump = driver_->Dump(other->GetDocument());
    const std::size_t frame = dump.find("<frame page");
    ASSERT_NE(frame, std::string::npos);
    // Two frames are expected, outer and the inner it holds, and no third. If there were only one,
    // the inner search would give npos, npos + 1 wraps to 0, and the first frame would be found
    // again, so that case fails too.
    EXPECT_EQ(dump.find("<frame page", dump.find("<frame page", frame + 1) + 1), std::string::npos) << dump;
}

TEST_F(PageEventTest, APageThatCannotBeLoadedIsReportedAndSendsNoReady) {
    storage_->Put(L"Empty.htm", "");
    // The length is given because the first byte is zero, and without it the string would end
    // there. It counts three raw bytes and the six characters of the tag, 3 + 6 = 9.
    storage_->Put(L"Binary.htm", std::string("\x00\xff\xfe<html>", 9));
    const struct {
        const wchar_t* page;
        const char* reason;
    } cases[] = {
        {L"Malformed.htm", "malformed markup"},
        {L"Empty.htm", "element"},
        {L"Binary.htm", ""},
        {L"Missing.htm", "Missing.htm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(N(c.page));
        RecordingView view;
        const intrusive_ptr<IFrame> frame = factory_->CreateFrame();
        frame->LoadPage(c.page);
        frame->SetEventSink(&view);
        // The call is queued like those for a page that loads. When the load fails it is dropped
        // without a problem of its own, so exactly one problem is expected below.
        frame->FindElement(L"#open")->SetText(L"kept");
        driver_->RunUntilIdle();
        EXPECT_TRUE(view.events.empty());
        EXPECT_FALSE(frame->GetDocument()->IsLoaded());
        EXPECT_FALSE(frame->FindElement(L"#open"));
        EXPECT_NE(N(driver_->PageError(frame->GetDocument())).find(c.reason), std::string::npos)
            << N(driver_->PageError(frame->GetDocument()));
        const std::vector<std::string> problems = driver_->TakeProblems();
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find("Couldn't load page " + N(c.page)), std::string::npos) << problems[0];
    }

    // Without a skin nothing can load.
    factory_->GetResources()->SetStorage(nullptr);
    const intrusive_ptr<IFrame> frame = factory_->CreateFrame();
    frame->LoadPage(L"Elements.htm");
    driver_->RunUntilIdle();
    // The frame can be created and LoadPage called without a storage; the lack of one shows up
    // only when the loop runs the load.
    EXPECT_EQ(driver_->PageError(frame->GetDocument()), L"no skin storage was handed over");
    EXPECT_EQ(driver_->TakeProblems().size(), 1u);
}

TEST_F(PageEventTest, WhatAViewThrowsIsReportedAndTheUserGoesOn) {
    RecordingView view;
    const intrusive_ptr<IFrame> frame = LoadFrame(L"Elements.htm", view);
    view.Take();
    view.onClick = [](IElement&) { throw std::runtime_error("view failure"); };
    // The exception does not come out of Click, which still returns true. It is turned into a
    // problem naming the event, the page and the exception's text.
    EXPECT_TRUE(driver_->Click(Find(frame, L"#agree")));
    // The toggle after the report still happens.
    EXPECT_TRUE(Find(frame, L"#agree")->IsChecked());
    const std::vector<std::string> problems = driver_->TakeProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("ButtonClick of page Elements.htm failed in its view: view failure"), std::string::npos)
        << problems[0];
}

TEST_F(PageEventTest, AViewWhoseFrameWasReleasedHearsNothingMore) {
    RecordingView containerView;
    RecordingView childView;
    const intrusive_ptr<IFrame> container = LoadFrame(L"Container.htm", containerView);
    intrusive_ptr<IFrame> child = LoadFrame(L"Child.htm", childView);
    Find(container, L"#features-holder")->AddFrame(child);
    // The button is looked up now because Find needs the frame, which the next step gives up.
    const intrusive_ptr<IElement> button = Find(child, L"#child-button");
    // Releasing the last reference held here cuts the view off, although the holder keeps the
    // page.
    child.reset();
    // The page lives on in its holder, but its view is gone.
    const intrusive_ptr<IWindow> window = factory_->CreateWindow();
    window->LoadPage(L"Container.htm");
    window->FindElement(L"#features-holder")->AddFrame(container);
    // The page must be visible in a window, or Click would return false and the silent view would
    // prove nothing.
    window->Show();
    driver_->RunUntilIdle();
    EXPECT_TRUE(driver_->Click(button));
    EXPECT_EQ(childView.Take(), (Events{"Ready"}));
    EXPECT_EQ(N(driver_->FindPage(L"Child.htm")->QuerySelector(L"#child-text")->GetText()), "child");
}

}  // namespace
}  // namespace MarkupFrameTest
