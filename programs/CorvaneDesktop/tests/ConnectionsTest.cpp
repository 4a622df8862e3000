// The connections as the start makes them, as the application connection's signals connect and drop them all, and
// the second instance's hand-over, against the fake service.

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneDesktop/Connections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktopTest/PageTestSupport.h"
#include "FakeService/FakeService.h"
#include "Logger/LoggerHolder.h"
#include "RecordingLogger.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using FakeService::Record;

// Runs the desktop's connections against an in-process fake service and checks them by the calls
// the fake recorded. The fake is a member, so it is up before SetUp and before the first
// connection is tried. Pings are stepped by hand, and a step after the service stops or starts is
// what drops or remakes the connections. The remaining tests send a second instance's restore
// request with the service up, down and refusing, and check what arrives and what is logged.
class StartConnectionsTest : public CorvaneDesktopTest::PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        Logger::LoggerHolder::Instance().Set(logger_);
        // With an hour between pings, the periodic ping stays out of the way and the tests decide
        // when a loss or return is noticed.
        CorvaneCommon::Detail::SetPingPeriodForTesting(1h);
    }
    void TearDown() override {
        // Connections end first, while the fake service and the logger still exist.
        CorvaneDesktop::EndConnectionsForTesting();
        PageTest::TearDown();
        Logger::LoggerHolder::Instance().Set(nullptr);
    }

    // The interfaces in the order their first Identify reached the fake.
    std::vector<std::string> IdentifyOrder() const {
        std::vector<std::string> order;
        for (const Record& record : fake_->Records()) {
            if (!record.IsIdentify()) continue;
            // Repeated calls of an interface are ignored, so the list holds each name once, at its
            // first appearance.
            if (std::find(order.begin(), order.end(), record.interfaceName) == order.end())
                order.push_back(record.interfaceName);
        }
        return order;
    }

    std::unique_ptr<FakeService::FakeService> fake_ = std::make_unique<FakeService::FakeService>();
    boost::shared_ptr<LoggerTests::RecordingLogger> logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
};

TEST_F(StartConnectionsTest, TheServiceGoingAndComingDropsEveryConnectionPinLastAndRemakesThemPinFirst) {
    const auto application = CorvaneCommon::ApplicationServer::Instance();
    // Both handlers are connected before CreateConnections, so they are in place for the first
    // connection.
    application->OnConnected(&CorvaneDesktop::ConnectAll);
    application->OnDisconnected(&CorvaneDesktop::DisconnectAll);
    CorvaneDesktop::CreateConnections();
    std::vector<std::string> expected = {"IRpcApplication"};
    expected.insert(expected.end(), CorvaneDesktop::ConnectionOrder().begin(), CorvaneDesktop::ConnectionOrder().end());
    EXPECT_EQ(IdentifyOrder(), expected);
    ASSERT_EQ(CorvaneDesktop::ConnectionOrder().size(), 23u);
    EXPECT_EQ(CorvaneDesktop::ConnectionOrder().front(), "IRpcPinCode");
    EXPECT_EQ(CorvaneDesktop::ConnectedCountForTesting(), 23u);
    // Kept to compare after the reconnect: the remade connections must use the same call-back
    // objects, not new ones.
    const std::vector<const void*> callBacks = CorvaneDesktop::CallBacksForTesting();
    application->PingStepForTesting();

    std::vector<std::string> disconnected;
    CorvaneDesktop::SetDisconnectObserverForTesting([&](const std::string& name) { disconnected.push_back(name); });
    fake_->Stop();
    // Stopping the fake is noticed by this step, which finds the service gone and sets off the
    // disconnecting.
    application->PingStepForTesting();
    // The expected order is the connecting order without its first entry, which is then added at
    // the end: 22 names, then IRpcPinCode.
    std::vector<std::string> pinLast(CorvaneDesktop::ConnectionOrder().begin() + 1,
                                     CorvaneDesktop::ConnectionOrder().end());
    pinLast.push_back("IRpcPinCode");
    EXPECT_EQ(disconnected, pinLast);
    EXPECT_EQ(CorvaneDesktop::ConnectedCountForTesting(), 0u);
    EXPECT_FALSE(application->Client());

    // Without this, IdentifyOrder would still find the first round's calls and prove nothing about
    // the second.
    fake_->ClearRecords();
    fake_->Start();
    application->PingStepForTesting();
    EXPECT_EQ(IdentifyOrder(), expected);
    EXPECT_EQ(CorvaneDesktop::ConnectedCountForTesting(), 23u);
    EXPECT_EQ(CorvaneDesktop::CallBacksForTesting(), callBacks);
    // The observer refers to a local list, so it is removed before that list goes and before
    // TearDown ends the connections.
    CorvaneDesktop::SetDisconnectObserverForTesting(nullptr);
}

TEST_F(StartConnectionsTest, ASecondInstanceSendsRestoreOnceWithItsText) {
    CorvaneDesktop::Main::RestoreApplication(L"aliceCorvaneDesktop.exe");
    // Keeps only the Restore calls, since the fake also records others, such as Identify.
    const std::vector<Record> restores = [&] {
        std::vector<Record> found;
        for (const Record& record : fake_->Records())
            if (record.Is<CorvaneServiceKernel::IRpcApplication::Method::Restore>()) found.push_back(record);
        return found;
    }();
    ASSERT_EQ(restores.size(), 1u);
    EXPECT_EQ(std::get<0>(FakeService::FakeService::Arguments<CorvaneServiceKernel::IRpcApplication::Method::Restore>(
                  restores[0])),
              L"aliceCorvaneDesktop.exe");
}

TEST_F(StartConnectionsTest, ASecondInstanceWithTheServiceDownSendsAndLogsNothingOfTheRestore) {
    fake_.reset();
    // The application connection is created first and its lines are cleared, so what remains in
    // the log can come only from RestoreApplication.
    CorvaneCommon::ApplicationServer::Instance();
    logger_->Clear();
    CorvaneDesktop::Main::RestoreApplication(L"aliceCorvaneDesktop.exe");
    EXPECT_TRUE(logger_->Lines().empty());
}

TEST_F(StartConnectionsTest, ARestoreTheServiceRefusesIsLoggedUnderItsFunctionName) {
    // The fake answers the Restore call with an error, so the request reaches the service and
    // fails there, unlike in the test before.
    fake_->Fail<CorvaneServiceKernel::IRpcApplication::Method::Restore>(RCF::RcfError_AccessDenied, "refused");
    CorvaneDesktop::Main::RestoreApplication(L"aliceCorvaneDesktop.exe");
    const std::vector<LoggerTests::RecordedLine> lines = logger_->Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].function, "CorvaneDesktop::Main::RestoreApplication");
    // The message is the exception's type, a colon and the text given to Fail.
    EXPECT_EQ(lines[0].message, L"RCF::RemoteException:refused");
}

}  // namespace
