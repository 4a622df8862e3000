/*
 * Prepares and takes down what the balloon and notification tests run on, and gives them short
 * ways to look at pages and click on them. The set-ups nest: bus, server and bus address come
 * first, then the manual clock, then the tray. Taking down starts with the tray and ends with the
 * bus.
 */
#include "NotificationTestSupport.h"

#include "CorvaneTray/Notifier.h"
#include "MarkupFrame/ITestDriver.h"

namespace CorvaneTrayTests {

using namespace std::chrono_literals;

void BalloonTest::SetUp() {
    // The clock goes in before the tray starts. The callback copies the shared pointer, so the
    // clock lives as long as the callback, and it counts display threads in and out for Advance.
    CorvaneTray::BalloonDisplay::SetClockForTesting(
        clock_, [clock = clock_](bool running) { running ? clock->Enter() : clock->Leave(); });
    TrayTest::SetUp();
}

void BalloonTest::TearDown() {
    TrayTest::TearDown();
    // Its connection is to this case's bus: the next case's first use makes a new one on its own.
    CorvaneTray::Notifier::RenewForTesting();
    CorvaneTray::BalloonDisplay::SetClockForTesting(nullptr);
}

boost::intrusive_ptr<MarkupFrame::IWindow> BalloonTest::Window(const std::wstring& pageFile) {
    const boost::intrusive_ptr<MarkupFrame::IWindow> window = driver_->FindWindow(pageFile);
    // Throwing here spares callers a null check.
    if (!window) throw std::logic_error("no window shows that page");
    return window;
}

bool BalloonTest::Visible(const std::wstring& pageFile) { return driver_->GetWindowState(Window(pageFile)).visible; }

std::wstring BalloonTest::Text(const std::wstring& pageFile, const std::wstring& selector) {
    return Find(pageFile, selector)->GetText();
}

bool BalloonTest::ClickOn(const std::wstring& pageFile, const std::wstring& selector) {
    const bool clicked = driver_->Click(Find(pageFile, selector));
    RunUntilIdle();
    return clicked;
}

void NotificationTest::SetUp() {
    bus_ = std::make_unique<CorvaneTestSupport::PrivateSessionBus>();
    server_ = std::make_unique<CorvaneTestSupport::TestNotificationServer>(bus_->Address(), capabilities_);
    address_ = std::make_unique<CorvaneTestSupport::ScopedEnvironment>("DBUS_SESSION_BUS_ADDRESS", bus_->Address());
    BalloonTest::SetUp();
}

void NotificationTest::TearDown() {
    BalloonTest::TearDown();
    // The address guard goes before the bus it names.
    address_.reset();
    server_.reset();
    bus_.reset();
}

std::vector<CorvaneTestSupport::RecordedNotification> NotificationTest::Notifications(std::size_t count) {
    server_->WaitForNotifications(count, 5s);
    return server_->Notifications();
}

bool NotificationTest::RunUntil(const std::function<bool()>& condition) { return driver_->RunUntil(condition, 5s); }

}  // namespace CorvaneTrayTests
