// Windows, their dialogs and screen, and the notification-area icon.

#include "MarkupFrameTestSupport.h"

#include <atomic>
#include <thread>

namespace MarkupFrameTest {
namespace {

class WindowTest : public PageTest {};

// Answers dialogs at once with fixed paths and keeps the arguments of the latest file dialog. Each
// file call overwrites filters and flags, so a test has to check them before it opens the next
// dialog.
class Responder : public IDialogResponder {
  public:
    std::vector<FileFilter> filters;
    std::wstring proposedName;
    std::wstring defaultExtension;
    std::uint32_t flags = 0;

    boost::filesystem::path ChooseFolder(bool allowNewFolder) override {
        // Two different paths let the caller's flag be read back from the result alone.
        return allowNewFolder ? "/home/user/new" : "/home/user";
    }
    boost::filesystem::path ChooseFileToOpen(const std::vector<FileFilter>& given, std::uint32_t givenFlags) override {
        filters = given;
        flags = givenFlags;
        return "/usr/bin/program";
    }
    boost::filesystem::path ChooseFileToSave(const std::vector<FileFilter>& given, const std::wstring& name,
                                             const std::wstring& extension, std::uint32_t givenFlags) override {
        filters = given;
        proposedName = name;
        defaultExtension = extension;
        flags = givenFlags;
        return "/tmp/report.xml";
    }
};

// The values differ from the factory's own screen, so a test can tell from one reading which
// screen is in use.
class Screen : public IScreen {
  public:
    Rect WorkArea() override { return Rect{0, 0, 800, 600}; }
    Point CursorPosition() override { return Point{5, 6}; }
};

// Follows one window from a loaded but hidden page through showing, minimizing, restyling and
// centering. The size 320 by 100 is expected without any call that sets it.
TEST_F(WindowTest, AWindowIsHiddenUntilShownAndTakesItsSizeFromItsPage) {
    RecordingView view;
    const intrusive_ptr<IWindow> window = factory_->CreateWindow();
    window->LoadPage(L"Elements.htm");
    // The sink is attached after LoadPage but before the loop runs, and the page's Ready event is
    // still expected to reach it.
    window->SetEventSink(&view);
    driver_->RunUntilIdle();
    EXPECT_EQ(view.Take(), (std::vector<std::string>{"Ready", "TableDataRequest #records rows 1-3 offset 0"}));
    // GetWindowState returns a snapshot, so it has to be fetched again at the end of the changes
    // below.
    WindowState state = driver_->GetWindowState(window);
    EXPECT_FALSE(state.visible);
    EXPECT_EQ(state.rect, (Rect{0, 0, 320, 100}));
    // A click on an element of a hidden window is refused and returns false; the same click
    // succeeds after Show.
    EXPECT_FALSE(driver_->Click(driver_->Find(window->GetDocument(), L"#close")));

    window->Show();
    EXPECT_TRUE(driver_->Click(driver_->Find(window->GetDocument(), L"#close")));
    window->Minimize();
    EXPECT_FALSE(driver_->IsShown(driver_->Find(window->GetDocument(), L"#close")));
    window->Restore();
    window->BringToFront();
    // Adds two bits, then removes one of them: 0x20001 without 0x20000 leaves 0x1, which shows
    // that removal keeps the other bits.
    window->ModifyStyle(true, 0x20000 | 0x1);
    window->ModifyStyle(false, 0x20000);
    window->ModifyExStyle(true, 0x80);
    window->SetIcon(reinterpret_cast<void*>(0x1234), 1003);
    window->Refresh();
    state = driver_->GetWindowState(window);
    EXPECT_TRUE(state.visible);
    EXPECT_FALSE(state.minimized);
    EXPECT_EQ(state.frontOrder, 1u);
    EXPECT_EQ(state.style, 0x1u);
    EXPECT_EQ(state.exStyle, 0x80u);
    EXPECT_EQ(state.iconModule, reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(state.iconId, 1003u);
    EXPECT_EQ(state.refreshCount, 1u);
    EXPECT_EQ(driver_->FindWindow(L"Elements.htm"), window);
    EXPECT_FALSE(driver_->FindWindow(L"Child.htm"));

    // Centering uses the default 1920 by 1040 work area: left is (1920 - 320) / 2 = 800 and top is
    // (1040 - 100) / 2 = 470, with the size unchanged.
    window->Center();
    int left = 0, top = 0, right = 0, bottom = 0;
    window->GetRect(left, top, right, bottom);
    EXPECT_EQ((Rect{left, top, right, bottom}), (Rect{800, 470, 1120, 570}));
}

TEST_F(WindowTest, GeometryCallsFromASecondThreadAreSafeWhileTheLoopRuns) {
    // A balloon slides its window in from its own thread while the page is used on the loop's thread.
    RecordingView view;
    const intrusive_ptr<IWindow> window = factory_->CreateWindow();
    window->LoadPage(L"Elements.htm");
    window->SetEventSink(&view);
    driver_->RunUntilIdle();
    const Rect area = factory_->GetScreen()->WorkArea();
    // Atomic because the sliding thread sets it while the loop's thread polls it.
    std::atomic<bool> done{false};
    std::thread slide([&] {
        std::int32_t left, top, right, bottom;
        window->GetRect(left, top, right, bottom);
        const std::int32_t width = right - left;
        const std::int32_t height = bottom - top;
        window->ModifyStyle(false, 0x20000);
        window->ModifyExStyle(true, 0x80);
        // NoSize makes the two zero extents ignored, so the window keeps its 320 by 100 size. The
        // later placements use Top, yet the window is still expected to be topmost afterwards.
        window->SetPosition(WindowPosition::TopMost, area.right - width, area.bottom, 0, 0,
                            WindowPosition::NoSize | WindowPosition::ShowWindow);
        // Both ends are included: with a bottom of 1040 and a height of 100, y runs from 1040 down
        // to 940.
        for (std::int32_t y = area.bottom; y >= area.bottom - height; --y)
            window->SetPosition(WindowPosition::Top, area.right - width, y, 0, 0,
                                WindowPosition::NoSize | WindowPosition::ShowWindow);
        done = true;
    });
    std::size_t clicks = 0;
    const intrusive_ptr<IElement> name = driver_->Find(window->GetDocument(), L"#name");
    // The predicate does the page work: each poll changes the element's text, then checks whether
    // the slide has finished. An EXPECT is used because a failed ASSERT would return before the
    // join, and destroying a joinable std::thread terminates the program.
    EXPECT_TRUE(driver_->RunUntil(
        [&] {
            name->SetText(W(std::to_string(++clicks)));
            return done.load();
        },
        std::chrono::seconds(30)));
    // The thread uses locals by reference, and the recorded positions are complete only once it
    // has ended.
    slide.join();

    WindowState state = driver_->GetWindowState(window);
    EXPECT_TRUE(state.visible);
    EXPECT_TRUE(state.topMost);
    EXPECT_EQ(state.exStyle, 0x80u);
    EXPECT_EQ(state.rect, (Rect{area.right - 320, area.bottom - 100, area.right, area.bottom}));
    // One placement below the work area, then 101 one-pixel steps.
    ASSERT_EQ(state.positions.size(), 102u);
    EXPECT_EQ(state.positions.front().insertAfter, WindowPosition::TopMost);
    EXPECT_EQ(state.positions.back().y, area.bottom - 100);

    std::thread hide([&] { window->Hide(); });
    hide.join();
    EXPECT_FALSE(driver_->GetWindowState(window).visible);
}

// A connected slot takes over the decision: the request reaches it and the window stays open.
// Without a slot, the request closes the window.
TEST_F(WindowTest, ACloseRequestClosesTheWindowUnlessSlotsDecide) {
    const intrusive_ptr<IWindow> main = factory_->CreateWindow();
    const intrusive_ptr<IWindow> other = factory_->CreateWindow();
    int requests = 0;
    boost::signals2::connection connection = other->ConnectCloseRequest([&] { ++requests; });
    driver_->RequestClose(other);
    EXPECT_EQ(requests, 1);
    EXPECT_FALSE(driver_->GetWindowState(other).closed);
    connection.disconnect();
    driver_->RequestClose(other);
    EXPECT_TRUE(driver_->GetWindowState(other).closed);
    // Closing one window leaves the loop running while the other is still open; closing that one
    // too ends it.
    EXPECT_FALSE(factory_->GetGuiLoop()->Ended());
    driver_->RequestClose(main);
    EXPECT_TRUE(factory_->GetGuiLoop()->Ended());
    // Show has no effect on a closed window.
    other->Show();
    EXPECT_FALSE(driver_->GetWindowState(other).visible);
}

// With no responder set, dialogs return an empty path, as if nothing had been chosen. Setting null
// later brings that behaviour back.
TEST_F(WindowTest, DialogsAreAnsweredByTheReplaceableResponder) {
    const intrusive_ptr<IWindow> window = factory_->CreateWindow();
    EXPECT_TRUE(window->ChooseFolder(true).empty());
    // The filter is a run of zero-terminated description and pattern pairs ended by an empty
    // string. The literal's own terminator supplies that last zero.
    EXPECT_TRUE(window->ChooseFileToOpen(L"Application\0*.exe\0", 0x1800).empty());

    const intrusive_ptr<Responder> responder = DllHelper::Create<Responder>();
    factory_->SetDialogResponder(responder);
    EXPECT_EQ(factory_->GetDialogResponder(), responder);
    EXPECT_EQ(window->ChooseFolder(true), boost::filesystem::path("/home/user/new"));
    // Two pairs in the string become two FileFilter entries, in the order they were written.
    EXPECT_EQ(window->ChooseFileToOpen(L"Application\0*.exe\0All\0*.*\0", 0x1800),
              boost::filesystem::path("/usr/bin/program"));
    ASSERT_EQ(responder->filters.size(), 2u);
    EXPECT_EQ(responder->filters[0].description, L"Application");
    EXPECT_EQ(responder->filters[1].pattern, L"*.*");
    EXPECT_EQ(responder->flags, 0x1800u);
    // The result differs from the proposed name, which shows that the path comes from the
    // responder and the name is only a suggestion passed to it.
    EXPECT_EQ(window->ChooseFileToSave(L"Xml\0*.xml\0", L"report 1.xml", L"xml", 0),
              boost::filesystem::path("/tmp/report.xml"));
    EXPECT_EQ(responder->proposedName, L"report 1.xml");
    EXPECT_EQ(responder->defaultExtension, L"xml");
    ASSERT_EQ(responder->filters.size(), 1u);
    // A filter without its closing zero, or none at all, is read as far as it goes.
    EXPECT_EQ(window->ChooseFileToOpen(nullptr, 0), boost::filesystem::path("/usr/bin/program"));
    EXPECT_TRUE(responder->filters.empty());

    factory_->SetDialogResponder(nullptr);
    EXPECT_TRUE(window->ChooseFolder(false).empty());
}

// Replacing the screen does not discard the factory's own one: passing null brings back the same
// object, not a new one.
TEST_F(WindowTest, TheScreenIsTheFactorysOwnUntilReplaced) {
    const intrusive_ptr<IScreen> own = factory_->GetScreen();
    EXPECT_EQ(own->WorkArea(), (Rect{0, 0, 1920, 1040}));
    // The driver's setters change the factory's own screen, and the change shows at the next
    // query.
    driver_->SetWorkArea(Rect{0, 40, 1280, 1024});
    driver_->SetCursorPosition(Point{100, 200});
    EXPECT_EQ(factory_->GetScreen()->WorkArea(), (Rect{0, 40, 1280, 1024}));
    EXPECT_EQ(factory_->GetScreen()->CursorPosition(), (Point{100, 200}));

    factory_->SetScreen(DllHelper::Create<Screen>());
    EXPECT_EQ(factory_->GetScreen()->WorkArea(), (Rect{0, 0, 800, 600}));
    EXPECT_EQ(factory_->GetScreen()->CursorPosition(), (Point{5, 6}));
    factory_->SetScreen(nullptr);
    EXPECT_EQ(factory_->GetScreen(), own);
}

// Records each notification as a number, so one vector shows both which handlers ran and in what
// order.
class RecordingTray : public ITrayEvent {
  public:
    std::vector<int> notifications;
    void MouseMove() override { notifications.push_back(0); }
    void LeftButtonClick() override { notifications.push_back(1); }
    void LeftButtonDoubleClick() override { notifications.push_back(2); }
    void RightButtonClick() override { notifications.push_back(3); }
};

// Takes an icon from creation to release, and uses an element of a never shown window's page as
// its menu.
TEST_F(WindowTest, TheTrayIconShowsItsStateAndOpensAPageElementAsItsMenu) {
    RecordingView menuView;
    const intrusive_ptr<IWindow> popup = factory_->CreateWindow();
    popup->LoadPage(L"Elements.htm");
    popup->SetEventSink(&menuView);
    driver_->RunUntilIdle();
    // Empties the events recorded during loading, so the later checks see only what the menu
    // causes.
    menuView.Take();

    // The icon gets a plain pointer to this local, so it is declared before the tray and outlives
    // it.
    RecordingTray sink;
    intrusive_ptr<ITray> tray = factory_->CreateTray();
    tray->SetEventSink(&sink);
    ASSERT_EQ(driver_->TrayCount(), 1u);
    EXPECT_FALSE(driver_->GetTrayState(0).shown);
    // A hidden icon receives no notifications, so raising one reports false.
    EXPECT_FALSE(driver_->RaiseTrayEvent(0, TrayNotification::RightButtonClick));

    tray->Show();
    tray->SetIcon(104);
    tray->SetToolTip(L"Corvane Antivirus");
    // The second icon replaces the first, and 103 is what the state reports.
    tray->SetIcon(103);
    TrayState state = driver_->GetTrayState(0);
    EXPECT_TRUE(state.shown);
    EXPECT_EQ(state.iconId, 103u);
    EXPECT_EQ(state.toolTip, L"Corvane Antivirus");
    for (TrayNotification n : {TrayNotification::MouseMove, TrayNotification::LeftButtonClick,
                               TrayNotification::LeftButtonDoubleClick, TrayNotification::RightButtonClick})
        EXPECT_TRUE(driver_->RaiseTrayEvent(0, n));
    EXPECT_EQ(sink.notifications, (std::vector<int>{0, 1, 2, 3}));

    // The menu is an element of a hidden window's page; open, its items can be used, and a click closes it.
    const intrusive_ptr<IElement> fix = driver_->Find(popup->GetDocument(), L"#menu-fix");
    EXPECT_FALSE(driver_->IsShown(fix));
    tray->ShowMenu(driver_->Find(popup->GetDocument(), L"#menu"));
    EXPECT_EQ(Describe(driver_->GetTrayState(0).menu), "#menu");
    EXPECT_TRUE(driver_->IsShown(fix));
    // Only the menu element becomes visible; the rest of the popup's page stays hidden with its
    // window.
    EXPECT_FALSE(driver_->IsShown(driver_->Find(popup->GetDocument(), L"#close")));
    EXPECT_TRUE(driver_->Click(fix));
    EXPECT_EQ(menuView.Take(), (std::vector<std::string>{"ButtonClick #menu-fix"}));
    EXPECT_FALSE(driver_->GetTrayState(0).menu);
    // The first click closed the menu, so the same item can no longer be clicked.
    EXPECT_FALSE(driver_->Click(fix));

    // A chosen item closes it too; the program may also close it itself.
    tray->ShowMenu(driver_->Find(popup->GetDocument(), L"#menu"));
    EXPECT_TRUE(driver_->ChooseMenuItem(driver_->Find(popup->GetDocument(), L"#menu-ignore")));
    EXPECT_EQ(menuView.Take(), (std::vector<std::string>{"MenuItemClick #menu-ignore"}));
    EXPECT_FALSE(driver_->GetTrayState(0).menu);
    tray->ShowMenu(driver_->Find(popup->GetDocument(), L"#menu"));
    tray->HideMenu();
    EXPECT_FALSE(driver_->GetTrayState(0).menu);
    EXPECT_FALSE(driver_->IsShown(fix));

    tray->Hide();
    EXPECT_FALSE(driver_->RaiseTrayEvent(0, TrayNotification::LeftButtonDoubleClick));
    // Dropping this reference removes the icon from the driver's count; hiding it alone left it
    // there to be addressed by index.
    tray.reset();
    EXPECT_EQ(driver_->TrayCount(), 0u);
}

}  // namespace
}  // namespace MarkupFrameTest
