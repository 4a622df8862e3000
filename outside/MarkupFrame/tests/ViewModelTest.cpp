// The page model's side of the browser view: the composed window, the user's actions by handle, the change
// counter and the loop's notices to the view.

#include "ElementImpl.h"
#include "FactoryImpl.h"
#include "Markup.h"
#include "MarkupFrameTestSupport.h"
#include "Selector.h"
#include "TestDriverImpl.h"
#include "ViewModel.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <algorithm>
#include <set>
#include <thread>

namespace MarkupFrameTest {
namespace {

using MarkupFrame::Detail::FactoryImpl;
using MarkupFrame::Detail::FactoryState;
using MarkupFrame::Detail::IViewObserver;
using MarkupFrame::Detail::Node;
using MarkupFrame::Detail::ViewAction;
using MarkupFrame::Detail::WindowSnapshot;
namespace Detail = MarkupFrame::Detail;

// A feature page that shows another page in its own holder, as the desktop's coordinators do.
const char* const coordinatorPage = R"(<html xmlns="http://www.w3.org/1999/xhtml">
<head><title>Coordinator</title></head>
<body><div id="coordinator-holder"/></body>
</html>)";

// A snapshot read back as a browser would read it (the HTML rules), for queries.
struct ReadSnapshot {
    WindowSnapshot snapshot;
    // The parsed markup hangs under a made-up "snapshot" element, so a query has one root even
    // where the markup has several top elements.
    std::shared_ptr<Node> tree;

    // A selector that does not parse throws, so a typing error in a test cannot pass for "no such
    // element". A valid selector that matches nothing gives null, which the tests use to check
    // absence.
    std::shared_ptr<Node> Find(const std::string& selector) const {
        const std::optional<Detail::SelectorList> selectors = Detail::SelectorList::Parse(selector);
        if (!selectors) throw std::invalid_argument("bad selector " + selector);
        return Detail::QueryFirst(tree, false, *selectors);
    }
    // Throws where no element matches, so that a missing element is not mistaken for one with an
    // empty attribute.
    std::string Attribute(const std::string& selector, const std::string& attribute) const {
        const std::shared_ptr<Node> found = Find(selector);
        if (!found) throw std::invalid_argument("nothing matches " + selector);
        return found->Attribute(attribute);
    }
    // The handle is read from the markup, the way a browser would name the element in an action.
    // Text that does not begin with a number makes stoull throw, which fails the test.
    std::uint64_t Handle(const std::string& selector) const { return std::stoull(Attribute(selector, "data-handle")); }
};

// Plays both sides of the browser view without a browser. Compose reads what the view would draw,
// Act sends back what the user would do there, and view_ records what the page then hears. It
// builds FactoryImpl directly, since the tests need the shared FactoryState that ComposeMainWindow
// and RunViewAction work on.
class ViewModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        factory_ = DllHelper::Create<FactoryImpl>();
        // The driver works on the same state as the factory, so what it does and what the view
        // does meet in one model.
        driver_ = DllHelper::Create<Detail::TestDriverImpl>(factory_->State());
        storage_ = MemoryStorage::WithFixturePages();
        storage_->Put(L"Coordinator.htm", coordinatorPage);
        factory_->GetResources()->SetStorage(storage_);
    }

    void TearDown() override {
        // A problem left untaken fails the test, so a test that provokes one must call
        // TakeProblems itself before it ends.
        EXPECT_EQ(driver_->TakeProblems(), std::vector<std::string>());
        factory_->GetResources()->SetStorage(nullptr);
    }

    FactoryState& State() { return *factory_->State(); }

    // The desktop's shape: the main window (Container.htm) shows Coordinator.htm in "#features-holder", which
    // shows Elements.htm (and holds Child.htm unshown); the light box is open with Child.htm in it.
    void OpenWindow() {
        // The first window a factory makes is its main window, the one the view draws when it is
        // shown.
        window_ = factory_->CreateWindow();
        window_->LoadPage(L"Container.htm");
        coordinator_ = LoadFrame(L"Coordinator.htm");
        elements_ = LoadFrame(L"Elements.htm");
        // Of all the frames, this one alone reports to view_, so the events a test takes come from
        // Elements.htm and not from the pages around it.
        elements_->SetEventSink(&view_);
        unshown_ = LoadFrame(L"Child.htm");
        // Child.htm is loaded twice, once to be held unshown and once for the light box. A test
        // can therefore tell by position whether a frame that is not shown got into the snapshot.
        lightBox_ = LoadFrame(L"Child.htm");
        window_->FindElement(L"#features-holder")->ShowFrame(coordinator_);
        coordinator_->FindElement(L"#coordinator-holder")->ShowFrame(elements_);
        coordinator_->FindElement(L"#coordinator-holder")->AddFrame(unshown_);
        window_->FindElement(L"#content-holder")->ShowFrame(lightBox_);
        window_->FindElement(L"#light-box")->Show();
        window_->Show();
        // Work queued by the loading and showing is run here and its events are dropped, so each
        // test starts with an idle loop and an empty record.
        driver_->RunUntilIdle();
        view_.Take();
    }

    intrusive_ptr<IFrame> LoadFrame(const std::wstring& page) {
        intrusive_ptr<IFrame> frame = factory_->CreateFrame();
        frame->LoadPage(page);
        return frame;
    }

    ReadSnapshot Compose() {
        ReadSnapshot read;
        // Every call composes afresh from the current model. A ReadSnapshot is a copy of one
        // moment and does not follow later changes.
        read.snapshot = Detail::ComposeMainWindow(State());
        std::string error;
        std::optional<std::vector<std::shared_ptr<Node>>> nodes =
            Detail::ParseFragment(read.snapshot.html, Detail::MaximumDepth, error);
        // Markup that cannot be parsed throws, with the parser's message, rather than giving an
        // empty tree on which every check for absence would pass.
        if (!nodes) throw std::runtime_error("The snapshot is no markup: " + error);
        read.tree = Detail::MakeElement("snapshot");
        Detail::ReplaceChildren(read.tree, std::move(*nodes));
        return read;
    }

    // Looks the element up anew in Elements.htm alone; elements of the main page or the light box
    // are not found this way. A fresh lookup matters after SetHtml, which replaces the elements
    // below the one it is called on.
    intrusive_ptr<IElement> Element(const std::wstring& selector) {
        return driver_->Find(elements_->GetDocument(), selector);
    }

    // Composes the window and runs the action on the element the selector finds in it.
    bool Act(ViewAction::Kind kind, const std::string& selector, const std::string& value = std::string()) {
        // The selector is resolved in the composed window, so unlike Element it reaches every page
        // shown there. One that matches nothing throws in Handle, so a false result means that the
        // action itself was dropped and not that the test named no element.
        ViewAction action;
        action.kind = kind;
        action.handle = Compose().Handle(selector);
        action.value = value;
        return Detail::RunViewAction(State(), action);
    }

    intrusive_ptr<FactoryImpl> factory_;
    intrusive_ptr<ITestDriver> driver_;
    intrusive_ptr<MemoryStorage> storage_;
    // Declared before the window and the frames, so it is destroyed after them; elements_ holds it
    // as its event sink.
    RecordingView view_;
    intrusive_ptr<IWindow> window_;
    intrusive_ptr<IFrame> coordinator_;
    intrusive_ptr<IFrame> elements_;
    intrusive_ptr<IFrame> unshown_;
    intrusive_ptr<IFrame> lightBox_;
};

TEST_F(ViewModelTest, TheSnapshotIsTheMainWindowWithTheFramesItShowsAndTheModelsState) {
    OpenWindow();
    // Each change below goes through the model or the driver, never through the markup, so what
    // the snapshot shows afterwards is live state and not the page as written.
    Element(L"#second")->Show();
    Element(L"#first")->Hide();
    Element(L"#close")->SetDisabled(true);
    Element(L"#agree")->SetChecked(true);
    ASSERT_TRUE(driver_->Select(Element(L"#period"), 7));
    // The angle brackets have to survive escaping in the snapshot and come back from the parser as
    // the same text.
    ASSERT_TRUE(driver_->Type(Element(L"#name"), L"typed <here>"));
    ASSERT_TRUE(
        driver_->SetDateTime(Element(L"#scan-time"),
                             boost::posix_time::ptime(boost::gregorian::date(2024, 5, 1),
                                                      boost::posix_time::hours(10) + boost::posix_time::minutes(30))));
    Element(L"#progress")->SetProgress(42.5);
    // Choosing, typing and setting the date made events of their own, which are not this test's
    // subject.
    view_.Take();

    const ReadSnapshot read = Compose();
    EXPECT_TRUE(read.snapshot.shown);
    EXPECT_FALSE(read.snapshot.minimized);
    // Composing must not change the model: a second snapshot still carries the version the model
    // has now. Were composing to move it, a view that redraws on a new version would never come to
    // rest.
    EXPECT_EQ(Detail::ComposeMainWindow(State()).version, State().ModelVersion());
    // The main page's document elements are div elements a browser keeps inside its own page.
    EXPECT_EQ(read.Attribute("div[data-page=\"Container.htm\"]", "data-tag"), "html");
    EXPECT_TRUE(read.Find("[data-page=\"Container.htm\"] > div[data-tag=body] > #light-box"));
    // Nested frames sit inside the elements that show them; a frame held but not shown is left out.
    EXPECT_TRUE(
        read.Find("#features-holder > [data-page=\"Coordinator.htm\"] #coordinator-holder > "
                  "[data-page=\"Elements.htm\"] #records"));
    EXPECT_TRUE(read.Find("#light-box #content-holder > [data-page=\"Child.htm\"] #child-text"));
    EXPECT_FALSE(read.Find("#coordinator-holder [data-page=\"Child.htm\"]"));
    EXPECT_EQ(read.snapshot.html.find("<frame"), std::string::npos);
    // HTML, not XML: a browser reads "<div/>" as an open div, and a void element takes no end tag.
    EXPECT_EQ(read.snapshot.html.find("/>"), std::string::npos);
    EXPECT_EQ(read.snapshot.html.find("</input>"), std::string::npos);
    EXPECT_NE(read.snapshot.html.find("id=\"child-button\">Go</button>"), std::string::npos);
    // The head is written as a div like the other document elements, and a browser would draw its
    // text. The hidden attribute keeps it from showing.
    EXPECT_EQ(read.Attribute("div[data-tag=head]", "hidden"), "hidden");

    EXPECT_TRUE(read.Find("#first[hidden]"));
    EXPECT_FALSE(read.Find("#second[hidden]"));
    EXPECT_TRUE(read.Find("#close[disabled]"));
    EXPECT_TRUE(read.Find("#agree[checked]"));
    EXPECT_FALSE(read.Find("#mode-full[checked]"));
    EXPECT_EQ(read.Attribute("#period", "value"), "7");
    // The choice is written twice, as the list's value and as the selected mark on the option. The
    // mark must be on the chosen option and on no stale one, hence the check of option 1.
    EXPECT_TRUE(read.Find("#period option[value=\"7\"][selected]"));
    EXPECT_FALSE(read.Find("#period option[value=\"1\"][selected]"));
    // A browser drops a caption element inside a list: the list carries the caption's text for the view to draw.
    EXPECT_EQ(read.Attribute("#period", "data-caption"), "Weekly");
    EXPECT_FALSE(read.Find("#period-caption"));
    EXPECT_EQ(read.snapshot.html.find(">Weekly</caption>"), std::string::npos);
    EXPECT_FALSE(read.Find("#by-position[data-caption]")) << "a list without a caption";
    // Options without a value are chosen by position: that is the value a Select action names.
    EXPECT_EQ(read.Attribute("#by-position", "value"), "0");
    EXPECT_TRUE(read.Find("#by-position option[value=\"1\"]"));
    EXPECT_EQ(read.Attribute("#name", "value"), "typed <here>");
    EXPECT_EQ(read.Attribute("#scan-time", "data-datetime"), "2024-05-01T10:30:00");
    // The value keeps its fraction, 42.5 against a max of 100, rather than being rounded to a
    // whole number.
    EXPECT_EQ(read.Attribute("#progress", "data-progress"), "42.5");
    EXPECT_EQ(read.Attribute("#progress", "max"), "100");
    EXPECT_EQ(read.Attribute("#help", "href"), "https://example.invalid/help");

    // A list that chose no entry says so.
    Element(L"#period")->AsSelect()->SetSelectedValue(-1);
    EXPECT_EQ(Compose().Attribute("#period", "value"), "-1");
}

TEST_F(ViewModelTest, EveryElementCarriesAHandleOfItsOwnThatStaysAcrossSnapshots) {
    OpenWindow();
    const ReadSnapshot first = Compose();
    // A set drops duplicates: if two elements shared a handle, it would end up smaller than the
    // count of elements visited.
    std::set<std::string> handles;
    std::size_t elements = 0;
    // The walk must leave out the root, since the element Compose wraps around the markup has no
    // data-handle and would fail the check. The callback returns true to keep the walk going.
    Detail::VisitElements(first.tree, false, [&](const std::shared_ptr<Node>& element) {
        ++elements;
        EXPECT_TRUE(element->HasAttribute("data-handle")) << element->name;
        handles.insert(element->Attribute("data-handle"));
        return true;
    });
    // Guards against passing on next to nothing: an empty snapshot would have 0 handles for 0
    // elements and satisfy the comparison below.
    EXPECT_GT(elements, 50u);
    EXPECT_EQ(handles.size(), elements);

    // New text replaces what is inside the paragraph and not the paragraph, so its handle stays. A
    // browser that still shows the older snapshot can go on naming it.
    Element(L"#first")->SetText(L"changed");
    const ReadSnapshot second = Compose();
    EXPECT_EQ(second.Handle("#first"), first.Handle("#first"));
    EXPECT_EQ(second.Handle("#records"), first.Handle("#records"));

    // New elements get handles no element had before.
    Element(L"#content")->SetHtml(L"<p id=\"fresh\">new</p>");
    const ReadSnapshot third = Compose();
    // The handles of the elements just replaced are in the set too. Reusing one would let a late
    // action, meant for an element that is gone, land on the new paragraph.
    EXPECT_EQ(handles.count(third.Attribute("#fresh", "data-handle")), 0u);
}

TEST_F(ViewModelTest, NothingThatRunsInABrowserReachesTheSnapshot) {
    OpenWindow();
    // Markup as the service's and web services' texts bring it: well-formed (taken as written) and not (read by
    // the HTML rules).
    const std::vector<std::wstring> cases{
        L"<script>alert('script')</script><p id=\"kept\" onclick=\"alert('click')\" title=\"ok\">text</p>",
        L"<a id=\"kept\" href=\" \x01JaVa&#x09;ScRipt:alert('link')\">x</a>",
        L"<a id=\"kept\" href=\"vbscript:alert('vb')\">x</a><img src=\"javascript:alert('img')\"/>",
        L"<form action=\"javascript:alert('form')\"><button id=\"kept\" formaction=\"JAVASCRIPT:alert('button')\" "
        L"onmouseover=\"alert('over')\">b</button></form>",
        L"<svg><a xlink:href=\"javascript:alert('svg')\"><text id=\"kept\">t</text></a></svg>",
        L"<iframe src=\"https://example.invalid\">alert('frame')</iframe><object data=\"x\">alert('object')</object>"
        L"<embed src=\"y\"/><p id=\"kept\">p</p>",
        L"<p id=\"kept\">bare & <br> <SCRIPT>alert('html')</SCRIPT><div OnClick=alert('html-attribute')>d</div>",
        L"<meta http-equiv=\"refresh\" content=\"0;url=https://example.invalid/alert('meta')\"/><p id=\"kept\"/>",
        L"<p id=\"kept\" data-handle=\"1\" data-page=\"alert('own')\">p</p>",
    };
    for (const std::wstring& markup : cases) {
        SCOPED_TRACE(N(markup));
        Element(L"#content")->SetHtml(markup);
        // Markup that is not well-formed is still accepted without a report; this also keeps
        // TearDown from failing on it.
        ASSERT_EQ(driver_->TakeProblems(), std::vector<std::string>());
        const ReadSnapshot read = Compose();
        // The cases mix upper and lower case, as in "JaVa" and "SCRIPT". Lowering the whole
        // snapshot lets one plain search find every spelling.
        const std::string html = Detail::Lower(read.snapshot.html);
        // Dropping the whole content would satisfy the checks below, so the harmless element has
        // to be there still.
        EXPECT_TRUE(read.Find("#content #kept"));
        EXPECT_EQ(html.find("alert("), std::string::npos);
        EXPECT_EQ(html.find("<script"), std::string::npos);
        Detail::VisitElements(read.tree, false, [](const std::shared_ptr<Node>& element) {
            // Looks at the start of each attribute's name: compare gives 0 for "onclick" or
            // "onmouseover", whatever the value. The names are read from the parsed tree, so text
            // that merely contains "on" is not caught.
            for (const auto& attribute : element->attributes) EXPECT_NE(attribute.first.compare(0, 2, "on"), 0);
            return true;
        });
        EXPECT_EQ(html.find("javascript"), std::string::npos);
        // The last case writes a data-handle of its own. The snapshot must carry the node's handle
        // instead, or a page's markup could make an action on one element reach another.
        EXPECT_EQ(read.Find("#kept")->Attribute("data-handle"),
                  std::to_string(Detail::NodeOf(Element(L"#kept").get())->handle));
    }
    // What is no script stays; the skin's own files are addressed where the view serves them.
    Element(L"#content")
        ->SetHtml(
            L"<a id=\"kept\" href=\"https://example.invalid/?q=javascript:\" title=\"on\">x</a>"
            L"<link id=\"sheet\" rel=\"stylesheet\" href=\"Desktop.css\"/>");
    const ReadSnapshot read = Compose();
    // The word stands in the query of an https address and not at its start, so it is no scheme
    // and the address stays whole.
    EXPECT_EQ(read.Attribute("#kept", "href"), "https://example.invalid/?q=javascript:");
    EXPECT_EQ(read.Attribute("#kept", "title"), "on");
    // A relative name of a skin file gets the "skin/" prefix, while the absolute address above is
    // left alone.
    EXPECT_EQ(read.Attribute("#sheet", "href"), "skin/Desktop.css");
}

TEST_F(ViewModelTest, ARowToggledFromTheViewIsCheckedWhenItsClickIsReportedAndACheckBoxIsReportedFirst) {
    OpenWindow();
    // "checked" in the record is the state the page sees while it handles the click: a row, or a
    // button inside one, has already been toggled by then.
    EXPECT_TRUE(Act(ViewAction::Kind::Click, "#records tr[element-id=\"2\"]"));
    EXPECT_EQ(view_.Take(), std::vector<std::string>{"ButtonClick tr@2 checked"});
    EXPECT_TRUE(Act(ViewAction::Kind::Click, "#records tr[element-id=\"3\"] button"));
    EXPECT_EQ(view_.Take(), std::vector<std::string>{"ButtonClick button checked"});

    EXPECT_TRUE(Act(ViewAction::Kind::Click, "#agree"));
    // Here the order is the reverse. The event shows no "checked", yet the snapshot taken
    // afterwards does, so the page's handler still sees the state from before the click.
    EXPECT_EQ(view_.Take(), std::vector<std::string>{"ButtonClick #agree"});
    EXPECT_TRUE(Compose().Find("#agree[checked]"));
    EXPECT_TRUE(Act(ViewAction::Kind::Click, "#mode-full"));
    EXPECT_EQ(view_.Take(), std::vector<std::string>{"ButtonClick #mode-full"});
    EXPECT_TRUE(Compose().Find("#mode-full[checked]"));
    // Choosing one of the two modes must leave the other unchecked, as a group of radio buttons
    // works.
    EXPECT_FALSE(Compose().Find("#mode-quick[checked]"));
}

TEST_F(ViewModelTest, APressClicksTheControlItIsPartOf) {
    OpenWindow();
    Element(L"#content")
        ->SetHtml(
            L"<button id=\"outer\"><span id=\"inner\"><b>deep</b></span></button>"
            L"<a id=\"link\"><span>text</span></a>"
            L"<div id=\"box\"><p><span id=\"own\">own</span><i>plain</i></p></div>"
            L"<ul><li id=\"item\"><span>item</span></li></ul>"
            L"<label><input id=\"option\" type=\"checkbox\"/><span>option</span></label>");
    // The press climbs from the pressed element to the one that counts as clicked. "#inner" has an
    // id but lies in a button, so the button wins. "#own" lies in no control and is reported
    // itself. The i in "#box" has no id and neither has the p around it, so the click goes up to
    // the div.
    const struct {
        const char* pressed;
        const char* clicked;
    } cases[] = {
        {"#inner", "ButtonClick #outer"},
        {"#inner b", "ButtonClick #outer"},
        {"#link span", "ButtonClick #link"},
        {"#own", "ButtonClick #own"},
        {"#box i", "ButtonClick #box"},
        {"#item span", "ButtonClick #item"},
        {"#option", "ButtonClick #option"},
        {"label span", "ButtonClick label"},
        {"#records tr[element-id=\"1\"] > td", "ButtonClick tr@1 checked"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.pressed);
        EXPECT_TRUE(Act(ViewAction::Kind::Click, entry.pressed));
        // Comparing the whole record shows that one press makes exactly one event and is not
        // reported again by the elements further up.
        EXPECT_EQ(view_.Take(), std::vector<std::string>{entry.clicked});
    }
    // A press on something hidden inside a control that is shown is no click.
    Element(L"#inner")->Hide();
    EXPECT_FALSE(Act(ViewAction::Kind::Click, "#inner b"));
    EXPECT_EQ(view_.Take(), std::vector<std::string>());
}

TEST_F(ViewModelTest, TheViewsChoicesTypingDatesAndMenuItemsReachThePage) {
    OpenWindow();
    // This list's options have values, so "30" names one directly. The options of "#by-position"
    // have none, so the "1" in the next line means the second, counted from 0.
    EXPECT_TRUE(Act(ViewAction::Kind::Select, "#period", "30"));
    EXPECT_TRUE(Act(ViewAction::Kind::Select, "#by-position", "1"));
    EXPECT_TRUE(Act(ViewAction::Kind::Input, "#name", "Ünïcode text"));
    // A browser may leave out the seconds; they are then taken as zero, and the record shows
    // 03:04:00. The next line gives them, and they are kept.
    EXPECT_TRUE(Act(ViewAction::Kind::DateTime, "#scan-time", "2025-01-02T03:04"));
    EXPECT_TRUE(Act(ViewAction::Kind::DateTime, "#scan-time", "2025-01-02T03:04:05"));
    EXPECT_TRUE(Act(ViewAction::Kind::MenuItem, "#menu-fix"));
    EXPECT_EQ(view_.Take(), (std::vector<std::string>{
                                "SelectStateChanged #period 30", "SelectStateChanged #by-position 1",
                                "InputChanged #name Ünïcode text", "InputChanged #scan-time 2025-01-02T03:04:00",
                                "InputChanged #scan-time 2025-01-02T03:04:05", "MenuItemClick #menu-fix"}));
    EXPECT_EQ(Compose().Attribute("#period", "value"), "30");
    // Empty text clears the date. It is a valid action and makes an event with an empty value,
    // unlike text that cannot be read as a date, which is dropped.
    EXPECT_TRUE(Act(ViewAction::Kind::DateTime, "#scan-time", ""));
    EXPECT_EQ(view_.Take(), std::vector<std::string>{"InputChanged #scan-time "});
}

// A table's window on its data is the model's: the snapshot says where it stands and how many rows it has, and the
// browser's scroll moves it as the driver's ScrollTable does, through the page's view, which may lower it.
TEST_F(ViewModelTest, TheBrowsersScrollMovesATablesWindowThroughItsView) {
    OpenWindow();
    // Plays the page's part: it says there are 20 rows and lowers any offset above 17. The window
    // is three rows high, so 17 is the last offset that still fills it (17 + 3 = 20).
    view_.onTable = [](IElement&, TableRequest& request) {
        request.total = 20;
        request.offset = std::min<std::uint64_t>(request.offset, 17);
    };
    // The first request brings in the total, so the snapshot can show it before anything is
    // scrolled.
    driver_->RequestRows(Element(L"#records"));
    view_.Take();
    ReadSnapshot shown = Compose();
    EXPECT_EQ(shown.Attribute("#records", "data-offset"), "0");
    EXPECT_EQ(shown.Attribute("#records", "data-total"), "20");
    EXPECT_EQ(shown.Attribute("#records", "data-rows"), "3");

    EXPECT_TRUE(Act(ViewAction::Kind::Scroll, "#records", "12"));
    // The rows keep their numbers within the window, 1 to 3; the offset alone says where in the
    // data they stand.
    EXPECT_EQ(view_.Take(), std::vector<std::string>{"TableDataRequest #records rows 1-3 offset 12"});
    EXPECT_EQ(Compose().Attribute("#records", "data-offset"), "12");
    // Past the end: the view lowers it, and the table keeps what it left.
    EXPECT_TRUE(Act(ViewAction::Kind::Scroll, "#records", "99"));
    // The view turned 99 into min(99, 17) = 17. The snapshot must show that, or the browser's
    // scroll bar would stand where the table is not.
    EXPECT_EQ(Compose().Attribute("#records", "data-offset"), "17");
    // An element holding the table scrolls it.
    EXPECT_TRUE(Act(ViewAction::Kind::Scroll, "#table-holder", "0"));
    EXPECT_EQ(Compose().Attribute("#records", "data-offset"), "0");
    view_.Take();

    // Plain decimal digits that fit 64 bits are the one accepted form; a sign, a space, an
    // exponent or a hex prefix is refused. The last two values are too large. The longer one is
    // ten times 2 to the 64th, so arithmetic that wraps round would read it as 0, a valid offset.
    for (const char* value :
         {"", "-1", "+3", "1e3", " 4", "4 ", "0x10", "99999999999999999999", "184467440737095516160"}) {
        SCOPED_TRACE(value);
        EXPECT_FALSE(Act(ViewAction::Kind::Scroll, "#records", value));
    }
    EXPECT_FALSE(Act(ViewAction::Kind::Scroll, "#name", "3")) << "no table";
    // The refused scrolls must not even have asked the view for rows.
    EXPECT_EQ(view_.Take(), std::vector<std::string>());
    // A table the user cannot see does not scroll from the browser.
    const std::uint64_t handle = Compose().Handle("#records");
    // The element around the table is hidden and not the table, so the check has to look at its
    // ancestors too.
    Element(L"#table-holder")->Hide();
    ViewAction hidden;
    hidden.kind = ViewAction::Kind::Scroll;
    hidden.handle = handle;
    hidden.value = "5";
    EXPECT_FALSE(Detail::RunViewAction(State(), hidden));
    EXPECT_EQ(view_.Take(), std::vector<std::string>());
}

TEST_F(ViewModelTest, ActionsOnWhatTheUserCannotReachOrCannotReadAreDropped) {
    OpenWindow();
    Element(L"#close")->SetDisabled(true);
    // Every case names an element that the snapshot does contain, hidden and disabled ones
    // included. The refusal therefore comes from RunViewAction and not from a failed lookup in
    // Act.
    const struct {
        const char* what;
        ViewAction::Kind kind;
        const char* selector;
        const char* value;
    } cases[] = {
        {"hidden", ViewAction::Kind::Click, "#second", ""},
        {"hidden", ViewAction::Kind::Input, "#second", "x"},
        {"disabled", ViewAction::Kind::Click, "#close", ""},
        {"inside a disabled element", ViewAction::Kind::Click, "#inside-disabled", ""},
        {"inside a disabled element", ViewAction::Kind::MenuItem, "#inside-disabled", ""},
        {"no such option", ViewAction::Kind::Select, "#period", "2"},
        {"no number", ViewAction::Kind::Select, "#period", "7 "},
        {"no number", ViewAction::Kind::Select, "#period", "99999999999"},
        {"no list", ViewAction::Kind::Select, "#name", "1"},
        {"no date", ViewAction::Kind::DateTime, "#scan-time", "tomorrow"},
        {"no date", ViewAction::Kind::DateTime, "#scan-time", "2025-13-45T10:00"},
    };
    // The dump is compared after all the cases: a dropped action must leave the page as it was and
    // not merely send no event.
    const std::string before = driver_->Dump(elements_->GetDocument());
    for (const auto& entry : cases) {
        SCOPED_TRACE(std::string(entry.what) + " " + entry.selector + " \"" + entry.value + "\"");
        EXPECT_FALSE(Act(entry.kind, entry.selector, entry.value));
    }
    EXPECT_EQ(view_.Take(), std::vector<std::string>());
    EXPECT_EQ(driver_->Dump(elements_->GetDocument()), before);

    // A handle no snapshot gave, and one whose element is gone.
    ViewAction action;
    // Far above any handle given out so far, so it names no element.
    action.handle = Compose().Handle("#records") + 1000000;
    EXPECT_FALSE(Detail::RunViewAction(State(), action));
    Element(L"#content")->SetHtml(L"<button id=\"fleeting\">b</button>");
    // The handle is valid when it is taken; emptying the content then takes the element away
    // before the action arrives.
    action.handle = Compose().Handle("#fleeting");
    Element(L"#content")->SetHtml(L"");
    EXPECT_FALSE(Detail::RunViewAction(State(), action));
    // Gone from the page though still held: no user reaches it.
    const intrusive_ptr<IElement> kept = Element(L"#title");
    action.handle = Compose().Handle("#title");
    kept->Remove();
    EXPECT_FALSE(Detail::RunViewAction(State(), action));
    // A window that is minimized shows nothing, but its state.
    action.handle = Compose().Handle("#close");
    // The button is enabled again first, so that the minimized window is the one reason left for
    // refusing the click.
    Element(L"#close")->SetDisabled(false);
    window_->Minimize();
    EXPECT_FALSE(Detail::RunViewAction(State(), action));
    const WindowSnapshot minimized = Detail::ComposeMainWindow(State());
    EXPECT_FALSE(minimized.shown);
    EXPECT_TRUE(minimized.minimized);
    // No markup is composed for a window that shows nothing, though the snapshot still says why
    // through its minimized flag.
    EXPECT_EQ(minimized.html, "");
    EXPECT_EQ(view_.Take(), std::vector<std::string>());
}

TEST_F(ViewModelTest, TheSnapshotCarriesTheWindowsStateForTheHeader) {
    // With no window made yet, composing must still work and answer "not shown".
    EXPECT_FALSE(Detail::ComposeMainWindow(State()).shown);
    window_ = factory_->CreateWindow();
    window_->LoadPage(L"Elements.htm");
    driver_->RunUntilIdle();
    // Loading a page does not show the window; it takes the call of Show below.
    EXPECT_FALSE(Detail::ComposeMainWindow(State()).shown);
    // Any distinct address will do as the icon's module: the test compares the pointer's value and
    // never looks behind it.
    int marker = 0;
    window_->Show();
    window_->SetIcon(&marker, 104);
    // NoMove and NoSize make the four zeros count for nothing, so the call changes the window's
    // place in the stacking order and nothing else.
    window_->SetPosition(WindowPosition::TopMost, 0, 0, 0, 0, WindowPosition::NoMove | WindowPosition::NoSize);
    window_->BringToFront();
    const WindowSnapshot snapshot = Detail::ComposeMainWindow(State());
    EXPECT_TRUE(snapshot.shown);
    EXPECT_EQ(snapshot.title, "Elements");
    EXPECT_EQ(snapshot.iconModule, reinterpret_cast<std::uintptr_t>(&marker));
    EXPECT_EQ(snapshot.iconId, 104u);
    EXPECT_TRUE(snapshot.topMost);
    EXPECT_GT(snapshot.frontOrder, 0u);
}

TEST_F(ViewModelTest, TheCloseButtonAsksTheMainWindowsSlotsOrClosesIt) {
    const intrusive_ptr<IWindow> main = factory_->CreateWindow();
    // The second window shows that the request goes to the first one made and leaves the others as
    // they are.
    const intrusive_ptr<IWindow> other = factory_->CreateWindow();
    int requests = 0;
    boost::signals2::connection connection = main->ConnectCloseRequest([&] { ++requests; });
    Detail::RequestMainWindowClose(State());
    // With a slot connected, the request is handed over and nothing else happens: the window stays
    // open until the program closes it.
    EXPECT_EQ(requests, 1);
    EXPECT_FALSE(driver_->GetWindowState(main).closed);
    connection.disconnect();
    Detail::RequestMainWindowClose(State());
    EXPECT_TRUE(driver_->GetWindowState(main).closed);
    EXPECT_FALSE(driver_->GetWindowState(other).closed);
    // Closing the main window is what ends the loop. The other window is still open and does not
    // keep it running.
    EXPECT_TRUE(factory_->GetGuiLoop()->Ended());
}

// A program whose main window is never shown (the tray's is its menu) is drawn by its front-most shown window.
TEST_F(ViewModelTest, WithoutItsMainWindowTheViewDrawsTheFrontMostShownWindowAndItsCloseHidesIt) {
    storage_->Put(L"Menu.htm",
                  R"(<html xmlns="http://www.w3.org/1999/xhtml"><head><title>Menu</title></head><body/></html>)");
    // Made first, so this is the main window, and it stays hidden until the end of the test.
    const intrusive_ptr<IWindow> main = factory_->CreateWindow();
    main->LoadPage(L"Menu.htm");
    const intrusive_ptr<IWindow> first = factory_->CreateWindow();
    first->LoadPage(L"Coordinator.htm");
    const intrusive_ptr<IWindow> second = factory_->CreateWindow();
    second->LoadPage(L"Elements.htm");
    driver_->RunUntilIdle();
    // Three windows exist, but none is shown, so there is nothing to draw.
    EXPECT_FALSE(Detail::ComposeMainWindow(State()).shown);
    first->Show();
    second->Show();
    // The latest made, unless another was brought to front.
    EXPECT_EQ(Detail::ComposeMainWindow(State()).title, "Elements");
    first->BringToFront();
    EXPECT_EQ(Detail::ComposeMainWindow(State()).title, "Coordinator");

    // Its close: a window with close-request slots lets them decide; one without is hidden, never closed.
    int requests = 0;
    boost::signals2::connection connection = first->ConnectCloseRequest([&] { ++requests; });
    Detail::RequestMainWindowClose(State());
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(driver_->GetWindowState(first).visible);
    connection.disconnect();
    Detail::RequestMainWindowClose(State());
    EXPECT_FALSE(driver_->GetWindowState(first).visible);
    // The hidden window can be shown again, which a closed one could not stand for. The view moves
    // on to the second window, the next one shown.
    EXPECT_FALSE(driver_->GetWindowState(first).closed);
    EXPECT_EQ(Detail::ComposeMainWindow(State()).title, "Elements");
    Detail::RequestMainWindowClose(State());
    EXPECT_FALSE(Detail::ComposeMainWindow(State()).shown);
    // Even with no window left on the screen the loop goes on, because the main window was hidden
    // all along and never closed.
    EXPECT_FALSE(factory_->GetGuiLoop()->Ended());

    // The main window shown is drawn before any other.
    second->Show();
    main->Show();
    EXPECT_EQ(Detail::ComposeMainWindow(State()).title, "Menu");
}

// Every change a view shows moves the version; what changes nothing does not.
TEST_F(ViewModelTest, EveryChangeOfWhatTheViewShowsMovesTheVersion) {
    OpenWindow();
    // Loaded and settled before the table starts, so that in the "frame shown" case it is the
    // showing that moves the version and not the loading.
    intrusive_ptr<IFrame> spare = LoadFrame(L"Child.htm");
    driver_->RunUntilIdle();
    int marker = 0;
    // The cases run in order on one window, and many build on the one before: "attribute set
    // again" changes nothing only because "attribute set" came first. The cases on "#first" must
    // stay ahead of "child removed", which takes it away, and closing the window must come last.
    const struct {
        const char* what;
        std::function<void()> change;
        bool moves;
    } cases[] = {
        {"attribute set", [&] { Element(L"#first")->SetAttribute("class", L"other"); }, true},
        {"attribute set again", [&] { Element(L"#first")->SetAttribute("class", L"other"); }, false},
        {"attribute removed", [&] { Element(L"#first")->RemoveAttribute("class"); }, true},
        {"absent attribute removed", [&] { Element(L"#first")->RemoveAttribute("class"); }, false},
        {"text", [&] { Element(L"#first")->SetText(L"new"); }, true},
        {"same text", [&] { Element(L"#first")->SetText(L"new"); }, false},
        {"markup", [&] { Element(L"#first")->SetHtml(L"<b>x</b>"); }, true},
        {"hidden", [&] { Element(L"#first")->Hide(); }, true},
        {"checked", [&] { Element(L"#agree")->SetChecked(true); }, true},
        {"value", [&] { Element(L"#name")->SetValue(L"v"); }, true},
        {"choice", [&] { Element(L"#period")->AsSelect()->SetSelectedValue(30); }, true},
        {"progress", [&] { Element(L"#progress")->SetProgress(3); }, true},
        {"date",
         [&] {
             Element(L"#scan-time")
                 ->AsDateTime()
                 ->SetValue(boost::posix_time::ptime(boost::gregorian::date(2020, 1, 1)));
         },
         true},
        {"child appended", [&] { Element(L"#content")->AppendChild(elements_->GetDocument()->CreateElement("p")); },
         true},
        {"child removed", [&] { Element(L"#first")->Remove(); }, true},
        {"frame shown", [&] { window_->FindElement(L"#content-holder")->ShowFrame(spare); }, true},
        {"frame address", [&] { spare->LoadUrl(L"https://example.invalid"); }, true},
        {"table scrolled", [&] { driver_->ScrollTable(Element(L"#records"), 40); }, true},
        {"minimized", [&] { window_->Minimize(); }, true},
        {"minimized again", [&] { window_->Minimize(); }, false},
        {"restored", [&] { window_->Restore(); }, true},
        {"moved", [&] { window_->SetPosition(0, 5, 5, 0, 0, WindowPosition::NoSize | WindowPosition::NoZOrder); },
         false},
        {"icon", [&] { window_->SetIcon(&marker, 7); }, true},
        {"brought to front", [&] { window_->BringToFront(); }, true},
        {"hidden window", [&] { window_->Hide(); }, true},
        {"closed window", [&] { window_->Close(); }, true},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        // Read anew for each case, since the version grows over the whole run. Moving it
        // needlessly would cost a redraw; failing to move it would leave the browser with an old
        // picture.
        const std::uint64_t before = State().ModelVersion();
        entry.change();
        if (entry.moves)
            EXPECT_GT(State().ModelVersion(), before);
        else
            EXPECT_EQ(State().ModelVersion(), before);
    }
    // TearDown fails on any problem left over, and this test is about the version alone.
    driver_->TakeProblems();
    view_.Take();
}

// What the view is told, and when.
class RecordingObserver : public IViewObserver {
  public:
    // The state is held by reference, so it must outlive every notice this observer gets.
    explicit RecordingObserver(FactoryState& state) : state_(state) {}

    void LoopStarted() override { Note("LoopStarted"); }
    void ModelMayHaveChanged() override {
        Note("ModelMayHaveChanged");
        // The version is stored before onChange runs. A callback that throws, as one test's does,
        // still leaves the call and its version recorded.
        versions.push_back(state_.ModelVersion());
        if (onChange) onChange();
    }
    void LoopEnded() override { Note("LoopEnded"); }

    // Takes the calls alone; versions and threads keep growing over the whole test, so their
    // indexes count from the observer's creation.
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

    std::vector<std::string> calls;
    std::vector<std::uint64_t> versions;
    std::vector<std::thread::id> threads;
    std::function<void()> onChange;

  private:
    void Note(const char* call) {
        calls.push_back(call);
        // The thread is noted for every kind of call, so a test can check which one the loop tells
        // its view on.
        threads.push_back(std::this_thread::get_id());
    }

    FactoryState& state_;
};

TEST_F(ViewModelTest, TheViewHearsOnceAfterEachLoopActionThatChangedTheModel) {
    OpenWindow();
    auto observer = std::make_shared<RecordingObserver>(State());
    State().SetViewObserver(observer);
    const std::uint64_t start = State().ModelVersion();
    const intrusive_ptr<IElement> first = Element(L"#first");
    // Setting an observer tells it nothing by itself, even though the model was built before it
    // came.
    EXPECT_EQ(observer->Take(), std::vector<std::string>());

    // A hundred changes in one action make one notice, given after the action, so a view redraws
    // once and never sees a half-done change.
    State().Post([&] {
        for (int i = 0; i < 100; ++i) first->SetAttribute("counter", W(std::to_string(i)));
    });
    State().Post([] {});
    State().Post([&] { first->GetText(); });
    // Driver work inside an action is that action's.
    State().Post([&] {
        driver_->Type(Element(L"#name"), L"in an action");
        first->SetAttribute("counter", L"last");
    });
    // Four actions ran and two changed something. The empty one and the one that merely reads a
    // text give no notice.
    EXPECT_EQ(driver_->RunUntilIdle(), 4u);
    EXPECT_EQ(observer->Take(), (std::vector<std::string>{"ModelMayHaveChanged", "ModelMayHaveChanged"}));
    ASSERT_EQ(observer->versions.size(), 2u);
    EXPECT_GT(observer->versions[0], start);
    EXPECT_GT(observer->versions[1], observer->versions[0]);
    // Drops the first action's version. What is left is the version after the last action, at
    // index 0, and the click below adds its own at index 1.
    observer->versions.erase(observer->versions.begin());

    // The driver's work outside a loop action is told as well.
    EXPECT_TRUE(driver_->Click(Element(L"#agree")));
    EXPECT_EQ(observer->Take(), std::vector<std::string>{"ModelMayHaveChanged"});
    EXPECT_GT(observer->versions[1], observer->versions[0]);
    // A question to the driver changes nothing, so it must not wake the view.
    EXPECT_TRUE(driver_->IsShown(Element(L"#agree")));
    EXPECT_EQ(observer->Take(), std::vector<std::string>());
    view_.Take();
}

TEST_F(ViewModelTest, RunTellsTheViewItStartedAndEndedOnTheLoopsThread) {
    OpenWindow();
    auto observer = std::make_shared<RecordingObserver>(State());
    State().SetViewObserver(observer);
    const intrusive_ptr<IGuiLoop> loop = factory_->GetGuiLoop();
    // The view fails once: the loop reports it and goes on.
    bool failed = false;
    // Throws at the first notice, which is the one the loop gives at its start. The second notice
    // in the list below shows that a failing view is not cut off.
    observer->onChange = [&] {
        if (failed) return;
        failed = true;
        throw std::runtime_error("view down");
    };
    State().Post([&] { Element(L"#first")->Hide(); });
    // Both actions are queued before the loop runs, so Quit comes after the change and the outcome
    // does not depend on timing. Quit itself changes nothing in the model and gives no notice.
    State().Post([&] { loop->Quit(); });
    std::thread runner([&] { loop->Run(); });
    // The observer has no lock. Joining the thread first makes it sound to read from here what was
    // recorded there.
    runner.join();
    // Once at the start (the model as the program built it), once for the change; none after the end.
    EXPECT_EQ(observer->Take(),
              (std::vector<std::string>{"LoopStarted", "ModelMayHaveChanged", "ModelMayHaveChanged", "LoopEnded"}));
    for (const std::thread::id& thread : observer->threads) EXPECT_NE(thread, std::this_thread::get_id());
    // The start and the end are told on the same thread, so a view may keep state bound to the
    // loop's thread.
    EXPECT_EQ(observer->threads.front(), observer->threads.back());
    const std::vector<std::string> problems = driver_->TakeProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("view down"), std::string::npos);
}

// A view among several that the factory is made with: what it is told goes into one log for all of them.
class LoggingObserver : public IViewObserver {
  public:
    // The log is shared by reference with the other observers. It then shows the order between the
    // views, which separate records could not, and it must outlive them all.
    LoggingObserver(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}

    void LoopStarted() override { log_.push_back(name_ + " started"); }
    void ModelMayHaveChanged() override {
        log_.push_back(name_ + " changed");
        // The call is logged before the throw, so the log shows that the view was told even though
        // it failed. The flag is cleared first, so it fails once.
        if (failNext) {
            failNext = false;
            throw std::runtime_error(name_ + " down");
        }
    }
    void LoopEnded() override { log_.push_back(name_ + " ended"); }

    bool failNext = false;

  private:
    const std::string name_;
    std::vector<std::string>& log_;
};

// Answers the folder dialog with one folder and cancels the file dialogs.
class FolderResponder : public IDialogResponder {
  public:
    explicit FolderResponder(boost::filesystem::path folder) : folder_(std::move(folder)) {}

    boost::filesystem::path ChooseFolder(bool) override { return folder_; }
    boost::filesystem::path ChooseFileToOpen(const std::vector<MarkupFrame::FileFilter>&, std::uint32_t) override {
        // An empty path is the answer for a cancelled dialog; the last check of this file expects
        // the same from a factory without views.
        return {};
    }
    boost::filesystem::path ChooseFileToSave(const std::vector<MarkupFrame::FileFilter>&, const std::wstring&,
                                             const std::wstring&, std::uint32_t) override {
        return {};
    }

  private:
    const boost::filesystem::path folder_;
};

// The model knows its views only as the observers and the responder its factory is made with (the library makes
// every factory with the browser view and the tray's publisher so).
TEST(FactoryViewsTest, TheViewsAFactoryIsMadeWithHearItsLoopInTurnAndAnswerItsDialogs) {
    // Declared before the factory, so it is destroyed after it; the observers write to it by
    // reference.
    std::vector<std::string> log;
    std::shared_ptr<LoggingObserver> first;
    // Held weakly, so the test does not keep the state alive in the factory's place.
    std::weak_ptr<FactoryState> given;
    int made = 0;
    const intrusive_ptr<IDialogResponder> viewResponder = DllHelper::Create<FolderResponder>("/chosen/in/the/view");
    const intrusive_ptr<FactoryImpl> factory =
        DllHelper::Create<FactoryImpl>([&](const std::shared_ptr<FactoryState>& state) {
            ++made;
            given = state;
            first = std::make_shared<LoggingObserver>("first", log);
            FactoryState::Views views;
            views.observers = {first, std::make_shared<LoggingObserver>("second", log)};
            views.responder = viewResponder;
            return views;
        });
    EXPECT_EQ(made, 1);
    EXPECT_EQ(given.lock(), factory->State());

    // The view answers the dialogs until the program names a responder; naming none brings the view's back.
    EXPECT_EQ(factory->GetDialogResponder(), viewResponder);
    EXPECT_EQ(factory->GetDialogResponder()->ChooseFolder(false), "/chosen/in/the/view");
    const intrusive_ptr<IDialogResponder> program = DllHelper::Create<FolderResponder>("/chosen/by/the/program");
    factory->SetDialogResponder(program);
    EXPECT_EQ(factory->GetDialogResponder(), program);
    factory->SetDialogResponder(nullptr);
    EXPECT_EQ(factory->GetDialogResponder(), viewResponder);

    // Each view is told in the order given; one that fails keeps the next from hearing nothing, and is reported.
    first->failNext = true;
    const intrusive_ptr<IGuiLoop> loop = factory->GetGuiLoop();
    // Quit is queued first, so Run comes back on this thread instead of waiting for work.
    factory->State()->Post([&] { loop->Quit(); });
    loop->Run();
    // The one "changed" for each view is the notice at the start, since Quit changes nothing.
    // "second changed" stands there although the first view threw just before it.
    EXPECT_EQ(log, (std::vector<std::string>{"first started", "second started", "first changed", "second changed",
                                             "first ended", "second ended"}));
    // This test has no fixture and no driver, so the problems are taken from the state itself.
    const std::vector<std::string> problems = factory->State()->TakeProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("first down"), std::string::npos);

    // Made without views, a factory answers its dialogs itself: it cancels them.
    const intrusive_ptr<FactoryImpl> alone = DllHelper::Create<FactoryImpl>();
    EXPECT_EQ(alone->GetDialogResponder()->ChooseFolder(true), boost::filesystem::path());
}

}  // namespace
}  // namespace MarkupFrameTest
