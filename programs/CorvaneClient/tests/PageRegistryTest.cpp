// The page registry with test views on fixture pages: which creators run for a name and in which order, how
// presenters are shared and how long they live, when they attach their events, and a view that is gone while its
// frame is still held.

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktopTest/PageTestSupport.h"
#include "RecordingLogger.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace {

using boost::shared_ptr;
using MarkupFrame::IClientFactoryObject;
using Slot = boost::function<void()>;

// The dispatch tests depend on which selectors match: "first" is hit by #first and div, "second"
// by .marked and div, "third" by .marked alone because it is a paragraph. Changing a tag or a
// class here changes the clicks they expect.
const char* const TestPage = R"(<?xml version="1.0" encoding="UTF-8"?>
<html xmlns="http://www.w3.org/1999/xhtml"><body>
  <div id="first">first</div>
  <div id="second" class="marked">second</div>
  <p id="third" class="marked">third</p>
</body></html>)";

// What presenters and tests see of the view. A page comes from the registry as an
// IClientFactoryObject, and the tests cross-cast it to this interface to connect their slots.
class ITestPage {
  public:
    virtual ~ITestPage() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectFirst(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectMarked(const Slot& slot) = 0;
    virtual boost::signals2::connection ConnectDiv(const Slot& slot) = 0;
};

// Global because the creators below stay in the registry after the test that registered them has
// ended, so they must not write to a test's locals. SetUp empties it for each test.
std::vector<std::string> heard;
// SetUp does not reset this one; a test that reads it has to set it to zero first.
int clicksHeard = 0;

template <MarkupFrame::ClickDispatch Dispatch>
class TestView : public MarkupFrame::BaseView<MarkupFrame::FrameView, ITestPage> {
  public:
    // The position in the selector list is the index the Connect methods pass: 0 for #first, 1 for
    // .marked, 2 for div. The order also decides which selector wins under FirstMatch, so a new
    // selector belongs at the end unless both are adjusted.
    explicit TestView(std::string name = "view")
        : BaseView(L"Test.htm", {L"#first", L".marked", L"div"}, Dispatch), name_(std::move(name)) {}
    ~TestView() override { heard.push_back(name_ + " destroyed"); }

    // The qualified name is needed: a plain ConnectLoaded would call this override again without
    // end.
    boost::signals2::connection ConnectLoaded(const Slot& slot) override { return BaseView::ConnectLoaded(slot); }
    void ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) override {
        // Counted before the base class looks for slots, so a click that reaches the view is
        // noticed even when no slot is connected.
        ++clicksHeard;
        BaseView::ButtonClick(element);
    }
    boost::signals2::connection ConnectFirst(const Slot& slot) override { return ConnectClicked(0, slot); }
    boost::signals2::connection ConnectMarked(const Slot& slot) override { return ConnectClicked(1, slot); }
    boost::signals2::connection ConnectDiv(const Slot& slot) override { return ConnectClicked(2, slot); }

  private:
    std::string name_;
};

typedef TestView<MarkupFrame::ClickDispatch::EveryMatch> EveryMatchView;
typedef TestView<MarkupFrame::ClickDispatch::FirstMatch> FirstMatchView;

class TestPresenter : public MarkupFrame::Presenter<TestPresenter, ITestPage> {
  public:
    // Counts the living presenters, which lets a test tell one shared presenter from two and see
    // the moment the last one goes.
    static int alive;
    TestPresenter() { ++alive; }
    ~TestPresenter() override { --alive; }

    void OnHost(const shared_ptr<ITestPage>& host) { host_ = host; }
    bool HasHost() const { return !host_.expired(); }

    int attached = 0;

  protected:
    // Counts the calls and connects one slot, so a test can check both when the attaching happens
    // and that a click then really arrives.
    void AttachEvents(const shared_ptr<ITestPage>& view) override {
        ++attached;
        view->ConnectFirst(Guard([] { heard.push_back("presenter heard first"); }));
    }

  private:
    // Weak, because the host page keeps this presenter alive; a strong pointer back would make a
    // cycle and neither would ever go.
    boost::weak_ptr<ITestPage> host_;
};
int TestPresenter::alive = 0;

// The creator for "*" stays registered and also runs for pages of later tests. This is off outside
// the one test that wants its line, so that `heard` stays clean elsewhere.
bool recordEveryPage = false;

class PageRegistryTest : public CorvaneDesktopTest::PageTest {
  protected:
    void SetUp() override {
        storage_ = DllHelper::Create<CorvaneDesktopTest::MemoryStorage>();
        // The storage is made and filled before the base SetUp runs, so that Skin() has a page to
        // offer from the first time it is asked.
        storage_->Put(L"Test.htm", TestPage);
        PageTest::SetUp();
        heard.clear();
    }

    boost::intrusive_ptr<StorageCommon::IStorage> Skin() override { return storage_; }

    static boost::intrusive_ptr<MarkupFrame::MarkupFrameFactory> Registry() {
        return MarkupFrame::MarkupFrameFactory::Instance();
    }

    void Click(const shared_ptr<IClientFactoryObject>& page, const std::wstring& selector) {
        // A failed ASSERT leaves this helper but not the test that called it, which goes on with
        // its next line.
        ASSERT_TRUE(driver_->Click(driver_->Find(page->GetFrame()->GetDocument(), selector)));
    }

    boost::intrusive_ptr<CorvaneDesktopTest::MemoryStorage> storage_;
};

TEST_F(PageRegistryTest, CreatorsRunForTheirNameInRegistrationOrderThenThoseForEveryPage) {
    // The registry is one shared object that keeps its registrations. If the test is repeated in
    // the same process, registering again would make each presenter creator run twice and spoil
    // the expected list.
    static bool registered = false;
    if (!registered) {
        registered = true;
        Registry()->RegisterView(L"Ordered", [] {
            heard.push_back("first view creator");
            return boost::make_shared<EveryMatchView>();
        });
        // A second view for the same name replaces the first, so "first view creator" must not be
        // heard. Presenters add up instead: A and B below both run.
        Registry()->RegisterView(L"Ordered", [] {
            heard.push_back("second view creator");
            return boost::make_shared<EveryMatchView>();
        });
        // Registered before the presenters of "Ordered" but expected after them: the creators for
        // every page come last whatever the order of registration.
        Registry()->RegisterPresenter(L"*", [](const shared_ptr<IClientFactoryObject>&) {
            if (recordEveryPage) heard.push_back("every page");
        });
        Registry()->RegisterPresenter(L"Ordered", [](const shared_ptr<IClientFactoryObject>& page) {
            // The text depends on whether the page already has its frame, so the expected list
            // also proves that the view was initialised before its presenters were called.
            heard.push_back(page->GetFrame() ? "presenter A after Initialise" : "presenter A");
        });
        Registry()->RegisterPresenter(L"Ordered",
                                      [](const shared_ptr<IClientFactoryObject>&) { heard.push_back("presenter B"); });
        Registry()->RegisterPresenter(L"WithoutView", [](const shared_ptr<IClientFactoryObject>&) {
            heard.push_back("presenter of a page without view");
        });
        // A default-constructed creator is an empty function: the name is known, but no view can
        // come of it.
        Registry()->RegisterView(L"EmptyCreator", MarkupFrame::MarkupFrameFactory::ViewCreator());
        Registry()->RegisterPresenter(L"EmptyCreator", [](const shared_ptr<IClientFactoryObject>&) {
            heard.push_back("presenter of an empty creator");
        });
    }
    recordEveryPage = true;
    shared_ptr<IClientFactoryObject> page = Registry()->Create(L"Ordered");
    EXPECT_TRUE(page);
    // Without a view there is no page, and then no presenter creator runs, not even the one for
    // every page: the expected list holds "every page" once, from "Ordered".
    EXPECT_FALSE(Registry()->Create(L"WithoutView"));
    EXPECT_FALSE(Registry()->CreateChild(L"EmptyCreator"));
    EXPECT_FALSE(Registry()->CreateTop(L"NeverRegistered"));
    recordEveryPage = false;
    EXPECT_EQ(heard, (std::vector<std::string>{"second view creator", "presenter A after Initialise", "presenter B",
                                               "every page"}));
}

TEST_F(PageRegistryTest, TheViewDispatchesAClickToTheFirstMatchOrToEveryMatch) {
    // No flag is needed for views alone, since registering the same name again just replaces the
    // creator.
    Registry()->RegisterView(L"EveryMatch", [] { return boost::make_shared<EveryMatchView>(); });
    Registry()->RegisterView(L"FirstMatch", [] { return boost::make_shared<FirstMatchView>(); });
    for (const wchar_t* name : {L"EveryMatch", L"FirstMatch"}) {
        SCOPED_TRACE(StringHelper::ToNarrow(name));
        shared_ptr<IClientFactoryObject> page = Registry()->Create(name);
        const shared_ptr<ITestPage> view = boost::dynamic_pointer_cast<ITestPage>(page);
        ASSERT_TRUE(view);
        std::vector<std::string> clicks;
        view->ConnectFirst([&] { clicks.push_back("first"); });
        view->ConnectMarked([&] { clicks.push_back("marked"); });
        view->ConnectDiv([&] { clicks.push_back("div"); });
        RunUntilIdle();

        Click(page, L"#second");
        Click(page, L"#third");
        // "#second" matches .marked and div, and "#third" matches .marked alone. EveryMatch
        // therefore hears marked, div, marked; FirstMatch stops at .marked, which stands before
        // div in the list, and hears marked twice.
        if (std::wstring(name) == L"EveryMatch")
            EXPECT_EQ(clicks, (std::vector<std::string>{"marked", "div", "marked"}));
        else
            EXPECT_EQ(clicks, (std::vector<std::string>{"marked", "marked"}));
    }
}

TEST_F(PageRegistryTest, APresenterServesEveryPageOfItsKindAndGoesWithTheLastOfThem) {
    static bool registered = false;
    if (!registered) {
        registered = true;
        Registry()->RegisterView(L"Shared", [] { return boost::make_shared<EveryMatchView>(); });
        TestPresenter::Register(L"Shared");
    }
    // A presenter left over from another test would falsify every count below, so the test stops
    // here if there is one.
    ASSERT_EQ(TestPresenter::alive, 0);
    shared_ptr<IClientFactoryObject> first = Registry()->Create(L"Shared");
    // A plain pointer, which keeps nothing alive; the pages alone decide how long the presenter
    // lives.
    TestPresenter* const presenter = TestPresenter::Live();
    ASSERT_TRUE(presenter);
    shared_ptr<IClientFactoryObject> second = Registry()->Create(L"Shared");
    EXPECT_EQ(TestPresenter::Live(), presenter);
    EXPECT_EQ(TestPresenter::alive, 1);

    first.reset();
    EXPECT_EQ(TestPresenter::alive, 1);
    second.reset();
    EXPECT_EQ(TestPresenter::alive, 0);
    EXPECT_FALSE(TestPresenter::Live());

    // A page made after the last one has gone gets a new presenter, so the registration outlives
    // the presenter it once made.
    shared_ptr<IClientFactoryObject> third = Registry()->Create(L"Shared");
    EXPECT_EQ(TestPresenter::alive, 1);
    third.reset();
    EXPECT_EQ(TestPresenter::alive, 0);
}

TEST_F(PageRegistryTest, AHookThatRunsBeforeThePresentersOwnPageMakesThePresenterThePageThenJoins) {
    static bool registered = false;
    if (!registered) {
        registered = true;
        Registry()->RegisterView(L"HookedOwn", [] { return boost::make_shared<EveryMatchView>(); });
        Registry()->RegisterView(L"HookedHost", [] { return boost::make_shared<EveryMatchView>(); });
        TestPresenter::Register(L"HookedOwn");
        // When a "HookedHost" page is made, the presenter's OnHost is called with it, and a
        // presenter is created for that if none is alive yet.
        TestPresenter::RegisterHook<ITestPage>(L"HookedHost", &TestPresenter::OnHost);
    }
    ASSERT_EQ(TestPresenter::alive, 0);
    shared_ptr<IClientFactoryObject> host = Registry()->Create(L"HookedHost");
    // No "HookedOwn" page exists at this point, so the presenter can only have come from the hook.
    TestPresenter* const presenter = TestPresenter::Live();
    ASSERT_TRUE(presenter);
    EXPECT_TRUE(presenter->HasHost());

    shared_ptr<IClientFactoryObject> own = Registry()->Create(L"HookedOwn");
    // The presenter's own page joins the living one; a second presenter would split the state
    // between the host and the page.
    EXPECT_EQ(TestPresenter::Live(), presenter);
    EXPECT_EQ(TestPresenter::alive, 1);

    // The host page keeps the presenter after its own page has gone.
    own.reset();
    EXPECT_EQ(TestPresenter::alive, 1);
    host.reset();
    EXPECT_EQ(TestPresenter::alive, 0);
}

TEST_F(PageRegistryTest, EventsAreAttachedOnlyOnceThePageHasLoadedAndNeverForAPageThatIsGone) {
    static bool registered = false;
    if (!registered) {
        registered = true;
        Registry()->RegisterView(L"Attached", [] { return boost::make_shared<EveryMatchView>(); });
        TestPresenter::Register(L"Attached");
    }
    shared_ptr<IClientFactoryObject> page = Registry()->Create(L"Attached");
    TestPresenter* presenter = TestPresenter::Live();
    ASSERT_TRUE(presenter);
    // The loop has not turned since Create, so the page cannot have loaded yet.
    EXPECT_EQ(presenter->attached, 0);
    RunUntilIdle();
    EXPECT_EQ(presenter->attached, 1);
    Click(page, L"#first");
    EXPECT_EQ(heard, std::vector<std::string>{"presenter heard first"});
    // The presenter goes with its last page, so `presenter` must not be used after this line.
    page.reset();

    // Gone before its page loaded: nothing is attached, nothing runs.
    page = Registry()->Create(L"Attached");
    page.reset();
    EXPECT_EQ(TestPresenter::alive, 0);
    // Gives the load that was begun for the dropped page its chance to call back; a call into the
    // dead view or presenter would show up here.
    RunUntilIdle();
}

TEST_F(PageRegistryTest, AViewThatIsGoneHearsNothingOfTheFrameSomeoneStillHolds) {
    // Its memory is wiped when it goes, so that a call the page model made on it could not pass unnoticed.
    class WipedView : public EveryMatchView {
      public:
        using EveryMatchView::EveryMatchView;
        // Its own pair, so that the wiped memory is never handed back (a later allocation would refill it).
        static void* operator new(std::size_t size) { return ::operator new(size); }
        static void operator delete(void* memory, std::size_t size) { std::memset(memory, 0, size); }
    };
    // Plain `new` and not make_shared: make_shared builds the object inside its own block and
    // would pass by the class's operator new and delete, so the memory would not be wiped.
    Registry()->RegisterView(L"Released",
                             [] { return shared_ptr<IClientFactoryObject>(new WipedView("released view")); });
    shared_ptr<IClientFactoryObject> page = Registry()->Create(L"Released");
    // This reference keeps the frame and its document alive after the view is gone, which makes
    // the click further down possible.
    boost::intrusive_ptr<MarkupFrame::IFrame> frame = page->GetFrame();
    bool clicked = false;
    boost::dynamic_pointer_cast<ITestPage>(page)->ConnectFirst([&] { clicked = true; });
    RunUntilIdle();
    page.reset();
    EXPECT_EQ(heard, std::vector<std::string>{"released view destroyed"});

    clicksHeard = 0;
    driver_->Click(driver_->Find(frame->GetDocument(), L"#first"));
    RunUntilIdle();
    EXPECT_FALSE(clicked);
    // ButtonClick counts before any slot is looked up, so this catches a call on the dead view
    // that `clicked` alone would miss.
    EXPECT_EQ(clicksHeard, 0);
    EXPECT_EQ(heard, std::vector<std::string>{"released view destroyed"});
}

TEST_F(PageRegistryTest, AHolderElementPlacesAndShowsChildFramesAndIgnoresAMissingChild) {
    storage_->Put(L"Holder.htm", R"(<html><body><div id="content-holder"/></body></html>)");
    class HolderView : public MarkupFrame::FrameView {
      public:
        std::wstring GetPageFile() override { return L"Holder.htm"; }
        using FrameView::FindElement;
    };
    auto holder = boost::make_shared<HolderView>();
    // The holder is made by hand and not by the registry, so the test has to initialise it before
    // looking for elements.
    holder->Initialise(Registry()->Factory());
    Registry()->RegisterView(L"Child", [] { return boost::make_shared<EveryMatchView>(); });
    shared_ptr<IClientFactoryObject> first = Registry()->Create(L"Child");
    shared_ptr<IClientFactoryObject> second = Registry()->Create(L"Child");
    // Add returns something to call Add on again, also after the null page, so one missing child
    // does not keep the next from being placed. The first child added is the one shown.
    holder->FindElement(L"#content-holder")->Add(first)->Add(nullptr)->Add(second);
    // Showing a missing child changes nothing: the first child is still visible in the checks
    // below.
    holder->FindElement(L"#content-holder")->Show(nullptr);
    RunUntilIdle();
    // Tells whether the child is visible, judged by an element inside its own document and not by
    // the holder.
    const auto text = [&](const shared_ptr<IClientFactoryObject>& page) {
        return driver_->IsShown(driver_->Find(page->GetFrame()->GetDocument(), L"#first"));
    };
    EXPECT_TRUE(text(first));
    EXPECT_FALSE(text(second));
    // Showing one child hides the other, and this takes effect at once, without another turn of
    // the loop.
    holder->FindElement(L"#content-holder")->Show(second);
    EXPECT_FALSE(text(first));
    EXPECT_TRUE(text(second));
}

}  // namespace

namespace {

TEST_F(PageRegistryTest, ThePageLibraryLogsThroughTheLoggerItWasHanded) {
    const auto logger = boost::make_shared<LoggerTests::RecordingLogger>();
    Registry()->SetLogger(logger);
    boost::intrusive_ptr<MarkupFrame::IFrame> frame = Registry()->Factory()->CreateFrame();
    frame->LoadPage(L"Missing.htm");
    RunUntilIdle();
    driver_->TakeProblems();
    // Exactly one line: a failed load must be reported, and not twice.
    EXPECT_EQ(logger->Count(4000, L"Couldn't load page Missing.htm"), 1u);
    // The registry outlives the test, so the recorder is taken out again; otherwise later tests
    // would log into it.
    Registry()->SetLogger(nullptr);
}

}  // namespace
