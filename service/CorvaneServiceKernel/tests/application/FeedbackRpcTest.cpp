// The feedback interface over its socket: the form the module receives, with its sender and bounded texts, and the
// run's events reaching the programs.
#include "CorvaneFeedback/IDirector.h"
#include "FeedbackImpl.h"
#include "RCF/Exception.h"
#include "Rpc/CallerIdentity.h"
#include "Rpc/RpcFeedback.h"
#include "service/CorvaneServiceKernel/tests/scanning/ScanningTestSupport.h"

#include <boost/signals2/signal.hpp>

#include <unistd.h>

#include <chrono>

namespace FeedbackRpcTests {
namespace {

using HostingTests::Callbacks;
using HostingTests::ClientProgram;
using ::testing::ElementsAre;
namespace Kernel = CorvaneServiceKernel;

class RunSignals : public CorvaneFeedback::ISignals {
  public:
    boost::signals2::connection Started(const ForSender& handler) override { return started.connect(handler); }
    boost::signals2::connection Stoped(const ForSender& handler) override { return stoped.connect(handler); }
    boost::signals2::connection Failed(const ForSender& handler) override { return failed.connect(handler); }
    boost::signals2::connection Done(const ForSender& handler) override { return done.connect(handler); }
    boost::signals2::signal<void(std::uint32_t)> started, stoped, failed, done;
};

// Keeps the forms it was handed.
class FeedbackModule : public CorvaneFeedback::IDirector {
  public:
    boost::intrusive_ptr<CorvaneFeedback::ISignals> Signals() override { return signals; }
    bool Send(boost::intrusive_ptr<CorvaneFeedback::IFeedback> feedback) override {
        sent.push_back(feedback);
        return true;
    }
    void Stop() override { ++stops; }
    void Join() override {}
    bool SendsFor(std::uint32_t uid) override { return uid == runningFor; }
    bool StopFor(std::uint32_t uid) override {
        stopsFor.push_back(uid);
        return uid == runningFor;
    }
    boost::intrusive_ptr<CorvaneFeedback::IFeedback> CreateFeedback() override {
        return DllHelper::Create<CorvaneFeedback::Detail::FeedbackImpl>();
    }

    const boost::intrusive_ptr<RunSignals> signals = DllHelper::Create<RunSignals>();
    std::vector<boost::intrusive_ptr<CorvaneFeedback::IFeedback>> sent;
    int stops = 0;
    std::vector<std::uint32_t> stopsFor;
    // Whose form the module sends.
    std::uint32_t runningFor = 0;
};

class FeedbackRpcTest : public ScanningTests::ScanningFixture {};

// A form sent to a build without the feedback module is not taken for sent: the program hears it is not available.
TEST_F(FeedbackRpcTest, WithoutTheModuleASendIsRefusedAsNotAvailable) {
    Serve();
    ClientProgram<Kernel::RpcFeedbackData> program;
    Connect(program, handles_->feedbackRpc);
    try {
        program.client.Send(Kernel::Feedback());
        ADD_FAILURE() << "a form without a module to send it was taken";
    } catch (const RCF::RemoteException& error) {
        EXPECT_EQ(error.getErrorId(), RCF::RcfError_FeatureNotAvailable);
    }
    EXPECT_NO_THROW(program.client.Stop());
}

TEST_F(FeedbackRpcTest, TheFormReachesTheModuleWithItsSenderAndBoundedTexts) {
    const auto module = DllHelper::Create<FeedbackModule>();
    modules_->SetFeedback(module);
    Serve();
    ClientProgram<Kernel::RpcFeedbackData> program;
    Callbacks callbacks;
    program.receiver.on<Kernel::IRpcFeedbackSignal::Method::Started>([&] { callbacks.Add("Started"); });
    program.receiver.on<Kernel::IRpcFeedbackSignal::Method::Stoped>([&] { callbacks.Add("Stoped"); });
    program.receiver.on<Kernel::IRpcFeedbackSignal::Method::Failed>([&] { callbacks.Add("Failed"); });
    program.receiver.on<Kernel::IRpcFeedbackSignal::Method::Done>([&] { callbacks.Add("Done"); });
    Connect(program, handles_->feedbackRpc);

    Kernel::Feedback record;
    record.UserName = L"user";
    record.Email = L"user@corvane.example";
    record.Description = L"what happened";
    record.Extra = L"not sent";
    record.ProductVersion = L"11.12.945.9202";
    record.ProblemType = static_cast<CorvaneFeedback::ProblemType::Enum>(7);
    record.Product = 3;
    record.AttachLogs = true;
    record.ProgramLogs = {{L"20240103T101010PID42_CorvaneDesktop.log", "a line of the user's", 4096}};
    program.client.Send(record);
    record.UserName = std::wstring(300, L'u');
    record.Email = std::wstring(257, L'e');
    record.Description = std::wstring(64 * 1024 + 1, L'd');
    record.ProductVersion = std::wstring(65, L'v');
    record.AttachLogs = false;
    program.client.Send(record);
    program.client.Stop();

    ASSERT_EQ(module->sent.size(), 2u);
    const auto& first = *module->sent[0];
    EXPECT_EQ(first.UserName(), L"user");
    EXPECT_EQ(first.Email(), L"user@corvane.example");
    EXPECT_EQ(first.Description(), L"what happened");
    EXPECT_EQ(first.ProductVersion(), L"11.12.945.9202");
    EXPECT_EQ(first.ProblemType(), 7);
    EXPECT_EQ(first.Product(), 3);
    EXPECT_TRUE(first.AttachLogs());
    ASSERT_EQ(first.ProgramLogs().size(), 1u);
    EXPECT_EQ(first.ProgramLogs()[0].name, "20240103T101010PID42_CorvaneDesktop.log");
    EXPECT_EQ(first.ProgramLogs()[0].content, "a line of the user's");
    EXPECT_EQ(first.ProgramLogs()[0].size, 4096u);
    // The caller is this test program: its user, and the service's logs as far as that user is an administrator.
    Kernel::Detail::CallerIdentity self;
    self.uid = ::geteuid();
    self.gid = ::getegid();
    EXPECT_EQ(first.Sender().uid, static_cast<std::uint32_t>(::geteuid()));
    EXPECT_EQ(first.Sender().serviceLogs, Kernel::Detail::IsAdministrator(self));

    const auto& second = *module->sent[1];
    EXPECT_EQ(second.UserName().size(), 256u);
    EXPECT_EQ(second.Email().size(), 256u);
    EXPECT_EQ(second.Description().size(), 64u * 1024);
    EXPECT_EQ(second.ProductVersion().size(), 64u);
    EXPECT_FALSE(second.AttachLogs());
    EXPECT_TRUE(second.ProgramLogs().empty()) << "a form without logs sends none of them";
    for (const wchar_t* field : {L"the user name was cut", L"the e-mail address was cut", L"the description was cut",
                                 L"the product version was cut"})
        EXPECT_EQ(CountLinesContaining(field, Logger::LevelWarning), 1u) << field;
    EXPECT_EQ(CountLinesContaining(L"uuuu", Logger::LevelWarning), 0u) << "no line carries the form's texts";
    EXPECT_EQ(module->stops, 1);

    // A run's events reach its sender's programs, whoever sent a form since: another user's run tells this one
    // nothing.
    const auto sender = static_cast<std::uint32_t>(::geteuid());
    module->signals->started(sender + 1);
    module->signals->done(sender + 1);
    module->signals->started(sender);
    module->signals->stoped(sender);
    module->signals->failed(sender);
    module->signals->done(sender);
    ASSERT_TRUE(callbacks.WaitFor(4));
    EXPECT_THAT(callbacks.Texts(), ElementsAre("Started", "Stoped", "Failed", "Done"));
}

// The program logs a user's program sends are named as log files and bounded together by the attachment's cap: each
// entry names an entry of the archive and nothing else. Anything else is refused before the module sees it.
TEST_F(FeedbackRpcTest, ProgramLogsThatAreNoLogFilesOrPastTheCapAreRefused) {
    const auto module = DllHelper::Create<FeedbackModule>();
    modules_->SetFeedback(module);
    Serve();
    ClientProgram<Kernel::RpcFeedbackData> program;
    Connect(program, handles_->feedbackRpc);
    using Bounds = Kernel::MethodRules::FeedbackBounds;
    const std::string cap(Bounds::LogsBytes / 2 + 1, 'x');
    const struct {
        const char* what;
        std::vector<Kernel::FeedbackLog> logs;
    } refused[] = {
        {"a path", {{L"../secret.log", "x", 1}}},
        {"a folder", {{L"sub/desktop.log", "x", 1}}},
        {"a backslash", {{L"sub\\desktop.log", "x", 1}}},
        {"no log", {{L"desktop.txt", "x", 1}}},
        {"only the ending", {{L".log", "x", 1}}},
        {"a line break", {{L"desk\ntop.log", "x", 1}}},
        {"more than its file", {{L"desktop.log", "xx", 1}}},
        {"past the cap together", {{L"a.log", cap, cap.size()}, {L"b.log", cap, cap.size()}}},
        {"too many", std::vector<Kernel::FeedbackLog>(Bounds::ProgramLogsCount + 1, {L"a.log", "", 0})},
    };
    for (const auto& form : refused) {
        Kernel::Feedback record;
        record.Description = L"it broke";
        record.ProgramLogs = form.logs;
        try {
            program.client.Send(record);
            ADD_FAILURE() << form.what << " was taken";
        } catch (const RCF::RemoteException& error) {
            EXPECT_EQ(error.getErrorId(), RCF::RcfError_UserException) << form.what;
            EXPECT_EQ(error.getSubSystemError(), Kernel::MethodRules::ValueOutOfBoundsError) << form.what;
        }
    }
    EXPECT_TRUE(module->sent.empty());
}

// Every form goes to the maker's feedback service: a user sends at most 10 a day, and one that asks for the logs
// counts their cap (10 MiB) of the 64 MiB a user may send a day. Past either the form is refused with the reason and
// not handed to the module; a day later the user may send again.
TEST_F(FeedbackRpcTest, AUsersFormsPastTheirDailyShareAreRefusedWithTheReason) {
    const auto module = DllHelper::Create<FeedbackModule>();
    modules_->SetFeedback(module);
    Serve();
    auto now = std::chrono::steady_clock::now();
    handles_->feedbackRpc->Impl()->SetClockForTesting([&now] { return now; });
    ClientProgram<Kernel::RpcFeedbackData> program;
    Connect(program, handles_->feedbackRpc);
    const auto refusal = [&](const Kernel::Feedback& form) {
        try {
            program.client.Send(form);
        } catch (const RCF::RemoteException& error) {
            EXPECT_EQ(error.getErrorId(), RCF::RcfError_UserException);
            return error.getErrorString();
        }
        return std::string();
    };
    Kernel::Feedback withLogs;
    withLogs.Description = L"it broke";
    withLogs.AttachLogs = true;
    Kernel::Feedback plain = withLogs;
    plain.AttachLogs = false;
    for (int form = 0; form < 6; ++form) EXPECT_EQ(refusal(withLogs), "") << form;
    EXPECT_EQ(
        refusal(withLogs).rfind("IRpcFeedback::Send: the caller's OwnForms would hold more than 67108864 bytes", 0), 0u)
        << "a seventh form with logs";
    for (int form = 0; form < 4; ++form) EXPECT_EQ(refusal(plain), "") << form;
    EXPECT_EQ(refusal(plain).rfind("IRpcFeedback::Send: the caller's OwnForms would hold more than 10 entries", 0), 0u);
    EXPECT_EQ(module->sent.size(), 10u) << "a refused form never reaches the module";

    now += std::chrono::hours(24);
    EXPECT_EQ(refusal(withLogs), "");
    EXPECT_EQ(module->sent.size(), 11u);
}

// A request no caller can be named for is refused: never taken as the service's user, who is an administrator.
TEST(CallerIdentityTest, WithoutACallTheRequesterIsNoOne) {
    EXPECT_THROW(Kernel::Detail::RequesterUid(), RCF::Exception);
    EXPECT_THROW(Kernel::Detail::CurrentCaller(), RCF::Exception);
    EXPECT_THROW(Kernel::Detail::RequireAdministrator("CallerIdentityTest"), RCF::Exception);
}

}  // namespace
}  // namespace FeedbackRpcTests
