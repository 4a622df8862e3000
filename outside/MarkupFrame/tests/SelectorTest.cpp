// Selector matching and the document's shape, over the fixture page Elements.htm.

#include "MarkupFrameTestSupport.h"

namespace MarkupFrameTest {
namespace {

// Each test gets a freshly loaded page, so a test may change the document without touching
// another's. The selectors run through the public interfaces alone: the frame, its document and
// the elements found in it.
class SelectorTest : public PageTest {
  protected:
    void SetUp() override {
        // The base set-up runs first, because LoadFrame comes from the base fixture.
        PageTest::SetUp();
        frame_ = LoadFrame(L"Elements.htm", view_);
        document_ = frame_->GetDocument();
    }

    // Declared before the frame, so it is destroyed after it: members go in reverse order, and the
    // frame was loaded with this view.
    RecordingView view_;
    intrusive_ptr<IFrame> frame_;
    intrusive_ptr<IDocument> document_;
};

TEST_F(SelectorTest, EverySupportedFormFindsItsElementsInDocumentOrder) {
    // The expected names are those Describe gives: "#id" for an element with an id, "tr@2" for a
    // row known by its element-id, and otherwise the bare tag name, as with the three buttons.
    // Order counts. "#content p, #header button" yields #close first, because the result follows
    // the document and not the order of the alternatives; "#first,#first, p" names #first once
    // though three alternatives fit it.
    const struct {
        const char* selector;
        std::vector<std::string> expected;
    } cases[] = {
        {"#close", {"#close"}},
        {"p", {"#first", "#second"}},
        {"P", {"#first", "#second"}},
        {".text", {"#first", "#second"}},
        {"p.note", {"#second"}},
        {".text.note", {"#second"}},
        {"[hidden]", {"#second"}},
        {"[type=checkbox]", {"#agree", "button", "button", "button"}},
        {"button[type='checkbox']", {"button", "button", "button"}},
        {"#records > tr", {"#header-row", "tr@1", "tr@2", "tr@3"}},
        {"#table-holder table > tr", {"#header-row", "tr@1", "tr@2", "tr@3"}},
        {"#table-holder > tr", {}},
        {"tr[element-id=2]", {"tr@2"}},
        {"tr[element-id=\"3\"]", {"tr@3"}},
        {"#content p, #header button", {"#close", "#first", "#second"}},
        {"#first,#first, p", {"#first", "#second"}},
        {"select > caption", {"#period-caption"}},
        {"body > div > p > b", {"#bold"}},
        {"div b", {"#bold"}},
        {"html b", {"#bold"}},
        {"div[state-valid]", {"#content"}},
        {"[state-valid='0']", {"#content"}},
        {"a[href^=https]", {"#help"}},
        {"[id$=row]", {"#header-row"}},
        {"[class~=top]", {"#header"}},
        {"li.item", {"#menu-fix", "#menu-ignore"}},
        {"ul > *", {"#menu-fix", "#menu-ignore"}},
        {"#nothing", {}},
        {"", {}},
        {"  ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        EXPECT_EQ(DescribeAll(document_->QuerySelectorAll(W(c.selector))), c.expected);
        // The single query must agree with the list: its first entry, or "(none)" where the list
        // is empty.
        EXPECT_EQ(Describe(document_->QuerySelector(W(c.selector))), c.expected.empty() ? "(none)" : c.expected[0]);
    }
}

TEST_F(SelectorTest, MatchesTestsOneElementAgainstTheWholeDocument) {
    // The row and a button inside it are tested with the same selectors, so "#records > tr" has to
    // tell an element from its descendant.
    const intrusive_ptr<IElement> row = Find(frame_, L"tr[element-id=\"2\"]");
    const intrusive_ptr<IElement> box = Find(frame_, L"tr[element-id=\"2\"] button");
    const struct {
        intrusive_ptr<IElement> element;
        const char* selector;
        bool matches;
    } cases[] = {
        {row, "#records > tr", true},
        {row, "#table-holder table > tr", true},
        {row, "table tr", true},
        {row, "#table-holder > tr", false},
        {box, "button[type='checkbox']", true},
        {box, "#records > tr", false},
        {box, "#records button, #close", true},
        {box, "#close", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        EXPECT_EQ(c.element->Matches(W(c.selector)), c.matches);
    }
}

TEST_F(SelectorTest, AnElementsQueryFindsOnlyItsDescendants) {
    const intrusive_ptr<IElement> header = Find(frame_, L"#header");
    // The header has no div below it, as the next query shows, yet "div *" finds its children. The
    // left part of a selector may therefore be met by the header itself or an element above it,
    // while the results come from below it.
    EXPECT_EQ(DescribeAll(header->QuerySelectorAll(L"div *")), (std::vector<std::string>{"#title", "#close", "#help"}));
    EXPECT_EQ(Describe(header->QuerySelector(L"div")), "(none)");
    EXPECT_EQ(Describe(Find(frame_, L"#records")->QuerySelector(L"tr[element-id]")), "tr@1");
}

TEST_F(SelectorTest, TextThatIsNoSelectorMatchesNothingAndIsReported) {
    for (const char* selector : {"#", "p >", "> p", "[x=", "[x=']", "a,,b", "p:hover", "p::before", "[=x]", "p ~ b"}) {
        SCOPED_TRACE(selector);
        EXPECT_EQ(Describe(document_->QuerySelector(W(selector))), "(none)");
        EXPECT_EQ(document_->QuerySelectorAll(W(selector))->Count(), 0u);
        EXPECT_FALSE(Find(frame_, L"#close")->Matches(W(selector)));
        // Taking the problems empties the list, so each round counts its own three: one each from
        // QuerySelector, QuerySelectorAll and Matches. The "#close" lookup is a valid selector and
        // adds none.
        const std::vector<std::string> problems = driver_->TakeProblems();
        ASSERT_EQ(problems.size(), 3u);
        EXPECT_NE(problems[0].find(selector), std::string::npos) << problems[0];
    }
}

TEST_F(SelectorTest, TheDocumentKeepsTheStructureAsWritten) {
    // No body for the rows: they stay the table's own children, the header first.
    const intrusive_ptr<IElement> table = Find(frame_, L"#records");
    // Fatal on failure, because the lines below index children up to 3.
    ASSERT_EQ(table->ChildCount(), 4u);
    EXPECT_EQ(Describe(table->Child(0)), "#header-row");
    EXPECT_EQ(Describe(table->Child(3)), "tr@3");
    EXPECT_EQ(Describe(table->Child(1)->Parent()), "#records");
    // A caption inside a drop-down list stays where it was written.
    EXPECT_EQ(Describe(Find(frame_, L"#period-caption")->Parent()), "#period");
    EXPECT_EQ(Describe(Find(frame_, L"#period")->Child(0)), "#period-caption");
    EXPECT_EQ(document_->Root()->GetTagName(), "html");
    EXPECT_EQ(Describe(document_->Root()->Parent()), "(none)");
}

}  // namespace
}  // namespace MarkupFrameTest
