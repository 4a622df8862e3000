// The notification-area icon and its menu on a session bus of the test's own, as a desktop panel meets them.

#include "MarkupFrameTestSupport.h"

#include "CorvaneTestSupport/PrivateSessionBus.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TestPanel.h"

#include <algorithm>
#include <functional>
#include <random>

#include <unistd.h>

namespace MarkupFrameTest {
namespace {

using CorvaneTestSupport::PanelMenu;
using CorvaneTestSupport::PanelMenuItem;
using CorvaneTestSupport::PrivateSessionBus;
using CorvaneTestSupport::ScopedEnvironment;
using CorvaneTestSupport::TestPanel;

class RecordingSink : public ITrayEvent {
  public:
    std::vector<int> notifications;
    std::function<void()> onRightClick;
    void MouseMove() override { notifications.push_back(0); }
    void LeftButtonClick() override { notifications.push_back(1); }
    void LeftButtonDoubleClick() override { notifications.push_back(2); }
    void RightButtonClick() override {
        notifications.push_back(3);
        if (onRightClick) onRightClick();
    }
};

const std::string service = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-1";

// The test is the program and the panel: what the program does runs as loop actions (so the model's observers
// hear of it), and the test runs the loop while it waits for what the panel's calls posted to it.
class TrayBusTest : public PageTest {
  protected:
    void SetUp() override {
        bus_ = std::make_unique<PrivateSessionBus>();
        address_ = std::make_unique<ScopedEnvironment>("DBUS_SESSION_BUS_ADDRESS", bus_->Address());
        panel_ = std::make_unique<TestPanel>(bus_->Address());
        PageTest::SetUp();
    }
    void TearDown() override {
        tray_.reset();
        menuWindow_.reset();
        PageTest::TearDown();
        panel_.reset();
        address_.reset();
        bus_.reset();
    }

    // A shown icon whose menu is the page's "#menu", with the loop running on its own thread.
    void StartIcon() {
        menuWindow_ = factory_->CreateWindow();
        menuWindow_->LoadPage(L"TrayMenu.htm");
        menuWindow_->SetEventSink(&menuView_);
        driver_->RunUntilIdle();
        menuView_.Take();
        tray_ = factory_->CreateTray();
        tray_->SetEventSink(&sink_);
        sink_.onRightClick = [this] { tray_->ShowMenu(driver_->Find(menuWindow_->GetDocument(), L"#menu")); };
        Do([this] {
            tray_->SetMenu(driver_->Find(menuWindow_->GetDocument(), L"#menu"));
            tray_->SetToolTip(L"Corvane Antivirus");
            tray_->SetIcon(104);
            tray_->Show();
        });
    }

    // The program's work, as an action of its loop.
    void Do(std::function<void()> work) {
        factory_->GetGuiLoop()->Post(DllHelper::Create<FunctionAction>(std::move(work)));
        driver_->RunUntilIdle();
    }

    std::size_t SignalCount(const std::string& member) {
        const std::vector<std::string> signals = panel_->Signals();
        return static_cast<std::size_t>(std::count(signals.begin(), signals.end(), member));
    }

    std::unique_ptr<PrivateSessionBus> bus_;
    std::unique_ptr<ScopedEnvironment> address_;
    std::unique_ptr<TestPanel> panel_;
    RecordingView menuView_;
    RecordingSink sink_;
    intrusive_ptr<IWindow> menuWindow_;
    intrusive_ptr<ITray> tray_;
};

// An icon that goes takes its item off the bus: the panel would otherwise keep an icon whose menu is the last one
// shown and whose clicks reach nothing. A later icon is published and registered anew.
TEST_F(TrayBusTest, TheIconsItemLeavesTheBusWithTheIconAndALaterIconRegistersAgain) {
    StartIcon();
    ASSERT_TRUE(panel_->WaitForRegistrations(1));
    EXPECT_EQ(panel_->ItemString(service, "Status"), "Active");

    Do([this] { tray_.reset(); });
    EXPECT_THROW(panel_->ItemString(service, "Status"), std::runtime_error);
    EXPECT_THROW(panel_->GetLayout(service, "/MenuBar"), std::runtime_error);

    tray_ = factory_->CreateTray();
    Do([this] {
        tray_->SetToolTip(L"Corvane again");
        tray_->SetIcon(103);
        tray_->Show();
    });
    ASSERT_TRUE(panel_->WaitForRegistrations(2));
    EXPECT_EQ(panel_->Registrations(), (std::vector<std::string>{service, service}));
    EXPECT_EQ(panel_->ItemString(service, "Title"), "Corvane again");
    EXPECT_EQ(panel_->ItemString(service, "IconName"), "corvane-tray-active");
}

TEST_F(TrayBusTest, TheIconRegistersAndShowsItsStateAsTheProgramChangesIt) {
    StartIcon();
    ASSERT_TRUE(panel_->WaitForRegistrations(1));
    EXPECT_EQ(panel_->Registrations(), (std::vector<std::string>{service}));
    EXPECT_EQ(panel_->ItemString(service, "Category"), "ApplicationStatus");
    EXPECT_EQ(panel_->ItemString(service, "Id"), "CorvaneTray");
    EXPECT_EQ(panel_->ItemString(service, "Status"), "Active");
    EXPECT_EQ(panel_->ItemString(service, "Title"), "Corvane Antivirus");
    EXPECT_EQ(panel_->ItemToolTipTitle(service), "Corvane Antivirus");
    EXPECT_EQ(panel_->ItemString(service, "IconName"), "corvane-tray-inactive");
    EXPECT_NE(panel_->ItemString(service, "IconThemePath").find("share/icons"), std::string::npos);
    EXPECT_EQ(panel_->ItemMenuPath(service), "/MenuBar");
    EXPECT_EQ(panel_->MenuVersion(service, "/MenuBar"), 3u);

    // The program turns the icon active from its own thread's loop: the panel hears NewIcon and reads it.
    const std::size_t icons = SignalCount("NewIcon");
    Do([this] { tray_->SetIcon(103); });
    ASSERT_TRUE(panel_->WaitForSignal("NewIcon", icons + 1));
    EXPECT_EQ(panel_->ItemString(service, "IconName"), "corvane-tray-active");
    // The attention icon asks for attention in the item's status too, and the active one no longer does.
    Do([this] { tray_->SetIcon(105); });
    ASSERT_TRUE(panel_->WaitForSignal("NewStatus", 1));
    EXPECT_EQ(panel_->ItemString(service, "Status"), "NeedsAttention");
    EXPECT_EQ(panel_->ItemString(service, "IconName"), "corvane-tray-attention");
    Do([this] { tray_->SetIcon(103); });
    ASSERT_TRUE(panel_->WaitForSignal("NewStatus", 2));
    EXPECT_EQ(panel_->ItemString(service, "Status"), "Active");
    const std::size_t tips = SignalCount("NewToolTip");
    Do([this] { tray_->SetToolTip(L"Corvane \u00e9t\u00e9"); });
    ASSERT_TRUE(panel_->WaitForSignal("NewToolTip", tips + 1));
    EXPECT_EQ(panel_->ItemToolTipTitle(service), "Corvane \xC3\xA9t\xC3\xA9");
    // A text no encoding can hold (a lone surrogate) still reaches the panel, replaced, not the icon's end.
    Do([this] { tray_->SetToolTip(std::wstring(L"bad ") + wchar_t(0xD800) + L" text"); });
    ASSERT_TRUE(panel_->WaitForSignal("NewToolTip", tips + 2));
    EXPECT_EQ(panel_->ItemToolTipTitle(service), "bad \xEF\xBF\xBD text");

    // Hidden, the item stays registered and says it is passive.
    Do([this] { tray_->Hide(); });
    ASSERT_TRUE(panel_->WaitForSignal("NewStatus", 3));
    EXPECT_EQ(panel_->ItemString(service, "Status"), "Passive");
    EXPECT_TRUE(driver_->TakeProblems().empty());
}

TEST_F(TrayBusTest, ThePanelsClicksReachTheSinkAsTheFourNotifications) {
    StartIcon();
    ASSERT_TRUE(panel_->WaitForRegistrations(1));
    panel_->CallItem(service, "Activate");
    panel_->CallItem(service, "SecondaryActivate");
    panel_->CallItem(service, "ContextMenu");
    EXPECT_FALSE(panel_->AboutToShow(service, "/MenuBar", 0));
    // An item's own opening is not the menu's.
    EXPECT_FALSE(panel_->AboutToShow(service, "/MenuBar", 5));
    ASSERT_TRUE(driver_->RunUntil([this] { return sink_.notifications.size() >= 4; }, std::chrono::seconds(20)));
    EXPECT_EQ(sink_.notifications, (std::vector<int>{2, 1, 3, 3}));
}

TEST_F(TrayBusTest, TheMenuIsTheElementsWithAMenuRoleAndAClickThereClicksTheElement) {
    StartIcon();
    ASSERT_TRUE(panel_->WaitForRegistrations(1));
    const PanelMenu menu = panel_->GetLayout(service, "/MenuBar");
    ASSERT_EQ(menu.items.size(), 6u);
    struct Expected {
        std::string type, label;
        bool enabled, visible;
        std::string toggleType;
        int toggleState;
    };
    const Expected expected[] = {
        {"", "Open Corvane", true, true, "", -1},
        {"separator", "", true, true, "", -1},
        {"", "Real__time protection", true, true, "checkmark", 1},
        {"", "E-mail protection", false, true, "checkmark", 0},
        {"", "Quick scan", true, true, "", -1},
        {"", "Start service", true, false, "", -1},
    };
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        const PanelMenuItem& item = menu.items[i];
        EXPECT_EQ(item.type, expected[i].type) << i;
        EXPECT_EQ(item.label, expected[i].label) << i;
        EXPECT_EQ(item.enabled, expected[i].enabled) << i;
        EXPECT_EQ(item.visible, expected[i].visible) << i;
        EXPECT_EQ(item.toggleType, expected[i].toggleType) << i;
        EXPECT_EQ(item.toggleState, expected[i].toggleState) << i;
        EXPECT_GT(item.id, 0);
    }

    // A click in the panel, without the menu opened by the program first, is a click of the element; the menu
    // closes after it.
    panel_->MenuEvent(service, "/MenuBar", menu.items[4].id, "clicked");
    ASSERT_TRUE(driver_->RunUntil([this] { return !menuView_.events.empty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(menuView_.Take(), (std::vector<std::string>{"ButtonClick #scan"}));
    EXPECT_FALSE(driver_->GetTrayState(0).menu);
    // A disabled item and a hidden one do nothing; other events do nothing; an unknown id is an error.
    panel_->MenuEvent(service, "/MenuBar", menu.items[3].id, "clicked");
    panel_->MenuEvent(service, "/MenuBar", menu.items[5].id, "clicked");
    panel_->MenuEvent(service, "/MenuBar", menu.items[0].id, "hovered");
    EXPECT_THROW(panel_->MenuEvent(service, "/MenuBar", 9999, "clicked"), std::runtime_error);
    driver_->RunUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(menuView_.Take().empty());
    EXPECT_FALSE(driver_->GetTrayState(0).menu);

    // The program changes an item: a new revision, the same ids.
    const std::size_t updates = SignalCount("LayoutUpdated");
    Do([this] {
        driver_->Find(menuWindow_->GetDocument(), L"#guard")->SetChecked(false);
        driver_->Find(menuWindow_->GetDocument(), L"#start")->RemoveAttribute("hidden");
    });
    ASSERT_TRUE(panel_->WaitForSignal("LayoutUpdated", updates + 1));
    const PanelMenu changed = panel_->GetLayout(service, "/MenuBar");
    EXPECT_GT(changed.revision, menu.revision);
    ASSERT_EQ(changed.items.size(), 6u);
    EXPECT_EQ(changed.items[2].id, menu.items[2].id);
    EXPECT_EQ(changed.items[2].toggleState, 0);
    EXPECT_TRUE(changed.items[5].visible);
}

// Whatever a peer on the bus sends the menu, the program goes on: every call is answered (an error or not), and the
// menu still serves its layout after.
TEST_F(TrayBusTest, FuzzedMenuCallsAreAnsweredAndLeaveTheMenuServing) {
    StartIcon();
    ASSERT_TRUE(panel_->WaitForRegistrations(1));
    const PanelMenu menu = panel_->GetLayout(service, "/MenuBar");
    std::mt19937 random(6969);
    const auto id = [&]() -> std::int32_t {
        switch (random() % 4) {
            case 0: return 0;
            case 1: return menu.items[random() % menu.items.size()].id;
            case 2: return static_cast<std::int32_t>(random());
            default: return -static_cast<std::int32_t>(random() % 5);
        }
    };
    const char* const names[] = {"label", "enabled", "visible", "type", "toggle-type", "toggle-state", "icon-name",
                                 "", "children-display", "clicked"};
    const auto name = [&] { return names[random() % (sizeof names / sizeof names[0])]; };
    const auto nameList = [&](sd_bus_message* m) {
        int r = sd_bus_message_open_container(m, 'a', "s");
        for (unsigned n = random() % 4; r >= 0 && n > 0; --n) r = sd_bus_message_append(m, "s", name());
        return r < 0 ? r : sd_bus_message_close_container(m);
    };
    const auto idList = [&](sd_bus_message* m) {
        int r = sd_bus_message_open_container(m, 'a', "i");
        for (unsigned n = random() % 5; r >= 0 && n > 0; --n) r = sd_bus_message_append(m, "i", id());
        return r < 0 ? r : sd_bus_message_close_container(m);
    };
    for (int round = 0; round < 400; ++round) {
        std::string method;
        std::function<int(sd_bus_message*)> append;
        switch (random() % 6) {
            case 0:
                method = "GetLayout";
                append = [&](sd_bus_message* m) {
                    const int r = sd_bus_message_append(m, "ii", id(), static_cast<std::int32_t>(random() % 3) - 1);
                    return r < 0 ? r : nameList(m);
                };
                break;
            case 1:
                method = "GetGroupProperties";
                append = [&](sd_bus_message* m) {
                    const int r = idList(m);
                    return r < 0 ? r : nameList(m);
                };
                break;
            case 2:
                method = "GetProperty";
                append = [&](sd_bus_message* m) { return sd_bus_message_append(m, "is", id(), name()); };
                break;
            case 3:
                method = "Event";
                append = [&](sd_bus_message* m) {
                    return sd_bus_message_append(m, "isvu", id(), random() % 3 ? "hovered" : "opened", "s", "x", 7u);
                };
                break;
            case 4:
                method = "EventGroup";
                append = [&](sd_bus_message* m) {
                    int r = sd_bus_message_open_container(m, 'a', "(isvu)");
                    for (unsigned n = random() % 4; r >= 0 && n > 0; --n)
                        r = sd_bus_message_append(m, "(isvu)", id(), name(), "i", 1, 0u);
                    return r < 0 ? r : sd_bus_message_close_container(m);
                };
                break;
            default:
                method = "AboutToShowGroup";
                append = idList;
        }
        const std::string error = panel_->RawCall(service, "/MenuBar", "com.canonical.dbusmenu", method, append);
        EXPECT_TRUE(error.empty() || error == "org.freedesktop.DBus.Error.InvalidArgs") << method << ": " << error;
        driver_->RunUntilIdle();
    }
    // A call whose arguments do not match the method's is refused by the bus layer, never read.
    EXPECT_FALSE(panel_->RawCall(service, "/MenuBar", "com.canonical.dbusmenu", "Event", [](sd_bus_message* m) {
                     return sd_bus_message_append(m, "s", "clicked");
                 }).empty());
    EXPECT_EQ(panel_->GetLayout(service, "/MenuBar").items.size(), menu.items.size());
    EXPECT_TRUE(driver_->TakeProblems().empty());
}

TEST_F(TrayBusTest, AWatcherThatComesAgainGetsANewRegistration) {
    StartIcon();
    ASSERT_TRUE(panel_->WaitForRegistrations(1));
    panel_.reset();
    panel_ = std::make_unique<TestPanel>(bus_->Address());
    ASSERT_TRUE(panel_->WaitForRegistrations(1));
    EXPECT_EQ(panel_->Registrations(), (std::vector<std::string>{service}));
}

TEST_F(TrayBusTest, TheLoopEndsWhenTheBusGoesAway) {
    StartIcon();
    ASSERT_TRUE(panel_->WaitForRegistrations(1));
    panel_.reset();
    bus_->Stop();
    // The loop's end is posted to it; running the loop takes it there.
    driver_->RunUntil([this] { return factory_->GetGuiLoop()->Ended(); }, std::chrono::seconds(20));
    EXPECT_TRUE(factory_->GetGuiLoop()->Ended());
}

}  // namespace
}  // namespace MarkupFrameTest
