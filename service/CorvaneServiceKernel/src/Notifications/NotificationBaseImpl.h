#pragma once

#include "Notifications/INotification.h"
#include "Notifications/NotificationSignals.h"
#include "TimeHelper/Clock.h"

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/weak_ptr.hpp>

#include <atomic>

namespace sqlitepp {
class session;
}

namespace CorvaneServiceKernel {

class Modules;

namespace Detail {

// The module's director, or none when the module or the whole module set is missing.
template <class Director>
boost::intrusive_ptr<Director> ModuleDirector(const boost::shared_ptr<Modules>& modules,
                                              boost::intrusive_ptr<Director> (Modules::*getter)() const) {
    return modules ? ((*modules).*getter)() : boost::intrusive_ptr<Director>();
}

// A module's signals or options object; none when the module is missing or hands out none.
template <class Director>
auto SignalsOf(const boost::intrusive_ptr<Director>& director) -> decltype(director->Signals()) {
    return director ? director->Signals() : decltype(director->Signals())();
}
template <class Director>
auto OptionsOf(const boost::intrusive_ptr<Director>& director) -> decltype(director->Options()) {
    return director ? director->Options() : decltype(director->Options())();
}

}  // namespace Detail

// Everything of a notification but its kind's condition and remedy: the user's decision, kept in
// NotificationCenter.db, and the postponement of 48 hours counted on the kernel's clock.
//
// Threads: decisions come from the remote-call threads and the PIN lock's worker; each takes the recursive lock
// for the whole decision (store, save, remedy), and the postponement test takes it too. `Changed` is raised after
// the lock is released. The action is atomic, so Ignored and Dismissed read it without the lock. The kinds'
// module handlers run on the modules' threads and reach the notification through a weak reference only
// (AttachSignals), so a handler that finds it gone does nothing.
class NotificationBaseImpl : public INotification, public boost::enable_shared_from_this<NotificationBaseImpl> {
  public:
    NotificationBaseImpl(boost::shared_ptr<Modules> modules, const boost::shared_ptr<NotificationSignals>& signals,
                         NotificationType::Enum type, const boost::shared_ptr<sqlitepp::session>& session,
                         boost::shared_ptr<const TimeHelper::Clock> clock);

    NotificationType::Enum Type() const override { return type_; }
    bool Actual() override { return Condition(); }
    void Action(NotificationAction::Enum action) override;
    bool Postponed() override;
    bool Ignored() override { return action_.load() == NotificationAction::Ignored; }
    bool Dismissed() override { return action_.load() == NotificationAction::Dismissed; }
    void Resolve() override {}

    // Connects the kind's module handlers, replacing earlier connections; the center calls it once the
    // notification is owned (the handlers hold it weakly), and again for a re-attach.
    virtual void AttachSignals() {}

  protected:
    void NotifyChanged();
    const boost::shared_ptr<Modules>& ModuleSet() const { return modules_; }
    const TimeHelper::Clock& TheClock() const { return *clock_; }

  private:
    void Load();
    void Save();

    const boost::shared_ptr<Modules> modules_;
    const NotificationType::Enum type_;
    std::atomic<std::int32_t> action_{NotificationAction::None};
    boost::posix_time::ptime time_;
    const boost::weak_ptr<NotificationSignals> signals_;
    const boost::weak_ptr<sqlitepp::session> session_;
    const boost::shared_ptr<const TimeHelper::Clock> clock_;
    boost::recursive_mutex lock_;
};

}  // namespace CorvaneServiceKernel
