// The application start run in this process on a thread of its own, with the real pages and libraries of the
// test folder, against the fake service; the test drives it through the page model's test driver.

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/LoadLocale.h"
#include "CorvaneClient/MarkupFrame/GuiLoopAction.h"
#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Connections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktopTest/PageTestSupport.h"
#include "FakeService/FakeService.h"
#include "Logger/LoggerHolder.h"
#include "RecordingLogger.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using FakeService::Record;

// The interface of each Identify, in order.
std::vector<std::string> Identifies(const FakeService::FakeService& fake) {
    std::vector<std::string> names;
    for (const Record& record : fake.Records())
        if (record.IsIdentify()) names.push_back(record.interfaceName);
    return names;
}

// Each interface once, in the order of its first Identify.
std::vector<std::string> FirstIdentifies(const FakeService::FakeService& fake) {
    std::vector<std::string> names;
    for (const std::string& name : Identifies(fake))
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    return names;
}

TEST(InProcessStartTest, ConnectsEverythingFollowsTheServiceAndEndsWhenTheWindowCloses) {
    CorvaneCommon::Detail::SetPingPeriodForTesting(1h);
    FakeService::FakeService fake;
    const auto logger = boost::make_shared<LoggerTests::RecordingLogger>();
    Logger::LoggerHolder::Instance().Set(logger);
    const boost::intrusive_ptr<MarkupFrame::ITestDriver> driver = CorvaneDesktopTest::Driver();

    std::atomic<bool> returned{false};
    bool loopRan = false;
    std::thread start([&] {
        loopRan = CorvaneDesktop::Main::Instance()->StartApplication(logger);
        returned = true;
    });
    struct Join {
        std::thread& thread;
        ~Join() {
            if (thread.joinable()) thread.join();
        }
    } join{start};

    // This thread made the page registry at static initialisation, so the driver would run the loop's actions here
    // until the start's thread runs the loop: the first ping step, which the worker posts at once and only the
    // running loop runs, says it does (its Start reaches the fake).
    ASSERT_TRUE(
        fake.WaitFor([](const Record& r) { return r.Is<CorvaneServiceKernel::IRpcApplication::Method::Start>(); }));
    boost::intrusive_ptr<MarkupFrame::IWindow> window;
    ASSERT_TRUE(driver->RunUntil(
        [&] {
            window = driver->FindWindow(L"Application.htm");
            return window && driver->GetWindowState(window).visible;
        },
        20s));

    // The application connection's pair first, then the 23 connections in the start-up's order.
    std::vector<std::string> order = {"IRpcApplication"};
    order.insert(order.end(), CorvaneDesktop::ConnectionOrder().begin(), CorvaneDesktop::ConnectionOrder().end());
    const std::vector<std::string> identifies = Identifies(fake);
    ASSERT_GE(identifies.size(), 2u);
    EXPECT_EQ(identifies[0], "IRpcApplication");
    EXPECT_EQ(identifies[1], "IRpcApplication");
    EXPECT_EQ(FirstIdentifies(fake), order);

    // The languages reached the real library's director.
    const boost::intrusive_ptr<Localization::IDirector> director =
        CorvaneDesktop::Main::Instance()->LocalizationDirector();
    ASSERT_TRUE(director);
    EXPECT_EQ(director->Locales().size(), 22u);
    EXPECT_EQ(director->CurrentLocale()->Id(), CorvaneCommon::LocalizationOptions::LoadLocale());

    const auto application = CorvaneCommon::ApplicationServer::Instance();
    const boost::intrusive_ptr<MarkupFrame::IGuiLoop> loop =
        MarkupFrame::MarkupFrameFactory::Instance()->Factory()->GetGuiLoop();
    const auto step = [&] {
        std::atomic<bool> done{false};
        MarkupFrame::Detail::PostToGuiLoop(loop, [&] {
            application->PingStepForTesting();
            done = true;
        });
        return driver->RunUntil([&] { return done.load(); }, 20s);
    };
    ASSERT_TRUE(step());
    const std::vector<const void*> callBacks = CorvaneDesktop::CallBacksForTesting();

    std::vector<std::string> disconnected;
    CorvaneDesktop::SetDisconnectObserverForTesting([&](const std::string& name) { disconnected.push_back(name); });
    fake.Stop();
    ASSERT_TRUE(step());
    EXPECT_EQ(CorvaneDesktop::ConnectedCountForTesting(), 0u);
    EXPECT_FALSE(application->Client());
    std::vector<std::string> pinLast(CorvaneDesktop::ConnectionOrder().begin() + 1,
                                     CorvaneDesktop::ConnectionOrder().end());
    pinLast.push_back("IRpcPinCode");
    EXPECT_EQ(disconnected, pinLast);
    CorvaneDesktop::SetDisconnectObserverForTesting(nullptr);

    fake.ClearRecords();
    fake.Start();
    ASSERT_TRUE(step());
    EXPECT_EQ(FirstIdentifies(fake), order);
    EXPECT_EQ(CorvaneDesktop::ConnectedCountForTesting(), 23u);
    EXPECT_EQ(CorvaneDesktop::CallBacksForTesting(), callBacks);

    driver->RequestClose(window);
    start.join();
    EXPECT_TRUE(returned);
    EXPECT_TRUE(loopRan);
    Logger::LoggerHolder::Instance().Set(nullptr);
}

}  // namespace
