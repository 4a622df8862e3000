#pragma once

#include "CorvaneFeedback/IDirector.h"
#include "CorvaneFeedback/IParameters.h"

#include <boost/filesystem/path.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

namespace Platform::Soap {
class Canceller;
}

namespace CorvaneFeedback {
namespace Detail {

class SignalsImpl : public ISignals {
  public:
    boost::signals2::connection Started(const ForSender& handler) override { return started.connect(handler); }
    boost::signals2::connection Stoped(const ForSender& handler) override { return stoped.connect(handler); }
    boost::signals2::connection Failed(const ForSender& handler) override { return failed.connect(handler); }
    boost::signals2::connection Done(const ForSender& handler) override { return done.connect(handler); }

    boost::signals2::signal<void(std::uint32_t)> started;
    boost::signals2::signal<void(std::uint32_t)> stoped;
    boost::signals2::signal<void(std::uint32_t)> failed;
    boost::signals2::signal<void(std::uint32_t)> done;
};

// The feedback director.
//
// Threads: the kernel's remote-call threads call Send, Stop and CreateFeedback; Send starts the send worker (at
// most one run at a time, guarded by the busy flag, which the run clears however it ends, and which Send clears
// itself when the worker cannot be started). The four signals fire on the worker.
// Locks: mutex_ guards the worker's thread object, the canceller and the sender of the run in progress; it is not held
// while the run works or a signal fires. Stop interrupts the run and cancels its logs archive (checked before every
// read) and its web-service call, so the run ends with Stoped within a second and Join does not wait for the service.
// A new run joins the thread of the one before (it has ended, or is ending: the busy flag is cleared last); Join and
// the destructor join the last.
class DirectorImpl : public IDirector {
  public:
    explicit DirectorImpl(boost::intrusive_ptr<IParameters> parameters);
    ~DirectorImpl() override;

    boost::intrusive_ptr<ISignals> Signals() override;
    bool Send(boost::intrusive_ptr<IFeedback> feedback) override;
    bool SendsFor(std::uint32_t uid) override;
    void Stop() override;
    void Join() override;
    boost::intrusive_ptr<IFeedback> CreateFeedback() override;
    bool StopFor(std::uint32_t uid) override;

    // Set while a run is in progress.
    bool Sending() const { return busy_.load(); }

    // The folder the attachment is gathered from: the data folder's Logs.
    static boost::filesystem::path LogsFolder();

    // Called after every read of the logs archive with its size, on the worker (set before Send).
    void SetArchiveReadHookForTesting(std::function<void(std::size_t)> hook) { archiveReadHook_ = std::move(hook); }

  private:
    void SendInternal(const boost::intrusive_ptr<IFeedback>& feedback,
                      const std::shared_ptr<Platform::Soap::Canceller>& canceller);

    const boost::intrusive_ptr<IParameters> parameters_;
    const boost::intrusive_ptr<SignalsImpl> signals_;
    std::atomic<bool> busy_{false};
    boost::mutex mutex_;
    std::shared_ptr<Platform::Soap::Canceller> canceller_;
    // Whose form the last run started sends (guarded by mutex_).
    std::uint32_t sender_ = static_cast<std::uint32_t>(-1);
    boost::thread worker_;
    std::function<void(std::size_t)> archiveReadHook_;
};

}  // namespace Detail
}  // namespace CorvaneFeedback
