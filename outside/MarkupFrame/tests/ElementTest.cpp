// Element operations and facets, over the fixture page Elements.htm.

#include "MarkupFrameTestSupport.h"

#include <boost/date_time/posix_time/posix_time.hpp>

namespace MarkupFrameTest {
namespace {

// Loads the fixture page anew for each test, so a test may change the tree freely. The base's
// SetUp goes first, as loading needs what it prepares. Members are destroyed in reverse order, so
// frame_ lets go of its frame while view_ still exists.
class ElementTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        frame_ = LoadFrame(L"Elements.htm", view_);
    }
    intrusive_ptr<IElement> Find(const std::wstring& selector) { return PageTest::Find(frame_, selector); }

    RecordingView view_;
    intrusive_ptr<IFrame> frame_;
};

TEST_F(ElementTest, TextIsTextAndMarkupIsMarkup) {
    const intrusive_ptr<IElement> first = Find(L"#first");
    EXPECT_EQ(first->GetText(), L"First bold text");
    EXPECT_EQ(first->GetHtml(), L"First <b id=\"bold\">bold</b> text");

    // The string is taken as characters: it makes no child elements, and GetHtml has to escape it
    // to give it back as markup.
    first->SetText(L"<b>x</b> & y");
    EXPECT_EQ(first->GetText(), L"<b>x</b> & y");
    EXPECT_EQ(first->ChildCount(), 0u);
    EXPECT_EQ(first->GetHtml(), L"&lt;b&gt;x&lt;/b&gt; &amp; y");

    // List items go into a list this way.
    const intrusive_ptr<IElement> menu = Find(L"#menu");
    menu->SetHtml(L"<li id=\"a\">A</li><li id=\"b\">B \u0444</li>");
    EXPECT_EQ(DescribeAll(menu->QuerySelectorAll(L"li")), (std::vector<std::string>{"#a", "#b"}));
    EXPECT_EQ(menu->GetText(), L"AB \u0444");
    // SetHtml replaces the content, so the items that were in the list are no longer found in the
    // document.
    EXPECT_EQ(Describe(frame_->GetDocument()->QuerySelector(L"#menu-fix")), "(none)");

    // Markup from outside that is no well-formed XML is still read, as HTML, and nothing is lost.
    first->SetHtml(L"Tom & Jerry<br>next <b>line");
    // The br contributes no character to the text, which is why "Jerry" and "next" touch.
    EXPECT_EQ(first->GetText(), L"Tom & Jerrynext line");
    EXPECT_EQ(DescribeAll(first->QuerySelectorAll(L"br, b")), (std::vector<std::string>{"br", "b"}));
}

TEST_F(ElementTest, AttributesAndStateFlags) {
    const intrusive_ptr<IElement> row = Find(L"tr[element-id=\"2\"]");
    EXPECT_EQ(row->GetAttribute("element-id"), L"2");
    EXPECT_EQ(row->GetAttribute("missing"), L"");
    // GetAttribute gives an empty string both for a missing attribute and for an empty one; only
    // HasAttribute and selectors tell them apart.
    row->SetAttribute("selected", L"");
    EXPECT_TRUE(row->HasAttribute("selected"));
    EXPECT_TRUE(row->Matches(L"tr[selected]"));
    row->SetAttribute("element-id", L"\u0436 \"quoted\" <x>");
    EXPECT_EQ(row->GetAttribute("element-id"), L"\u0436 \"quoted\" <x>");
    row->RemoveAttribute("selected");
    EXPECT_FALSE(row->HasAttribute("selected"));
    // Removing an absent attribute is no problem: the one problem counted below belongs to the bad
    // name.
    row->RemoveAttribute("never-there");

    row->SetAttribute("bad name", L"x");
    EXPECT_FALSE(row->HasAttribute("bad name"));
    EXPECT_EQ(driver_->TakeProblems().size(), 1u);

    const intrusive_ptr<IElement> agree = Find(L"#agree");
    EXPECT_FALSE(agree->IsChecked());
    agree->SetChecked(true);
    EXPECT_TRUE(agree->IsChecked());
    EXPECT_TRUE(agree->Matches(L"[checked]"));
    agree->SetChecked(false);
    EXPECT_FALSE(agree->IsChecked());

    const intrusive_ptr<IElement> close = Find(L"#close");
    close->SetDisabled(true);
    EXPECT_TRUE(close->IsDisabled());
    // Disabling an element does not affect whether it counts as visible.
    EXPECT_TRUE(close->IsVisible());
    close->SetDisabled(false);
    EXPECT_FALSE(close->IsDisabled());
}

TEST_F(ElementTest, ShowAndHideKeepTheElementAndFollowTheAncestors) {
    const intrusive_ptr<IElement> second = Find(L"#second");
    EXPECT_FALSE(second->IsVisible());
    EXPECT_TRUE(second->Show());
    EXPECT_TRUE(second->IsVisible());

    const intrusive_ptr<IElement> content = Find(L"#content");
    EXPECT_TRUE(content->Hide());
    // The element was shown itself a moment ago, but visibility also needs every ancestor to be
    // visible.
    EXPECT_FALSE(second->IsVisible());
    EXPECT_FALSE(Find(L"#bold")->IsVisible());
    // Hidden elements stay in the tree and selectors still find them.
    EXPECT_EQ(Describe(Find(L"#bold")), "#bold");
    content->Show();
    EXPECT_TRUE(Find(L"#bold")->IsVisible());
}

TEST_F(ElementTest, ChildrenAppendCreateAndRemove) {
    const intrusive_ptr<IDocument> document = frame_->GetDocument();
    const intrusive_ptr<IElement> menu = Find(L"#menu");
    ASSERT_EQ(menu->ChildCount(), 2u);
    EXPECT_EQ(Describe(menu->Child(1)), "#menu-ignore");
    // An index past the end gives a null element, which Describe writes as "(none)".
    EXPECT_EQ(Describe(menu->Child(2)), "(none)");

    const intrusive_ptr<IElement> item = document->CreateElement("LI");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetTagName(), "li");
    item->SetAttribute("id", L"menu-later");
    item->SetText(L"Later");
    // A created element is outside the document until it is appended, so a selector cannot find it
    // yet, even with its id set.
    EXPECT_EQ(Describe(document->QuerySelector(L"#menu-later")), "(none)");
    EXPECT_TRUE(menu->AppendChild(item));
    EXPECT_EQ(DescribeAll(document->QuerySelectorAll(L"#menu > li")),
              (std::vector<std::string>{"#menu-fix", "#menu-ignore", "#menu-later"}));

    // Appending moves; an element never goes inside itself or its own descendant.
    const intrusive_ptr<IElement> header = Find(L"#header");
    EXPECT_TRUE(header->AppendChild(Find(L"#menu-fix")));
    EXPECT_EQ(Describe(Find(L"#menu-fix")->Parent()), "#header");
    // Each of these three would close a cycle in the tree. AppendChild answers false and, as the
    // problem count at the end of the test shows, logs nothing.
    EXPECT_FALSE(Find(L"#bold")->AppendChild(Find(L"#content")));
    EXPECT_FALSE(Find(L"#content")->AppendChild(Find(L"#content")));
    EXPECT_FALSE(Find(L"#content")->AppendChild(document->Root()));

    const intrusive_ptr<IElement> later = Find(L"#menu-later");
    EXPECT_TRUE(later->Remove());
    // The first call detached the element, so the second has no parent to remove it from and
    // answers false.
    EXPECT_FALSE(later->Remove());
    EXPECT_EQ(Describe(document->QuerySelector(L"#menu-later")), "(none)");
    // A removed element stays usable; it belongs to no page.
    EXPECT_EQ(later->GetText(), L"Later");
    // Hide answers false for an element that is on no page, though its text can still be read.
    EXPECT_FALSE(later->Hide());
    EXPECT_FALSE(document->Root()->Remove());

    // A name with a space gives a null element and the only problem this test expects.
    EXPECT_FALSE(document->CreateElement("no element"));
    EXPECT_EQ(driver_->TakeProblems().size(), 1u);
}

TEST_F(ElementTest, ValuesFollowTheKindOfElement) {
    // Each row reads the starting value, writes through the value facet, then reads back through
    // both the element and the facet, so the two paths must agree.
    const struct {
        const char* selector;
        const char* before;
        const char* written;
        const char* after;
    } cases[] = {
        {"#name", "initial", "typed", "typed"},
        {"#period", "1", "30", "30"},
        {"#by-position", "0", "1", "1"},
        {"#title", "Quick Scan", "details", "details"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        const intrusive_ptr<IElement> element = Find(W(c.selector));
        EXPECT_EQ(element->GetValue(), W(c.before));
        element->AsValue()->SetValue(W(c.written));
        EXPECT_EQ(element->GetValue(), W(c.after));
        EXPECT_EQ(element->AsValue()->GetValue(), W(c.after));
    }
    // Writing "30" through the value facet chose an option, and the caption followed as it does
    // with the select facet.
    EXPECT_EQ(Find(L"#period-caption")->GetText(), L"Monthly");

    const intrusive_ptr<IElement> progress = Find(L"#progress");
    progress->SetProgress(99.5);
    EXPECT_EQ(progress->GetProgress(), 99.5);
    EXPECT_EQ(progress->GetAttribute("value"), L"99.5");
    // A whole number is written without a decimal part: 100 becomes "100", while 99.5 keeps its
    // fraction.
    progress->SetProgress(100);
    EXPECT_EQ(progress->GetAttribute("value"), L"100");
}

TEST_F(ElementTest, TheSelectFacetChoosesByValueAndShowsTheChoiceInTheCaption) {
    const intrusive_ptr<ISelectElement> period = Find(L"#period")->AsSelect();
    ASSERT_TRUE(period);
    EXPECT_EQ(period->OptionCount(), 3u);
    EXPECT_EQ(period->SelectedValue(), 1);
    EXPECT_TRUE(period->SetSelectedValue(7));
    EXPECT_EQ(period->SelectedValue(), 7);
    EXPECT_EQ(Find(L"#period-caption")->GetText(), L"Weekly");
    // Choosing an option takes the mark off the one chosen before, so exactly one stays marked.
    EXPECT_EQ(frame_->GetDocument()->QuerySelectorAll(L"#period option[selected]")->Count(), 1u);
    // No option has the value 5, so the call is refused and the choice of 7 stands.
    EXPECT_FALSE(period->SetSelectedValue(5));
    EXPECT_EQ(period->SelectedValue(), 7);

    // Options without a value count by position; a holder's facet is its list's.
    const intrusive_ptr<ISelectElement> byPosition = Find(L"#by-position")->AsSelect();
    EXPECT_EQ(byPosition->SelectedValue(), 0);
    EXPECT_TRUE(byPosition->SetSelectedValue(1));
    EXPECT_EQ(byPosition->SelectedValue(), 1);
    // The holder answers 7, the value just chosen in #period, so its facet works on that same list
    // and not on a copy.
    EXPECT_EQ(Find(L"#content")->AsSelect()->SelectedValue(), 7);
    EXPECT_FALSE(Find(L"#header")->AsSelect());
}

TEST_F(ElementTest, TheSelectFacetCanChooseNoEntry) {
    // Chooses 7 first so that there is a mark to remove and a caption to keep; -1 then clears the
    // mark without touching the caption.
    const intrusive_ptr<ISelectElement> period = Find(L"#period")->AsSelect();
    ASSERT_TRUE(period->SetSelectedValue(7));
    ASSERT_TRUE(period->SetSelectedValue(-1));
    EXPECT_EQ(period->SelectedValue(), -1) << "not the first option, which counts as chosen when none is marked";
    EXPECT_EQ(frame_->GetDocument()->QuerySelectorAll(L"#period option[selected]")->Count(), 0u);
    EXPECT_EQ(Find(L"#period-caption")->GetText(), L"Weekly") << "the caption is the page's to fill";
    EXPECT_EQ(Find(L"#period")->GetValue(), L"");
    // As the scan summary writes its own text there.
    Find(L"#period-caption")->SetText(L"Recommended");
    // Text written into the caption is not read back as a choice.
    EXPECT_EQ(period->SelectedValue(), -1);

    // A later choice is an ordinary one again.
    EXPECT_TRUE(period->SetSelectedValue(1));
    EXPECT_EQ(period->SelectedValue(), 1);
    EXPECT_EQ(Find(L"#period-caption")->GetText(), L"Daily");
    EXPECT_TRUE(period->SetSelectedValue(-1));
    // A list whose options have no values accepts -1 too, although it otherwise counts by
    // position.
    EXPECT_TRUE(Find(L"#by-position")->AsSelect()->SetSelectedValue(-1));
    EXPECT_EQ(Find(L"#by-position")->AsSelect()->SelectedValue(), -1);
}

TEST_F(ElementTest, MarkupThatWouldNestTooDeeplyIsRefusedAndTheContentStays) {
    const intrusive_ptr<IElement> first = Find(L"#first");
    const std::wstring before = first->GetHtml();
    std::size_t depth = 0;
    // Counts the ancestors of #first, because the room left for markup is 512 less that number.
    // With 3 ancestors the message would name 509 levels.
    for (intrusive_ptr<IElement> up = first->Parent(); up; up = up->Parent()) ++depth;
    const std::string refusal =
        "SetHtml refused the markup: the markup nests deeper than " + std::to_string(512 - depth) + " levels";

    // The same 600 levels are tried twice: first unclosed and with a bare ampersand, which is read
    // by the HTML rules, then closed and well-formed, which is read as written. Both ways must
    // refuse with the same message and leave the content alone.
    std::string deep;
    for (int i = 0; i < 600; ++i) deep += "<div>";
    first->SetHtml(W(deep + "text from a web service & more"));
    std::string closed = deep;
    for (int i = 0; i < 600; ++i) closed += "</div>";
    first->SetHtml(W(closed));
    EXPECT_EQ(first->GetHtml(), before);
    EXPECT_EQ(driver_->TakeProblems(), (std::vector<std::string>{refusal, refusal}));

    // The limit counts from where the markup goes: two levels fit below an element two levels short of it.
    intrusive_ptr<IElement> deepest = first;
    // Adds one div per level until the deepest has 510 ancestors. With a depth of 3 the loop runs
    // from 4 to 510 and appends 507 elements, which leaves 512 - 510 = 2 levels for markup.
    for (std::size_t level = depth + 1; level <= 510; ++level) {
        const intrusive_ptr<IElement> child = frame_->GetDocument()->CreateElement("div");
        ASSERT_TRUE(deepest->AppendChild(child));
        deepest = child;
    }
    deepest->SetHtml(L"<b><i>x</i></b> & y");
    EXPECT_EQ(deepest->GetHtml(), L"<b><i>x</i></b> &amp; y");
    // One level more than fits: b, i and u need three where two are left, so the earlier content
    // stays.
    deepest->SetHtml(L"<b><i><u>x</u></i></b> & y");
    EXPECT_EQ(deepest->GetHtml(), L"<b><i>x</i></b> &amp; y");
    EXPECT_EQ(driver_->TakeProblems(),
              (std::vector<std::string>{"SetHtml refused the markup: the markup nests deeper than 2 levels"}));
    // The dump has to reach the bottom of a tree this deep.
    EXPECT_NE(driver_->Dump(frame_->GetDocument()).find("<b><i>x</i></b>"), std::string::npos);
}

TEST_F(ElementTest, TheDateTimeFacetReadsAndWritesItsMoment) {
    const intrusive_ptr<IDateTimeElement> time = Find(L"#scan-time")->AsDateTime();
    EXPECT_EQ(time->GetValue(), boost::posix_time::time_from_string("2024-03-01 14:30:00"));
    time->SetValue(boost::posix_time::time_from_string("2025-12-31 23:59:58"));
    EXPECT_EQ(time->GetValue(), boost::posix_time::time_from_string("2025-12-31 23:59:58"));
    // The attribute holds the moment in ISO form, with a T between date and time.
    EXPECT_EQ(Find(L"#scan-time")->GetAttribute("value"), L"2025-12-31T23:59:58");
    time->SetValue(boost::posix_time::not_a_date_time);
    EXPECT_TRUE(time->GetValue().is_not_a_date_time());
    // An element whose value is no moment still has the facet, which then reads as
    // not_a_date_time.
    EXPECT_TRUE(Find(L"#name")->AsDateTime()->GetValue().is_not_a_date_time());
}

TEST_F(ElementTest, TheTableFacetGivesRowsFromTheHeaderOn) {
    // The facet is asked of the element that holds the table and finds the table inside it.
    const intrusive_ptr<ITableElement> table = Find(L"#table-holder")->AsTable();
    ASSERT_TRUE(table);
    // The header counts as a row: the four rows have the indexes 0 to 3, data starts at 1, and
    // index 4 gives a null element.
    EXPECT_EQ(table->RowCount(), 4u);
    EXPECT_EQ(Describe(table->Row(0)), "#header-row");
    EXPECT_EQ(Describe(table->Row(1)), "tr@1");
    EXPECT_EQ(Describe(table->Row(4)), "(none)");
    EXPECT_EQ(Describe(table->Row(2)->Child(1)), "td");
    // Without a table to work on, the facet itself is null, so callers have to test it before use.
    EXPECT_FALSE(Find(L"#header")->AsTable());
}

}  // namespace
}  // namespace MarkupFrameTest
