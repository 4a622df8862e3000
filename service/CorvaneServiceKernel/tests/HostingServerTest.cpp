// One interface server: what its object is handed before it serves, who the caller is during a call, and the
// order in which it goes.

#include "CorvaneServiceKernel/IRpcIncompatibles.h"
#include "ExceptionHelper/Exception.h"
#include "HostingTestSupport.h"
#include "RCF/Exception.h"
#include "Rpc/RPCServer.h"
#include "Rpc/RpcIncompatibles.h"
#include "Rpc/SignalsEmiter.h"

#include <gmock/gmock.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace HostingTests {
namespace {

using CorvaneServiceKernel::IRpcIncompatibles;
using CorvaneServiceKernel::RpcIncompatiblesData;

// The emitter base takes its interface through this trait. Probe and the test that calls
// GetClientProcessId without a server use the same instantiation.
struct ProbeImplData {
    typedef RpcIncompatiblesData Data;
};

// What the test sees of a probe, also after the probe is gone.
struct ProbeState {
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by mutex, as are the counters below. While it is true, a call that has entered the
    // probe waits there until Release.
    bool holdCalls = false;
    int callsInside = 0;
    bool destroyed = false;
    // -1 stands for a probe that was never destroyed, so the expected 0 can only come from the
    // destructor.
    int callsInsideWhenDestroyed = -1;
    // Starts as true, the failing value, so the test also fails if the prepare function never ran.
    bool socketServedWhenPrepared = true;

    // False means that no call got in within Patience. The probe counts itself in before it waits,
    // so true means a call really is inside the object.
    bool WaitInside() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, Patience, [this] { return callsInside > 0; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(mutex);
        holdCalls = false;
        changed.notify_all();
    }
};

// A server object whose one method answers with the caller's process id as Identify recorded it (in `Code`),
// and can hold its calls.
class Probe : public CorvaneServiceKernel::Detail::SignalsEmiterImpl<ProbeImplData> {
  public:
    // The state is null until the prepare function in Serve has set it, so a probe that goes
    // before that records nothing.
    ~Probe() {
        if (!state) return;
        std::lock_guard<std::mutex> lock(state->mutex);
        state->destroyed = true;
        state->callsInsideWhenDestroyed = state->callsInside;
    }

    void GetIncompatibles(std::vector<CorvaneServiceKernel::Incompatible>& list) {
        {
            std::unique_lock<std::mutex> lock(state->mutex);
            // Counted and announced before the wait, otherwise WaitInside could not see a held
            // call. The wait gives the mutex up, so the test can look at the state meanwhile.
            ++state->callsInside;
            state->changed.notify_all();
            state->changed.wait(lock, [this] { return !state->holdCalls; });
        }
        CorvaneServiceKernel::Incompatible caller;
        caller.Product = L"caller";
        try {
            // Throws when the connection carries no identity. The catch only takes the call out of
            // the count again and passes the error on to the caller.
            caller.Code = static_cast<std::int32_t>(GetClientProcessId());
        } catch (...) {
            std::lock_guard<std::mutex> lock(state->mutex);
            --state->callsInside;
            throw;
        }
        list.push_back(caller);
        std::lock_guard<std::mutex> lock(state->mutex);
        --state->callsInside;
    }

    std::shared_ptr<ProbeState> state;
};

typedef CorvaneServiceKernel::RPCServer<RpcIncompatiblesData, Probe> ProbeServer;

class InterfaceServer : public HostingFixture {
  protected:
    std::unique_ptr<ProbeServer> Serve() {
        // The prepare function runs while the server is being constructed and gives the probe the
        // fixture's state, which outlives both server and probe.
        return std::make_unique<ProbeServer>([this](Probe& probe) {
            probe.state = state;
            state->socketServedWhenPrepared = Exists(SocketPath<IRpcIncompatibles>());
        });
    }

    std::shared_ptr<ProbeState> state = std::make_shared<ProbeState>();
};

TEST_F(InterfaceServer, TheObjectIsPreparedBeforeItsSocketIsServed) {
    const std::unique_ptr<ProbeServer> server = Serve();
    EXPECT_FALSE(state->socketServedWhenPrepared);
    EXPECT_TRUE(Exists(SocketPath<IRpcIncompatibles>()));
    // The object that was prepared is the same one the server hands out afterwards.
    EXPECT_EQ(server->Impl()->state, state);
}

TEST_F(InterfaceServer, GetClientProcessIdIsTheProcessThatIdentifiedOnTheConnection) {
    const std::unique_ptr<ProbeServer> server = Serve();
    ClientProgram<RpcIncompatiblesData> program;
    std::vector<CorvaneServiceKernel::Incompatible> answer;
    try {
        // The client connects by itself on this call, so it arrives without any Identify. The
        // exception thrown inside the probe comes back as a remote user exception that carries its
        // text.
        program.client.GetIncompatibles(answer);
        ADD_FAILURE() << "a connection without identity had a process id";
    } catch (const RCF::RemoteException& e) {
        EXPECT_EQ(e.getErrorId(), RCF::RcfError_UserException);
        EXPECT_EQ(e.getErrorString(), "GetClientProcessId");
    }

    program.Identify();
    program.client.GetIncompatibles(answer);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(static_cast<std::uint32_t>(answer[0].Code), OwnProcessId());

    // The identity belongs to the connection: a fresh one starts without.
    program.client.getClientStub().disconnect();
    // The call connects anew by itself, but nothing repeats the Identify, so the probe finds no
    // process id again.
    EXPECT_THROW(program.client.GetIncompatibles(answer), RCF::RemoteException);
}

TEST(GetClientProcessId, ThrowsOnAThreadThatServesNoCall) {
    try {
        // Called directly on the test's thread, so the local exception type arrives here and not
        // the RemoteException that a client would see.
        CorvaneServiceKernel::Detail::SignalsEmiterImpl<ProbeImplData>::GetClientProcessId();
        ADD_FAILURE() << "no exception";
    } catch (const ExceptionHelper::Exception& e) {
        EXPECT_STREQ(e.what(), "GetClientProcessId");
    }
}

TEST_F(InterfaceServer, GoingAwayStopsServingAndWaitsForRunningCallsBeforeTheObjectGoes) {
    std::unique_ptr<ProbeServer> server = Serve();
    // Set before the caller thread exists, so no call can be reading it yet and no lock is needed.
    state->holdCalls = true;
    std::atomic<bool> answered{false};
    std::thread caller([&] {
        ClientProgram<RpcIncompatiblesData> program;
        program.Identify();
        std::vector<CorvaneServiceKernel::Incompatible> answer;
        try {
            program.client.GetIncompatibles(answer);
            answered = answer.size() == 1;
        } catch (const RCF::Exception& e) {
            ADD_FAILURE() << e.getErrorString();
        }
    });
    ASSERT_TRUE(state->WaitInside());

    // The reset blocks until the held call is done, so it needs a thread of its own: on the test's
    // thread, Release below would never be reached.
    std::thread stopper([&] { server.reset(); });
    // The socket goes first; the object stays while its call runs.
    EXPECT_TRUE(WaitUntil([] { return !Exists(SocketPath<IRpcIncompatibles>()); }));
    {
        // The block must end before Release, which takes the same mutex and would otherwise wait
        // for this thread forever.
        std::lock_guard<std::mutex> lock(state->mutex);
        EXPECT_FALSE(state->destroyed) << "the object went while a call was running in it";
    }
    state->Release();
    stopper.join();
    caller.join();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(state->destroyed);
    // The destructor saw no call inside; 1 would mean that it ran alongside the held call.
    EXPECT_EQ(state->callsInsideWhenDestroyed, 0);
}

TEST_F(InterfaceServer, ASocketFolderThatIsNotTheServicesOwnFailsTheStart) {
    struct Case {
        const char* name;
        mode_t mode;
        bool foreignOwner;
    };
    // Each case breaks one condition only: 0775 adds the group's write bit to 0755, 0757 adds the
    // one for others, and the last keeps 0755 but changes the owner.
    for (const Case c : {Case{"group-writable", 0775, false}, Case{"other-writable", 0757, false},
                         Case{"owned by another user", 0755, true}}) {
        SCOPED_TRACE(c.name);
        CorvaneTestSupport::TemporaryFolder temporary;
        std::string folder = temporary.Path().string() + "/rpc";
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        // The mode given to mkdir is cut by the umask (0775 becomes 0755 under 022), so the mode
        // under test is set by chmod, which is not.
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        if (c.foreignOwner) {
            // Giving a folder to another user takes root's rights, so an ordinary user needs a
            // folder that already belongs to someone else.
            if (::geteuid() == 0) {
                ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
            } else {
                // Any folder that is not ours does; this one is root's, and nothing is written when it is refused.
                folder = "/usr";
            }
        }
        const CorvaneTestSupport::ScopedEnvironment environment("CORVANE_RPC_DIR", folder);
        try {
            Serve();
            ADD_FAILURE() << "the server started";
        } catch (const RCF::Exception& e) {
            EXPECT_EQ(e.getErrorId(), RCF::RcfError_SocketFolder) << e.getErrorString();
        }
        EXPECT_FALSE(Exists(SocketPath<IRpcIncompatibles>()));
    }
}

}  // namespace
}  // namespace HostingTests
