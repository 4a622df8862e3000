#pragma once

#include <cstdint>

namespace CorvaneServiceKernel {

// The user's answer to a notification, kept per kind by the notification center in its database, so the
// numbers are never renumbered.
struct NotificationAction {
    enum Enum : std::int32_t {
        None = 0,
        Resolved = 1,
        Postponed = 2,
        Ignored = 3,
        Dismissed = 4,
    };
};

}  // namespace CorvaneServiceKernel
