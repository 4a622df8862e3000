// Identification and callback connections: how a program becomes a recorded callback client of one interface,
// when it is refused, and how emissions reach (and drop) the recorded programs.

#include "CorvaneServiceKernel/IRpcApplication.h"
#include "CorvaneTestSupport/LineReader.h"
#include "HostingTestSupport.h"
#include "RCF/Exception.h"
#include "Rpc/RPCServer.h"
#include "Rpc/RpcApplication.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace HostingTests {
namespace {

using CorvaneServiceKernel::IRpcApplicationSignal;
using CorvaneServiceKernel::RcfClient;
using CorvaneServiceKernel::RpcApplication;
using CorvaneServiceKernel::RpcApplicationData;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

typedef CorvaneServiceKernel::RPCServer<RpcApplicationData, RpcApplication> ApplicationServer;
typedef ClientProgram<RpcApplicationData> ApplicationProgram;

// Restore texts as a program receives them; a program can stop reading by holding them at the gate. The state is
// shared with the program's callback thread, which may still run after the receiver went.
class RestoreReceiver {
  public:
    explicit RestoreReceiver(ApplicationProgram& program) : state_(std::make_shared<State>()) {
        program.receiver.on<IRpcApplicationSignal::Method::Restore>([state = state_](const std::wstring& text) {
            std::unique_lock<std::mutex> lock(state->mutex);
            state->changed.wait(lock, [&] { return !state->held; });
            state->texts.push_back(text);
            state->changed.notify_all();
        });
    }
    ~RestoreReceiver() { Release(); }

    void Hold() {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->held = true;
    }
    void Release() {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->held = false;
        state_->changed.notify_all();
    }
    bool WaitFor(std::size_t count) {
        std::unique_lock<std::mutex> lock(state_->mutex);
        return state_->changed.wait_for(lock, Patience, [&] { return state_->texts.size() >= count; });
    }
    std::vector<std::wstring> Texts() {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->texts;
    }

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false;
        std::vector<std::wstring> texts;
    };
    std::shared_ptr<State> state_;
};

class CallbackSendTimeout {
  public:
    explicit CallbackSendTimeout(unsigned milliseconds) : previous_(RCF::getDefaultCallbackSendTimeoutMs()) {
        RCF::setDefaultCallbackSendTimeoutMs(milliseconds);
    }
    ~CallbackSendTimeout() { RCF::setDefaultCallbackSendTimeoutMs(previous_); }

  private:
    unsigned previous_;
};

class CallbackConnections : public HostingFixture {
  protected:
    void EmitRestore(const std::wstring& text) {
        server->Impl()->EmitSignalIf(
            [&text](RcfClient<IRpcApplicationSignal>& client) { client.Restore(RCF::Oneway, text); });
    }
    std::vector<std::uint32_t> Recorded() { return server->Impl()->RecordedProcessIdsForTesting(); }
    bool WaitRecorded() {
        return WaitUntil([&] { return Recorded() == std::vector<std::uint32_t>{OwnProcessId()}; });
    }

    std::unique_ptr<ApplicationServer> server = std::make_unique<ApplicationServer>();
};

TEST_F(CallbackConnections, AnIdentifiedProgramIsRecordedAndReceivesCallbacksInOrderOnItsCallbackConnection) {
    ApplicationProgram program;
    RestoreReceiver receiver(program);
    EXPECT_FALSE(program.client.getClientStub().isConnected()) << "a client connects on its first call";
    program.Identify();
    EXPECT_TRUE(program.client.getClientStub().isConnected());
    program.OpenCallbackConnection();
    ASSERT_TRUE(WaitRecorded());
    EXPECT_FALSE(program.client.getClientStub().isConnected()) << "the identified connection now carries callbacks";
    const std::vector<LoggerTests::RecordedLine> lines = Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].component, L"CorvaneServiceKernel");
    EXPECT_EQ(
        lines[0].function,
        "CorvaneServiceKernel::Detail::SignalsEmiterImpl<CorvaneServiceKernel::RpcApplicationImplData>::Identify");
    EXPECT_EQ(lines[0].level, 2000u);

    // As a program does, it identifies again: the call goes over a fresh connection, which gets its own identity.
    program.Identify();
    EXPECT_TRUE(program.client.getClientStub().isConnected());
    EXPECT_EQ(CountLines(L"Identify from process " + std::to_wstring(OwnProcessId())), 2u);
    EXPECT_EQ(CountLines(L"Callback connection received"), 1u);

    std::vector<std::wstring> sent;
    for (int i = 0; i < 300; ++i) {
        sent.push_back(L"restore " + std::to_wstring(i));
        EmitRestore(sent.back());
    }
    ASSERT_TRUE(receiver.WaitFor(sent.size()));
    EXPECT_EQ(receiver.Texts(), sent);
    EXPECT_EQ(Recorded(), std::vector<std::uint32_t>{OwnProcessId()});
}

TEST_F(CallbackConnections, ACallbackConnectionWithoutAnAcceptedIdentifyIsRefusedAndTheServerGoesOn) {
    struct Case {
        const char* name;
        bool identify;
        std::uint32_t claimedProcessId;
    };
    for (const Case c :
         {Case{"never identified", false, 0}, Case{"claimed another process", true, OwnProcessId() + 1}}) {
        SCOPED_TRACE(c.name);
        const std::size_t refusedBefore = CountLines(L"Callback connection do not created");
        ApplicationProgram program;
        if (c.identify) {
            try {
                program.Identify(c.claimedProcessId);
                ADD_FAILURE() << "a claim of another process was accepted";
            } catch (const RCF::RemoteException& e) {
                EXPECT_EQ(e.getErrorId(), RCF::RcfError_AccessDenied);
                EXPECT_THAT(e.getErrorString(), HasSubstr(std::to_string(c.claimedProcessId)));
            }
        }
        // Turned around on the same connection, which carries no identity.
        program.OpenCallbackConnection();
        ASSERT_TRUE(WaitForLines(L"Callback connection do not created", refusedBefore + 1));
        EXPECT_TRUE(Recorded().empty());
        EmitRestore(L"nobody");
        EXPECT_EQ(program.receiver.callCount<IRpcApplicationSignal::Method::Restore>(), 0u);

        // The server serves on: the program identifies on a fresh connection and is recorded from there.
        program.Identify();
        program.OpenCallbackConnection();
        ASSERT_TRUE(WaitRecorded());
        server.reset();
        server = std::make_unique<ApplicationServer>();
    }
}

TEST_F(CallbackConnections, AProgramWhoseConnectionDiedIsDroppedOnThePipeClosedError) {
    ApplicationProgram program;
    program.Identify();
    program.OpenCallbackConnection();
    ASSERT_TRUE(WaitRecorded());

    program.CloseCallbackConnection();
    EmitRestore(L"anyone there?");
    EXPECT_TRUE(Recorded().empty());
    EXPECT_EQ(CountLines(L"Signal(" + std::to_wstring(OwnProcessId()) + L") mark with delete tag "), 1u);
    bool loggedTheError = false;
    for (const LoggerTests::RecordedLine& line : Lines())
        loggedTheError = loggedTheError || (line.message.rfind(L"RCF::Exception:", 0) == 0 && line.level == 3000);
    EXPECT_TRUE(loggedTheError);

    // Nothing more happens on later emissions.
    EmitRestore(L"again");
    EXPECT_EQ(CountLines(L"Signal(" + std::to_wstring(OwnProcessId()) + L") mark with delete tag "), 1u);
}

TEST_F(CallbackConnections, ASecondCallbackConnectionOfAProcessIsRefusedWhileTheFirstWorksAndReplacesADeadOne) {
    ApplicationProgram first;
    RestoreReceiver toFirst(first);
    first.Identify();
    first.OpenCallbackConnection();
    ASSERT_TRUE(WaitRecorded());

    ApplicationProgram second;
    RestoreReceiver toSecond(second);
    second.Identify();
    second.OpenCallbackConnection();
    ASSERT_TRUE(WaitForLines(L"Callback connection do not created", 1));
    EmitRestore(L"one");
    ASSERT_TRUE(toFirst.WaitFor(1));
    EXPECT_THAT(toFirst.Texts(), ElementsAre(L"one")) << "the connection recorded first keeps the events";

    // The first program's connection dies (it crashed) before any event found it closed; the program reconnects.
    first.CloseCallbackConnection();
    ApplicationProgram third;
    RestoreReceiver toThird(third);
    third.Identify();
    third.OpenCallbackConnection();
    ASSERT_TRUE(WaitForLines(
        L"Callback connection of process " + std::to_wstring(OwnProcessId()) + L" replaces a closed one", 1));
    EmitRestore(L"two");
    ASSERT_TRUE(toThird.WaitFor(1));
    EXPECT_THAT(toThird.Texts(), ElementsAre(L"two"));
    EXPECT_TRUE(toSecond.Texts().empty());
    EXPECT_EQ(CountLines(L"Callback connection do not created"), 1u);
    EXPECT_EQ(Recorded(), std::vector<std::uint32_t>{OwnProcessId()});
}

TEST_F(CallbackConnections, AProgramThatStopsReadingIsDroppedAfterTheSendTimeOutAndTheEmitterGoesOn) {
    ApplicationProgram stalled;
    RestoreReceiver toStalled(stalled);
    {
        // The kernel's stub of the callback connection takes the time-out when the connection is recorded.
        const CallbackSendTimeout shortTimeout(200);
        stalled.Identify();
        stalled.OpenCallbackConnection();
        ASSERT_TRUE(WaitRecorded());
    }

    toStalled.Hold();
    const std::wstring payload(256 * 1024, L'p');
    int emissions = 0;
    // The first payload holds the program's callback thread; the next ones fill the socket until a send times out.
    while (!Recorded().empty() && emissions < 100) {
        EmitRestore(payload);
        ++emissions;
    }
    EXPECT_TRUE(Recorded().empty()) << "the stalled program is still recorded after " << emissions << " emissions";
    EXPECT_EQ(CountLines(L"Signal(" + std::to_wstring(OwnProcessId()) + L") mark with delete tag "), 1u);
    toStalled.Release();

    // Dropped, the process can connect again and gets its events.
    ApplicationProgram again;
    RestoreReceiver toAgain(again);
    again.Identify();
    again.OpenCallbackConnection();
    ASSERT_TRUE(WaitRecorded());
    EmitRestore(L"back");
    ASSERT_TRUE(toAgain.WaitFor(1));
    EXPECT_THAT(toAgain.Texts(), ElementsAre(L"back"));
}

// A second program in a process of its own. It is forked before the test starts any server, while the test
// process has no other thread, and connects when told to. It reports on a pipe, one line each: "ready" once its
// callback connection is open, then every Restore text it receives ("payload" for a long one).
class ChildProgram {
  public:
    ChildProgram() {
        int control[2];
        int report[2];
        if (::pipe2(control, O_CLOEXEC) != 0 || ::pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork");
        if (pid_ == 0) {
            ::close(control[1]);
            ::close(report[0]);
            Run(control[0], report[1]);
        }
        ::close(control[0]);
        ::close(report[1]);
        control_ = control[1];
        report_ = report[0];
        lines_.Reset(report_);
    }
    ~ChildProgram() {
        if (control_ >= 0) ::close(control_);
        // Closing the control pipe ends the child; one that does not end is ended.
        if (!WaitUntil([this] { return ::waitpid(pid_, nullptr, WNOHANG) == pid_; })) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(report_);
    }

    std::uint32_t ProcessId() const { return static_cast<std::uint32_t>(pid_); }
    void Connect() { (void)!::write(control_, "c", 1); }

    // Waits for the next line the child reports; empty when none came in time.
    std::string NextLine() { return lines_.NextLine(Patience); }

  private:
    [[noreturn]] static void Run(int control, int report) {
        int status = 1;
        try {
            char command = 0;
            if (::read(control, &command, 1) == 1) {
                ApplicationProgram program;
                program.receiver.on<IRpcApplicationSignal::Method::Restore>([report](const std::wstring& text) {
                    const std::string line =
                        (text.size() > 64 ? std::string("payload") : StringHelper::ToNarrow(text)) + "\n";
                    (void)!::write(report, line.data(), line.size());
                });
                program.Identify(static_cast<std::uint32_t>(::getpid()));
                program.OpenCallbackConnection();
                (void)!::write(report, "ready\n", 6);
                while (::read(control, &command, 1) > 0) {
                }
                status = 0;
            }
        } catch (...) {
        }
        ::_exit(status);
    }

    pid_t pid_ = -1;
    int control_ = -1;
    int report_ = -1;
    CorvaneTestSupport::LineReader lines_;
};

class TwoPrograms : public HostingFixture {};

TEST_F(TwoPrograms, AreRecordedInProcessIdOrderAndAProgramThatStopsReadingDoesNotHoldUpTheOther) {
    ChildProgram child;
    ApplicationServer server;
    ApplicationProgram program;
    RestoreReceiver receiver(program);
    // Only the program that stops reading gets the short send bound, so it is let go quickly; the other keeps the
    // service's own bound. With the short bound on both, a loaded machine that left the reading child unscheduled
    // for 200 ms let both go, and the test judged the machine's load, not the service.
    {
        const CallbackSendTimeout shortTimeout(200);
        program.Identify();
        program.OpenCallbackConnection();
        ASSERT_TRUE(WaitUntil([&] {
            return server.Impl()->RecordedProcessIdsForTesting() == std::vector<std::uint32_t>{OwnProcessId()};
        }));
    }
    child.Connect();
    ASSERT_EQ(child.NextLine(), "ready");
    std::vector<std::uint32_t> both = {OwnProcessId(), child.ProcessId()};
    std::sort(both.begin(), both.end());
    ASSERT_TRUE(WaitUntil([&] { return server.Impl()->RecordedProcessIdsForTesting() == both; }));
    const auto emit = [&server](const std::wstring& text) {
        server.Impl()->EmitSignalIf(
            [&text](RcfClient<IRpcApplicationSignal>& client) { client.Restore(RCF::Oneway, text); });
    };

    emit(L"one");
    EXPECT_EQ(child.NextLine(), "one");
    ASSERT_TRUE(receiver.WaitFor(1));

    receiver.Hold();
    const std::wstring payload(256 * 1024, L'p');
    int payloads = 0;
    while (server.Impl()->RecordedProcessIdsForTesting().size() == 2 && payloads < 100) {
        emit(payload);
        ++payloads;
    }
    emit(L"after");
    EXPECT_EQ(server.Impl()->RecordedProcessIdsForTesting(), std::vector<std::uint32_t>{child.ProcessId()});
    for (int i = 0; i < payloads; ++i) ASSERT_EQ(child.NextLine(), "payload") << "payload " << i;
    EXPECT_EQ(child.NextLine(), "after") << "the other program got every callback, in order";
    receiver.Release();
}

}  // namespace
}  // namespace HostingTests
