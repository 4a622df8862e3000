#pragma once

#include "CorvaneServiceKernel/NotificationType.h"
#include "CorvaneServiceKernel/ProtectionStatus.h"
#include "Notifications/INotification.h"
#include "Notifications/NotificationSignals.h"
#include "TimeHelper/Clock.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sqlitepp {
class session;
}

namespace CorvaneServiceKernel {

class Modules;
class NotificationBaseImpl;

// For tests: runs before each kind is made, in list order; what it throws stands for a failing kind.
extern std::function<void(NotificationType::Enum)> NotificationKindCreationHookForTesting;

// The kernel's user notifications: one of every kind in a fixed list, their decisions in NotificationCenter.db,
// the counts of those shown and the protection status they add up to. `Changed` says an answer may have changed.
//
// Threads: the list is filled by Create and read-only afterwards, so queries from the remote-call threads take no
// lock (each notification locks itself). The module handlers run on the modules' threads and hold the center
// weakly (Detail::Relay): a handler that finds it gone does nothing. AttachSignals and ReInitNotifications write
// the connections without a lock; the kernel calls them from its start-up path and from the definitions
// updater's handlers only, one after the other.
class NotificationCenter : public boost::enable_shared_from_this<NotificationCenter> {
  public:
    typedef CorvaneServiceKernel::INotification INotification;
    typedef NotificationSignals Signals;

    // Opens the database, creates the kinds and connects the module signals. A kind whose constructor throws is
    // logged and left out; a database that cannot be opened is logged and decisions then last for the run.
    static boost::shared_ptr<NotificationCenter> Create(
        boost::shared_ptr<Modules> modules,
        boost::shared_ptr<const TimeHelper::Clock> clock = TimeHelper::Clock::System());
    ~NotificationCenter();

    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The data folder's Options/NotificationCenter.db. Creates nothing.
    static boost::filesystem::path DatabasePath();

    // The notification of the type; none (logged at 4000) for a type without a kind.
    boost::shared_ptr<INotification> Notification(NotificationType::Enum type) const;
    // The shown test: actual, not ignored, not dismissed, not postponed, asked in that order.
    static bool Actual(boost::shared_ptr<INotification> notification);
    // Inactive or AtRisk for the first shown cause; AtRisk too while a store of the service is kept closed.
    CorvaneServiceKernel::ProtectionStatus::Enum ProtectionStatus() const;
    // Why each store of the service that is kept closed is (its opening could not bring it up to date).
    std::vector<std::string> StoresClosed() const;
    std::uint64_t ActualNotificationsCount() const;
    std::uint64_t ActualNotificationsCountIncludePostponed() const;

    boost::shared_ptr<Signals> GetSignals() const { return signals_; }

    // (Re)connects the module signals that raise Changed; a second run replaces the connections, never doubles
    // them, and a missing module keeps the connection made before.
    void AttachSignals();
    // Re-attaches the out-of-date notification to a scanner created after the center.
    void ReInitNotifications();

    const std::vector<boost::shared_ptr<INotification>>& List() const { return notifications_; }

  private:
    NotificationCenter(boost::shared_ptr<Modules> modules, boost::shared_ptr<const TimeHelper::Clock> clock);

    void CreateSession();
    void CreateNotifications();
    void RaiseChanged() { signals_->changed(); }

    const boost::shared_ptr<Modules> modules_;
    const boost::shared_ptr<const TimeHelper::Clock> clock_;
    const boost::shared_ptr<Signals> signals_;
    std::vector<boost::shared_ptr<INotification>> notifications_;
    std::vector<boost::shared_ptr<NotificationBaseImpl>> attachable_;
    boost::shared_ptr<sqlitepp::session> session_;
    // One per row of the attach table: updater Done, NewDay, real-time Enabled, ReportAdded, e-mail Enabled,
    // scheduler Enabled, AllReportsDeleted, ReportsDeleted.
    std::array<boost::signals2::scoped_connection, 8> connections_;
};

}  // namespace CorvaneServiceKernel
