#pragma once

#include "CorvaneClient/CorvaneCommon/Detail/ServerImplBase.h"
#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "CorvaneClient/MarkupFrame/GuiLoopAction.h"
#include "CorvaneServiceKernel/IRpcApplication.h"

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

namespace CorvaneCommon {
namespace Detail {

// The period of the ping worker, for every application connection made from now on; 2000 ms unless a test set
// another.
std::chrono::milliseconds PingPeriod();
void SetPingPeriodForTesting(std::chrono::milliseconds period);

// The function name the ping step logs under.
extern const char* const PingStepFunctionName;
extern const char* const SlotFunctionName;

// The process's connection to `IRpcApplication`, which also follows the service: a worker posts a ping step to
// the user-interface loop every period; the step pings (or reconnects), calls `Start` once per new connection
// and raises Connected then Started when the service becomes reachable, Disconnected when it is lost.
//
// Threads: the constructor starts the worker, Shutdown interrupts its sleep and joins it; nothing else ends it.
// The worker only posts: it was handed the loop on the constructing (main) thread and keeps that counted
// reference until it is joined, so it never touches the singleton registry. At most one step is pending (posted
// and not yet finished): a step that waits on a service that does not answer is not joined by a pile of others.
// The steps, the signals and their slots run on the user-interface thread; the recursive mutex guards the
// connected flag and is held while `Start` runs and the signals are raised, so a slot may call back in.
template <class Tag>
class ApplicationServerImpl
    : public ServerImplBase<ApplicationServerImpl<Tag>, CorvaneServiceKernel::RpcApplicationData,
                            ApplicationServerCallBack> {
    typedef ServerImplBase<ApplicationServerImpl<Tag>, CorvaneServiceKernel::RpcApplicationData,
                           ApplicationServerCallBack>
        Base;

  public:
    typedef boost::signals2::signal<void()> Signal;

    // A slot attached while the connection is up, after its Connected or Started was raised, missed that signal:
    // it is called once, on the user-interface loop after what is queued there now, in the order of attachment,
    // unless the connection drops before (the next Connected or Started reaches it then) or it is disconnected.
    // So a page that loads after the service was reached, on a normal start or on a later navigation, fills in as
    // one that loaded before.
    boost::signals2::connection OnConnected(const boost::function<void()>& slot) {
        return Attach(connectedSignal_, connectedRaised_, slot);
    }
    boost::signals2::connection OnDisconnected(const boost::function<void()>& slot) {
        return disconnectedSignal_.connect(Guarded(slot));
    }
    boost::signals2::connection OnStarted(const boost::function<void()>& slot) {
        return Attach(startedSignal_, startedRaised_, slot);
    }
    // Raised after every step that found the service reachable (once a period, after Started on the step that
    // connected): a page whose words depend on the time of day (the next scheduled scan, a lock-out's seconds) looks
    // at its clock again. Nothing is raised while the service is away.
    boost::signals2::connection OnTick(const boost::function<void()>& slot) {
        return tickSignal_.connect(Guarded(slot));
    }

    // Runs once (the exit handler's call; a test may call it first).
    void Shutdown() override {
        if (shutDown_.exchange(true)) return;
        this->connection_.CallBack()->ClearGuiLoop();
        {
            std::lock_guard<std::mutex> lock(workerMutex_);
            stopWorker_ = true;
        }
        workerWake_.notify_all();
        if (worker_.joinable()) worker_.join();
        loop_.reset();
        this->connection_.Disconnect();
        this->connection_.ReleaseInit();
        // The reference the worker's posts relied on; queued steps keep their own.
        this->Release();
    }

    bool Connected() const {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        return connected_;
    }

    // The step as the worker's post runs it.
    void PingStepForTesting() { PingStep(); }
    // How many steps ran, and how many times the worker woke (posting or skipping).
    std::size_t StepsRunForTesting() const { return stepsRun_; }
    std::size_t WorkerTicksForTesting() const { return workerTicks_; }
    // The most steps that were ever pending at once.
    std::size_t MostPendingStepsForTesting() const { return mostPending_; }

  private:
    friend class SingletonHelper::RegistryItem<ApplicationServerImpl<Tag>>;

    ApplicationServerImpl() : loop_(this->connection_.CallBack()->GuiLoop()), period_(PingPeriod()) {
        // Held until Shutdown: a step the worker posts before the registry took its reference cannot be the
        // last to let the object go.
        this->AddRef();
        worker_ = std::thread([this] { PingProc(); });
    }

    void PingProc() {
        std::unique_lock<std::mutex> lock(workerMutex_);
        while (!stopWorker_) {
            lock.unlock();
            ++workerTicks_;
            PostStep();
            lock.lock();
            workerWake_.wait_for(lock, period_, [this] { return stopWorker_; });
        }
    }

    void PostStep() {
        // The last step still waits (queued, or blocked on the service): skip this beat.
        if (stepPending_.exchange(true)) return;
        NotePending(+1);
        boost::intrusive_ptr<ApplicationServerImpl> self(this);
        MarkupFrame::Detail::PostToGuiLoop(loop_, [self] {
            if (!self->shutDown_) self->PingStep();
            self->NotePending(-1);
            self->stepPending_ = false;
        });
    }

    boost::signals2::connection Attach(Signal& signal, const bool& raised, const boost::function<void()>& slot) {
        const boost::function<void()> guarded = Guarded(slot);
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        // A slot attached while the signal is being raised is not called by that raising (the signal calls the
        // slots it held when it began), so the flag, set before the raising, decides alone.
        const boost::signals2::connection connection = signal.connect(guarded);
        if (raised && loop_ && !shutDown_) {
            const std::uint64_t generation = generation_;
            boost::intrusive_ptr<ApplicationServerImpl> self(this);
            MarkupFrame::Detail::PostToGuiLoop(loop_, [self, connection, guarded, generation] {
                std::lock_guard<std::recursive_mutex> held(self->mutex_);
                if (self->shutDown_ || self->generation_ != generation || !connection.connected()) return;
                guarded();
            });
        }
        return connection;
    }

    void NotePending(int change) {
        const std::size_t now = pending_ += change;
        std::size_t most = mostPending_;
        while (now > most && !mostPending_.compare_exchange_weak(most, now)) {
        }
    }

    void PingStep() {
        ++stepsRun_;
        // A stub that was there before this step (the one the object was made with, before any step called
        // Start) was seen by the pages and the tray, which take a stub for a reachable service. Dropping it is a
        // loss they must hear of even though nothing was connected: else a service that went between the
        // object's making and its first step stays shown as running. A stub this step made itself and dropped
        // again (a failed Start) was seen by nobody and raises nothing.
        const boost::shared_ptr<typename Base::Stub> client = this->connection_.Client();
        try {
            if (client) {
                Base::Connection::Ping(client->getClientStub());
                SetConnected();
            } else {
                this->connection_.Connect();
                if (this->connection_.Client())
                    SetConnected();
                else
                    SetDisconnected(false);
            }
            std::lock_guard<std::recursive_mutex> lock(mutex_);
            if (connected_) tickSignal_();
        } catch (const RCF::RemoteException& e) {
            CORVANE_LOG_FUNCTION(LogComponent(), PingStepFunctionName, Logger::LevelError,
                                 L"RCF::RemoteException:" << StringHelper::ToWide(e.getErrorString()));
            this->connection_.Disconnect();
            SetDisconnected(static_cast<bool>(client));
        } catch (const RCF::Exception& e) {
            CORVANE_LOG_FUNCTION(LogComponent(), PingStepFunctionName, Logger::LevelError,
                                 L"RCF::Exception:" << StringHelper::ToWide(e.getErrorString()));
            this->connection_.Disconnect();
            SetDisconnected(static_cast<bool>(client));
        }
    }

    void SetConnected() {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (connected_) return;
        const boost::shared_ptr<typename Base::Stub> client = this->connection_.Client();
        if (!client) return;
        // A remote error of Start leaves the flag unset; the step drops the connection and the next tries again.
        client->Start();
        connected_ = true;
        connectedRaised_ = true;
        connectedSignal_();
        startedRaised_ = true;
        startedSignal_();
    }

    // `seenStubDropped`: the step dropped a stub that was there before it.
    void SetDisconnected(bool seenStubDropped) {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (!connected_ && !seenStubDropped) return;
        connected_ = false;
        connectedRaised_ = startedRaised_ = false;
        ++generation_;
        disconnectedSignal_();
    }

    // A page's slot that fails on a remote call (a module the service does not have yet) is logged and the
    // other slots still run; whether the service is gone is the next ping's to decide.
    static boost::function<void()> Guarded(const boost::function<void()>& slot) {
        return [slot] {
            try {
                slot();
            } catch (const RCF::RemoteException& e) {
                CORVANE_LOG_FUNCTION(LogComponent(), SlotFunctionName, Logger::LevelError,
                                     L"RCF::RemoteException:" << StringHelper::ToWide(e.getErrorString()));
            } catch (const RCF::Exception& e) {
                CORVANE_LOG_FUNCTION(LogComponent(), SlotFunctionName, Logger::LevelError,
                                     L"RCF::Exception:" << StringHelper::ToWide(e.getErrorString()));
            }
        };
    }

    boost::intrusive_ptr<MarkupFrame::IGuiLoop> loop_;
    const std::chrono::milliseconds period_;
    std::thread worker_;
    std::mutex workerMutex_;
    std::condition_variable workerWake_;
    bool stopWorker_ = false;
    std::atomic<bool> stepPending_{false};
    std::atomic<bool> shutDown_{false};
    std::atomic<std::size_t> stepsRun_{0};
    std::atomic<std::size_t> workerTicks_{0};
    std::atomic<std::size_t> pending_{0};
    std::atomic<std::size_t> mostPending_{0};

    mutable std::recursive_mutex mutex_;
    bool connected_ = false;
    // Whether this connection's Connected and Started were raised (or are being raised); the generation counts
    // the connection's losses, so a late call queued before a loss is dropped.
    bool connectedRaised_ = false;
    bool startedRaised_ = false;
    std::uint64_t generation_ = 0;
    Signal connectedSignal_;
    Signal disconnectedSignal_;
    Signal startedSignal_;
    Signal tickSignal_;
};

}  // namespace Detail
}  // namespace CorvaneCommon
