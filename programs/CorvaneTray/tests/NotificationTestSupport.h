#pragma once

#include "CorvaneTestSupport/PrivateSessionBus.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TestNotificationServer.h"
#include "CorvaneTray/BalloonDisplay.h"
#include "ManualBalloonClock.h"
#include "TrayTestSupport.h"

#include <boost/make_shared.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CorvaneTrayTests {

// The tray's pages with the balloons' windows: without a notification server (the test main's bus address is
// dead) each balloon runs on its window alone, on a clock the test moves.
class BalloonTest : public TrayTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    boost::intrusive_ptr<MarkupFrame::IWindow> Window(const std::wstring& pageFile);
    bool Visible(const std::wstring& pageFile);
    std::wstring Text(const std::wstring& pageFile, const std::wstring& selector);
    // A user's click on an element of a page; false when a user could not.
    bool ClickOn(const std::wstring& pageFile, const std::wstring& selector);

    const boost::shared_ptr<ManualBalloonClock> clock_ = boost::make_shared<ManualBalloonClock>();
};

// The same on a private bus with the tests' notification server, listing the capabilities the test chose
// (set before SetUp: body, body-markup and actions by default).
class NotificationTest : public BalloonTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The server's records, waiting for `count` of them.
    std::vector<CorvaneTestSupport::RecordedNotification> Notifications(std::size_t count);
    // Runs the loop until the condition holds (what the server sent back arrives through it).
    bool RunUntil(const std::function<bool()>& condition);

    std::vector<std::string> capabilities_ = {"body", "body-markup", "actions"};
    std::unique_ptr<CorvaneTestSupport::PrivateSessionBus> bus_;
    std::unique_ptr<CorvaneTestSupport::TestNotificationServer> server_;
    std::unique_ptr<CorvaneTestSupport::ScopedEnvironment> address_;
};

}  // namespace CorvaneTrayTests
