#pragma once

#include "CorvaneGamingMode/IDirector.h"
#include "CorvaneGamingMode/IParameters.h"
#include "RecordedState/StateFile.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/thread/mutex.hpp>

#include <string>

namespace CorvaneGamingMode {
namespace Detail {

class SignalsImpl : public ISignals {
  public:
    boost::signals2::connection OptionsChanged(const boost::function<void()>& handler) override {
        return optionsChanged.connect(handler);
    }
    boost::signals2::connection Enabled(const boost::function<void(bool)>& handler) override {
        return enabled.connect(handler);
    }

    boost::signals2::signal<void()> optionsChanged;
    boost::signals2::signal<void(bool)> enabled;
};

// Gaming mode's settings, kept in the Options folder's GamingMode.json so that they survive a restart of the
// service. A change that cannot be written is logged and changes nothing, and raises no signal.
//
// Threads: any thread may call; `mutex_` makes each read-change-signal step whole, so two changes are signalled
// in the order they were stored. The signals are raised with it held.
class OptionsImpl : public IOptions {
  public:
    explicit OptionsImpl(boost::intrusive_ptr<SignalsImpl> signals);

    void SuppressNotifications(bool suppress) override;
    bool SuppressNotifications() override;
    void PostponeScheduledScans(bool postpone) override;
    bool PostponeScheduledScans() override;
    void Enable(bool enable) override;
    bool Enabled() override;

  private:
    // Stores `value` under `key`; true when the stored value changed.
    bool Store(const std::string& key, bool value);
    bool Load(const std::string& key, bool fallback);

    const boost::intrusive_ptr<SignalsImpl> signals_;
    const RecordedState::StateFile state_;
    boost::mutex mutex_;
};

// Gaming mode. The stand-in only keeps its settings: it runs no worker of its own.
class DirectorImpl : public IDirector {
  public:
    explicit DirectorImpl(boost::intrusive_ptr<IParameters> parameters);

    boost::intrusive_ptr<ISignals> Signals() override;
    boost::intrusive_ptr<IOptions> Options() override;
    void Stop() override;
    void Join() override;

  private:
    const boost::intrusive_ptr<IParameters> parameters_;
    const boost::intrusive_ptr<SignalsImpl> signals_;
    const boost::intrusive_ptr<OptionsImpl> options_;
};

}  // namespace Detail
}  // namespace CorvaneGamingMode
