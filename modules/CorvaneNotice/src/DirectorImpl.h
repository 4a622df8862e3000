#pragma once

#include "Clock.h"
#include "CorvaneNotice/IDirector.h"
#include "CorvaneNotice/IParameters.h"
#include "StateDatabase.h"

#include <boost/chrono/duration.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <memory>

namespace Platform::Soap {
class Canceller;
}

namespace CorvaneNotice {
namespace Detail {

class SignalsImpl : public ISignals {
  public:
    boost::signals2::connection NoticeAvailable(
        const boost::function<void(boost::intrusive_ptr<INotice>)>& handler) override {
        return noticeAvailable.connect(handler);
    }
    boost::signals2::connection NoNoticeAvailable(const boost::function<void()>& handler) override {
        return noNoticeAvailable.connect(handler);
    }
    boost::signals2::connection CheckForNoticeByScheduler(const boost::function<void()>& handler) override {
        return checkForNoticeByScheduler.connect(handler);
    }

    boost::signals2::signal<void(boost::intrusive_ptr<INotice>)> noticeAvailable;
    boost::signals2::signal<void()> noNoticeAvailable;
    boost::signals2::signal<void()> checkForNoticeByScheduler;
};

// The notice director.
//
// Threads: the kernel's remote-call threads call every operation, several at once; CheckForNotice starts the
// check worker (at most one at a time, guarded by the busy flag, which the worker clears however it ends); the
// re-check thread runs from construction until Stop or destruction and only fires CheckForNoticeByScheduler.
// Locks: noticeMutex_ guards the current notice, workerMutex_ the worker's thread object, the database its own
// steps; none is held while another is taken or while a signal fires. Stop cancels a web-service call in
// progress, so Join and the destructor do not wait for the service.
class DirectorImpl : public IDirector {
  public:
    static constexpr boost::chrono::milliseconds Period{7200000};
    static constexpr const char* Version = "11,12,945,9202";

    explicit DirectorImpl(boost::intrusive_ptr<IParameters> parameters,
                          boost::shared_ptr<const Clock> clock = Clock::System());
    ~DirectorImpl() override;

    boost::intrusive_ptr<ISignals> Signals() override;
    void CheckForNotice(std::int32_t product, const std::string& language) override;
    boost::intrusive_ptr<INotice> CurrentNotice() override;
    void SetCurrentNoticeDismissed() override;
    bool GetCurrentNoticeDismissed() override;
    void SetCurrentNoticeShowed() override;
    bool GetCurrentNoticeShowed() override;
    void Stop() override;
    void Join() override;

    // Set while a check runs.
    bool Checking() const { return busy_.load(); }

  private:
    void Check(std::int32_t product, const std::string& language);
    void Recheck();
    void Replace(boost::intrusive_ptr<INotice> notice);

    const boost::intrusive_ptr<IParameters> parameters_;
    const boost::shared_ptr<const Clock> clock_;
    const boost::intrusive_ptr<SignalsImpl> signals_;
    const std::shared_ptr<Platform::Soap::Canceller> canceller_;
    StateDatabase database_{"Notice.db"};
    std::atomic<bool> busy_{false};
    boost::mutex workerMutex_;
    boost::thread worker_;
    boost::recursive_mutex noticeMutex_;
    boost::intrusive_ptr<INotice> current_;
    boost::thread scheduler_;
};

}  // namespace Detail
}  // namespace CorvaneNotice
