// The client connections, the connection objects and the application connection's ping worker, against the fake
// service.

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneDesktopTest/PageTestSupport.h"
#include "CorvaneTestSupport/Wait.h"
#include "FakeService/FakeService.h"
#include "FakeService/InterfaceList.h"
#include "Logger/LoggerHolder.h"
#include "RecordingLogger.h"
#include "StringHelper/StringHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using namespace CorvaneServiceKernel;
using FakeService::Record;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class ConnectionTest : public CorvaneDesktopTest::PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        Logger::LoggerHolder::Instance().Set(logger_);
        // Steps are driven by the tests; the worker posts one at its start and then sleeps.
        CorvaneCommon::Detail::SetPingPeriodForTesting(1h);
    }
    void TearDown() override {
        // Every connection object, shut down and forgotten by the registry: the next case of this process makes
        // those it uses anew, as a new program would (the application connection's shut-down is final).
        // In table order, which ends with the application connection.
#define CORVANE_RENEW_CONNECTION(Name, member, attach, creator) CorvaneCommon::Name##Server::RenewForTesting();
        CORVANE_REMOTE_INTERFACES(CORVANE_RENEW_CONNECTION)
#undef CORVANE_RENEW_CONNECTION
        PageTest::TearDown();
        Logger::LoggerHolder::Instance().Set(nullptr);
    }

    std::vector<LoggerTests::RecordedLine> Errors() const {
        std::vector<LoggerTests::RecordedLine> errors;
        for (const LoggerTests::RecordedLine& line : logger_->Lines())
            if (line.level == Logger::LevelError) errors.push_back(line);
        return errors;
    }
    void ForgetLines() { logger_->Clear(); }

    static std::wstring ExecutablePath() {
        return StringHelper::ToWide(boost::filesystem::read_symlink("/proc/self/exe").string());
    }
    static std::int32_t OwnPid() { return static_cast<std::int32_t>(::getpid()); }

    // The records of interface I since the test last forgot them: "Identify", "callback" for a callback
    // connection; each Identify names this process and its executable.
    template <class I>
    std::vector<std::string> Sequence() {
        std::vector<std::string> sequence;
        for (const Record& record : fake_->Records()) {
            if (record.interfaceName != I::getInterfaceName()) continue;
            EXPECT_EQ(record.peerPid, OwnPid());
            if (record.kind == Record::Kind::CallbackConnection) {
                sequence.push_back("callback");
                continue;
            }
            sequence.push_back(record.IsIdentify() ? "Identify" : std::to_string(record.methodId));
            if (record.IsIdentify()) {
                EXPECT_EQ((FakeService::FakeService::Arguments<typename I::Method::Identify>(record)),
                          std::make_tuple(static_cast<std::uint32_t>(OwnPid()), ExecutablePath()));
            }
        }
        return sequence;
    }

    // Whether the callback connection of I answers: a request for callback 0 (its arguments left at their
    // defaults) is answered, or refused as unknown where the callback interface declares none.
    template <class I>
    bool CallbackAnswers() {
        const std::vector<int> outcomes = fake_->SendRaw<I>(0);
        return outcomes.size() == 1 &&
               (outcomes[0] == RCF::RcfError_Ok || outcomes[0] == RCF::RcfError_UnknownFunction);
    }

    std::unique_ptr<FakeService::FakeService> fake_ = std::make_unique<FakeService::FakeService>();
    boost::shared_ptr<LoggerTests::RecordingLogger> logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
};

typedef RPCClient<RpcScannerData, CorvaneCommon::Detail::ScannerServerCallBack> ScannerConnection;

TEST_F(ConnectionTest, ServiceDownLogsOneLineLeavesNoStubAndIsConnectedSaysNothing) {
    fake_.reset();
    ScannerConnection connection;
    const std::vector<LoggerTests::RecordedLine> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].component, L"CorvaneDesktop");
    EXPECT_EQ(errors[0].function,
              "CorvaneServiceKernel::RPCClient<struct CorvaneServiceKernel::RpcScannerData,class "
              "CorvaneCommon::Detail::ScannerServerCallBackImpl<class CorvaneCommon::Detail::ScannerCallBackImplTag> "
              ">::Connect");
    EXPECT_THAT(errors[0].message, StartsWith(L"RCF::Exception:"));
    EXPECT_FALSE(connection.Client());
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(ConnectionTest, ConnectingIdentifiesAroundTheCallbackConnectionAndALiveConnectionStaysAsItIs) {
    ScannerConnection connection;
    EXPECT_EQ(Sequence<IRpcScanner>(), (std::vector<std::string>{"Identify", "callback", "Identify"}));
    const auto client = connection.Client();
    connection.Connect();
    EXPECT_EQ(connection.Client(), client);
    EXPECT_EQ(Sequence<IRpcScanner>().size(), 3u);
    // The service answers the callback request before it takes the connection over on its own thread: its count
    // is waited for, then it must stay at the one connection.
    ASSERT_TRUE(fake_->WaitForCallbackClients<IRpcScanner>(1));
    EXPECT_EQ(fake_->CallbackClients<IRpcScanner>(), 1u);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ConnectionTest, DisconnectStopsTheCallbackServerAndTwiceChangesNothing) {
    ScannerConnection connection;
    const auto callBack = connection.CallBack();
    ASSERT_TRUE(fake_->WaitForCallbackClients<IRpcScanner>(1));
    connection.Disconnect();
    EXPECT_FALSE(connection.Client());
    connection.Disconnect();
    EXPECT_FALSE(connection.Client());
    EXPECT_EQ(connection.CallBack(), callBack);
    EXPECT_FALSE(CallbackAnswers<IRpcScanner>());
    EXPECT_TRUE(Errors().empty());
}

// Every connection object of the interface table, after the service restarted.
template <class Data>
struct Row {
    typedef typename CorvaneCommon::Detail::ConnectionOf<Data>::Type ServerType;
    typedef typename Data::Interface InterfaceType;
};

template <class T>
class ConnectionObjectTest : public ConnectionTest {};

using namespace CorvaneCommon;
typedef FakeService::Apply<::testing::Types, Row, FakeService::InterfaceData>::Type Rows;
TYPED_TEST_SUITE(ConnectionObjectTest, Rows);

TYPED_TEST(ConnectionObjectTest, RebuildsAfterARestartWithTheSameCallBackObject) {
    typedef typename TypeParam::InterfaceType I;
    const auto server = TypeParam::ServerType::Instance();
    ASSERT_TRUE(server->Client());
    const auto callBack = server->CallBack();

    this->fake_->Stop();
    this->fake_->ClearRecords();
    this->fake_->Start();
    EXPECT_FALSE(server->IsConnected());
    const std::vector<LoggerTests::RecordedLine> errors = this->Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0].function, ::testing::EndsWith("::IsConnected"));

    server->Connect();
    EXPECT_EQ(this->template Sequence<I>(), (std::vector<std::string>{"Identify", "callback", "Identify"}));
    EXPECT_EQ(server->CallBack(), callBack);
    ASSERT_TRUE(this->fake_->template WaitForCallbackClients<I>(1));
    EXPECT_TRUE(this->template CallbackAnswers<I>());
    server->Shutdown();
}

TEST_F(ConnectionTest, ACallbackAfterARestartReachesASlotConnectedBefore) {
    const auto server = ApplicationServer::Instance();
    int closes = 0;
    server->CallBack()->ConnectClose([&] { ++closes; });
    fake_->Stop();
    fake_->Start();
    server->Connect();
    ASSERT_TRUE(fake_->WaitForCallbackClients<IRpcApplication>(1));
    EXPECT_EQ((fake_->Emit<IRpcApplicationSignal::Method::Close>()), 1u);
    EXPECT_TRUE(driver_->RunUntil([&] { return closes == 1; }, 20s));
}

// The ping worker, with the steps driven by the test.
class PingTest : public ConnectionTest {
  protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        server_ = ApplicationServer::Instance();
        server_->OnConnected([this] { journal_.push_back("connected"); });
        server_->OnStarted([this] { journal_.push_back("started"); });
        server_->OnDisconnected([this] { journal_.push_back("disconnected"); });
    }
    void TearDown() override {
        server_->Shutdown();
        server_.reset();
        ConnectionTest::TearDown();
    }

    std::size_t Starts() const {
        return fake_->Count([](const Record& record) { return record.Is<IRpcApplication::Method::Start>(); });
    }

    boost::intrusive_ptr<ApplicationServer> server_;
    std::vector<std::string> journal_;
};

TEST_F(PingTest, TheFirstStepStartsOnceAndRaisesConnectedThenStarted) {
    server_->PingStepForTesting();
    EXPECT_EQ(Starts(), 1u);
    EXPECT_EQ(journal_, (std::vector<std::string>{"connected", "started"}));
    server_->PingStepForTesting();
    EXPECT_EQ(Starts(), 1u);
    EXPECT_EQ(journal_.size(), 2u);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PingTest, AServiceAwayForNStepsGivesNLinesAndOneDisconnectedThenItsReturnOneStart) {
    server_->PingStepForTesting();
    journal_.clear();
    fake_->Stop();
    for (int step = 0; step < 4; ++step) server_->PingStepForTesting();
    EXPECT_EQ(Errors().size(), 4u);
    EXPECT_EQ(Errors()[0].function, CorvaneCommon::Detail::PingStepFunctionName);
    EXPECT_EQ(journal_, (std::vector<std::string>{"disconnected"}));
    EXPECT_FALSE(server_->Client());

    fake_->Start();
    server_->PingStepForTesting();
    EXPECT_EQ(journal_, (std::vector<std::string>{"disconnected", "connected", "started"}));
    EXPECT_EQ(Starts(), 2u);
}

// Pages whose words follow the clock look at it again on every step that reaches the service, the one that connects
// after its Started; none while the service is away, and a tick whose slot fails keeps the connection.
TEST_F(PingTest, EveryStepThatReachesTheServiceTicksAfterStartedAndNoneWhileItIsAway) {
    server_->OnTick([this] { journal_.push_back("tick"); });
    server_->PingStepForTesting();
    server_->PingStepForTesting();
    EXPECT_EQ(journal_, (std::vector<std::string>{"connected", "started", "tick", "tick"}));
    journal_.clear();
    fake_->Stop();
    server_->PingStepForTesting();
    server_->PingStepForTesting();
    EXPECT_EQ(journal_, (std::vector<std::string>{"disconnected"}));
    fake_->Start();
    server_->OnTick([] { throw RCF::RemoteException(RCF::RcfError_FeatureNotAvailable, "no module"); });
    server_->PingStepForTesting();
    server_->PingStepForTesting();
    EXPECT_EQ(journal_, (std::vector<std::string>{"disconnected", "connected", "started", "tick", "tick"}));
    EXPECT_TRUE(server_->Client());
}

// The stub the object was made with was seen as a reachable service, so the Start it fails on drops it and says so,
// once. A stub a later step makes and drops again on a failing Start was seen by nobody: nothing is raised, and the
// step after tries again.
TEST_F(PingTest, AFailingStartDropsTheConnectionSaysSoOnceAndTheNextStepTriesAgain) {
    fake_->Fail<IRpcApplication::Method::Start>(RCF::RcfError_FeatureNotAvailable, "not in this build");
    server_->PingStepForTesting();
    EXPECT_EQ(journal_, (std::vector<std::string>{"disconnected"}));
    EXPECT_FALSE(server_->Client());
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].message, L"RCF::RemoteException:not in this build");

    server_->PingStepForTesting();
    EXPECT_EQ(journal_.size(), 1u);
    EXPECT_FALSE(server_->Client());
    EXPECT_EQ(Errors().size(), 2u);

    fake_->ClearScripts();
    server_->PingStepForTesting();
    EXPECT_EQ(journal_, (std::vector<std::string>{"disconnected", "connected", "started"}));
    EXPECT_EQ(Starts(), 3u);
}

TEST_F(PingTest, AStartedSlotsRemoteErrorIsLoggedTheNextSlotRunsAndTheServiceStays) {
    server_->OnStarted([] { throw RCF::RemoteException(RCF::RcfError_FeatureNotAvailable, "no module"); });
    server_->OnStarted([this] { journal_.push_back("after"); });
    server_->PingStepForTesting();
    EXPECT_EQ(journal_, (std::vector<std::string>{"connected", "started", "after"}));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].message, L"RCF::RemoteException:no module");
    EXPECT_TRUE(server_->Client());
    server_->PingStepForTesting();
    EXPECT_EQ(journal_.size(), 3u);
}

// A page that attaches after the connection came up (on a normal start the first step runs before the pages
// load; a frame may load on a later navigation) is called once, on the loop, in the order of attachment.
TEST_F(PingTest, SlotsAttachedAfterTheConnectionCameUpAreCalledOnceOnTheLoopInTheirOrder) {
    server_->PingStepForTesting();
    journal_.clear();
    server_->OnStarted([this] { journal_.push_back("started 1"); });
    server_->OnConnected([this] { journal_.push_back("connected 2"); });
    server_->OnStarted([this] { journal_.push_back("started 3"); });
    EXPECT_TRUE(journal_.empty()) << "called inside the attaching page's own handler";
    RunUntilIdle();
    EXPECT_EQ(journal_, (std::vector<std::string>{"started 1", "connected 2", "started 3"}));
    server_->PingStepForTesting();
    RunUntilIdle();
    EXPECT_EQ(journal_.size(), 3u);
}

// Attached while the service's signals are being raised: each slot hears the signal exactly once.
TEST_F(PingTest, SlotsAttachedWhileConnectedOrStartedIsRaisedHearStartedOnce) {
    server_->OnConnected([this] { server_->OnStarted([this] { journal_.push_back("from connected"); }); });
    bool nested = false;
    server_->OnStarted([this, &nested] {
        if (nested) return;
        nested = true;
        server_->OnStarted([this] { journal_.push_back("from started"); });
    });
    server_->PingStepForTesting();
    RunUntilIdle();
    EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "from connected"), 1);
    EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "from started"), 1);
}

TEST_F(PingTest, ALateCallIsDroppedWhenTheConnectionIsLostOrTheSlotDisconnectedBeforeItRuns) {
    server_->PingStepForTesting();
    journal_.clear();
    server_->OnStarted([this] { journal_.push_back("late"); });
    boost::signals2::connection dropped = server_->OnStarted([this] { journal_.push_back("dropped"); });
    dropped.disconnect();
    fake_->Stop();
    server_->PingStepForTesting();
    RunUntilIdle();
    EXPECT_EQ(journal_, (std::vector<std::string>{"disconnected"}));
    // The service's return raises Started for it, once.
    fake_->Start();
    server_->PingStepForTesting();
    RunUntilIdle();
    EXPECT_EQ(journal_, (std::vector<std::string>{"disconnected", "connected", "started", "late"}));
}

// The service goes between the object's making (its stub) and the first step: the step that drops the stub says so.
TEST_F(PingTest, ASlotAttachedBeforeTheConnectionWaitsForIt) {
    fake_->Stop();
    server_->PingStepForTesting();
    server_->OnStarted([this] { journal_.push_back("early"); });
    RunUntilIdle();
    EXPECT_EQ(journal_, (std::vector<std::string>{"disconnected"}));
    fake_->Start();
    server_->PingStepForTesting();
    RunUntilIdle();
    EXPECT_EQ(journal_, (std::vector<std::string>{"disconnected", "connected", "started", "early"}));
}

TEST_F(PingTest, ShutdownInterruptsTheWorkersSleep) {
    const auto begin = std::chrono::steady_clock::now();
    server_->Shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 10s);
    EXPECT_FALSE(server_->Client());
}

TEST(PingExitTest, AProcessThatNeverRunsTheLoopJoinsItsWorkerAtExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CorvaneCommon::Detail::SetPingPeriodForTesting(1h);
            FakeService::FakeService fake;
            ApplicationServer::Instance();
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}

TEST_F(ConnectionTest, AServiceThatHangsLeavesAtMostOneStepPending) {
    RCF::setDefaultRemoteCallTimeoutMs(100);
    CorvaneCommon::Detail::SetPingPeriodForTesting(1ms);
    fake_->Hang<IRpcApplication::Method::Start>();
    const auto server = ApplicationServer::Instance();
    // The user-interface thread is held up: the worker beats many times meanwhile.
    ASSERT_TRUE(CorvaneTestSupport::PollUntil([&] { return server->WorkerTicksForTesting() >= 50; }));
    ASSERT_TRUE(driver_->RunUntil([&] { return server->StepsRunForTesting() >= 3; }, 20s));
    EXPECT_EQ(server->MostPendingStepsForTesting(), 1u);
    server->Shutdown();
    RCF::setDefaultRemoteCallTimeoutMs(10000);
}

}  // namespace

namespace {

// The worker beats while the main thread registers the other connection objects: the worker uses only the loop it
// was handed, never the registry (run under ThreadSanitizer to see it).
TEST_F(ConnectionTest, ConnectionObjectsMadeWhileTheWorkerBeatsLeaveTheRegistryToTheMainThread) {
    CorvaneCommon::Detail::SetPingPeriodForTesting(1ms);
    const auto application = ApplicationServer::Instance();
#define CORVANE_MAKE_CONNECTION(Name, member, attach, creator) Name##Server::Instance();
    CORVANE_REMOTE_INTERFACES(CORVANE_MAKE_CONNECTION)
#undef CORVANE_MAKE_CONNECTION
    EXPECT_TRUE(driver_->RunUntil([&] { return application->StepsRunForTesting() >= 3; }, 20s));
    EXPECT_TRUE(application->Connected());
    application->Shutdown();
}

}  // namespace
