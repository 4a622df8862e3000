#pragma once

#include "CorvaneServiceKernel/IRpcNotificationCenter.h"
#include "Rpc/MethodGuard.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"
#include "TimeHelper/Clock.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>

namespace CorvaneServiceKernel {

class NotificationCenter;

extern template class Detail::SignalsEmiterImpl<RpcNotificationCenterImplData>;

// The server object of IRpcNotificationCenter: owns the notification center, answers from it and sends
// `Changed` to every recorded program whenever the center raises it.
//
// Threads: the methods run on the interface server's threads, several at once, without a lock of their own (the
// center's list is read-only and each notification locks itself). The `Changed` handler runs on whichever thread
// raised it and holds the object weakly (Detail::Relay); so does a PIN-guarded Action queued on the PIN lock.
class RpcNotificationCenter final : public Detail::SignalsEmiterImpl<RpcNotificationCenterImplData>,
                                    public RpcNotificationCenterImplData,
                                    public boost::enable_shared_from_this<RpcNotificationCenter> {
  public:
    RpcNotificationCenter();
    ~RpcNotificationCenter();

    // Keeps the module set and creates the center on it, replacing any center held before; called before the
    // object serves. Decisions are timed on `clock`.
    void AttachSignals(boost::shared_ptr<Modules> modules,
                       boost::shared_ptr<const TimeHelper::Clock> clock = TimeHelper::Clock::System());
    // Sends `Changed` to every recorded program.
    void EmitChanged();
    boost::shared_ptr<NotificationCenter> GetNotificationCenter() const { return center_; }

    bool Actual(NotificationType::Enum type);
    // Resolve on the three protection switches waits for the PIN lock; everything else applies at once.
    void Action(NotificationType::Enum type, NotificationAction::Enum action);
    // Its row's conditions: an administrator's to hide a kind that says protection is down (for every user: the
    // answers are the machine's); behind the PIN lock to resolve a switched-off protection, which switches it on.
    static bool HidesProtectionDown(NotificationType::Enum type, NotificationAction::Enum action);
    static bool SwitchesProtectionOn(NotificationType::Enum type, NotificationAction::Enum action);
    bool Postponed(NotificationType::Enum type);
    bool Ignored(NotificationType::Enum type);
    bool Dismissed(NotificationType::Enum type);
    std::uint64_t ActualNotificationsCountIncludePostponed();
    std::uint64_t ActualNotificationsCount();
    CorvaneServiceKernel::ProtectionStatus::Enum ProtectionStatus();

  private:
    boost::shared_ptr<NotificationCenter> center_;
    boost::signals2::scoped_connection changed_;
};

}  // namespace CorvaneServiceKernel

CORVANE_METHOD_GUARD_RULES(NotificationCenter)
