#pragma once

#include "ComponentsImpl.h"
#include "CorvaneApplicationUpdater/IDirector.h"
#include "CorvaneApplicationUpdater/IParameters.h"
#include "TimeHelper/Clock.h"
#include "UpdateServices.h"

#include <boost/signals2/signal.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <memory>

namespace Platform::Soap {
class Canceller;
}

namespace CorvaneApplicationUpdater {
namespace Detail {

class SignalsImpl : public ISignals {
  public:
    boost::signals2::connection NewVersionAvailable(
        const boost::function<NewVersionAvailableSignature>& handler) override {
        return newVersionAvailable.connect(handler);
    }

    boost::signals2::signal<NewVersionAvailableSignature> newVersionAvailable;
};

// The application updater's director.
//
// Threads: CheckForNewVersion is called from the kernel's start-up and remote-call threads, the scheduler thread
// and a program's main thread; it starts the check thread (at most one at a time, guarded by the busy flag, which
// the check thread clears however it ends). The scheduler thread runs from construction until StopScheduler or
// destruction and only calls CheckForNewVersion every two hours. Locks: updateInfoMutex_ guards the stored
// components and URL (held only to store and to copy, never while a signal fires), checkMutex_ the check
// thread's object. Stop cancels a web-service call in progress, so Join and the destructor do not wait for the
// services.
class DirectorImpl : public IDirector {
  public:
    static constexpr boost::chrono::milliseconds Period{7200000};

    explicit DirectorImpl(boost::intrusive_ptr<IParameters> parameters,
                          boost::shared_ptr<const TimeHelper::Clock> clock = TimeHelper::Clock::System(),
                          boost::shared_ptr<const UpdateServices> services = nullptr);
    ~DirectorImpl() override;

    boost::intrusive_ptr<ISignals> Signals() override;
    void CheckForNewVersion() override;
    void Stop() override;
    void Join() override;
    void StopScheduler() override;
    void JoinScheduler() override;
    void UpdateInfo(boost::intrusive_ptr<IComponents>& components, std::wstring& url) override;
    bool ForceUpdate() override;
    bool LastCheckCompleted() override;

  private:
    void CheckForNewVersionInternal();
    void Schedule();
    boost::intrusive_ptr<ComponentsImpl> LoadInstalledComponents() const;
    boost::intrusive_ptr<ComponentsImpl> LoadServerComponents() const;
    boost::intrusive_ptr<ComponentsImpl> FindComponentsForUpdate(const ComponentsImpl& installed,
                                                                 const ComponentsImpl& server) const;
    bool IsForceUpdate(const ComponentsImpl& installed, const ComponentsImpl& server) const;
    void SetUpdateInfo(const boost::intrusive_ptr<ComponentsImpl>& updates, const std::wstring& url, bool force);

    const boost::intrusive_ptr<IParameters> parameters_;
    const boost::shared_ptr<const TimeHelper::Clock> clock_;
    const std::shared_ptr<Platform::Soap::Canceller> canceller_;
    const boost::shared_ptr<const UpdateServices> services_;
    const boost::intrusive_ptr<SignalsImpl> signals_;

    std::atomic<bool> busy_{false};
    std::atomic<bool> completed_{false};
    std::atomic<bool> force_{false};

    boost::recursive_mutex updateInfoMutex_;
    boost::intrusive_ptr<ComponentsImpl> components_;
    std::wstring url_;

    boost::mutex checkMutex_;
    boost::thread check_;
    boost::thread scheduler_;
};

}  // namespace Detail
}  // namespace CorvaneApplicationUpdater
