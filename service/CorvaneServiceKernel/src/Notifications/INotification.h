#pragma once

#include "CorvaneServiceKernel/NotificationAction.h"
#include "CorvaneServiceKernel/NotificationType.h"

namespace CorvaneServiceKernel {

// One notification of the notification center: its kind's own condition and the user's stored decision.
class INotification {
  public:
    // The center's list holds the kinds through this interface; deleting through it is safe whatever owns them.
    virtual ~INotification() = default;

    virtual NotificationType::Enum Type() const = 0;
    // The kind's own condition, before the user's decision is applied.
    virtual bool Actual() = 0;
    virtual void Action(NotificationAction::Enum action) = 0;
    virtual bool Postponed() = 0;
    virtual bool Ignored() = 0;
    virtual bool Dismissed() = 0;
    // The kind's remedy, run when the user records Resolve.
    virtual void Resolve() = 0;
    virtual bool Condition() = 0;
};

}  // namespace CorvaneServiceKernel
