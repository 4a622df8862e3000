#include "Rpc/RpcNotificationCenter.h"

#include "Notifications/NotificationCenter.h"
#include "Rpc/CallerIdentity.h"
#include "Rpc/ProtectedChange.h"

#include <utility>

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcNotificationCenterImplData>;

RpcNotificationCenter::RpcNotificationCenter() = default;

RpcNotificationCenter::~RpcNotificationCenter() = default;

void RpcNotificationCenter::AttachSignals(boost::shared_ptr<Modules> modules,
                                          boost::shared_ptr<const TimeHelper::Clock> clock) {
    this->modules = std::move(modules);
    changed_.disconnect();
    center_ = NotificationCenter::Create(this->modules, std::move(clock));
    changed_ =
        center_->GetSignals()->Changed(Detail::Relay(*this, [](RpcNotificationCenter& self) { self.EmitChanged(); }));
}

void RpcNotificationCenter::EmitChanged() {
    Emit<IRpcNotificationCenterSignal::Method::Changed>(
        [](RcfClient<IRpcNotificationCenterSignal>& client) { client.Changed(RCF::Oneway); });
}

namespace {

template <class Answer>
bool Ask(const boost::shared_ptr<NotificationCenter>& center, NotificationType::Enum type, Answer answer) {
    const auto notification = center ? center->Notification(type) : nullptr;
    return notification && ((*notification).*answer)();
}

}  // namespace

bool RpcNotificationCenter::Actual(NotificationType::Enum type) { return Ask(center_, type, &INotification::Actual); }

bool RpcNotificationCenter::Postponed(NotificationType::Enum type) {
    return Ask(center_, type, &INotification::Postponed);
}

bool RpcNotificationCenter::Ignored(NotificationType::Enum type) { return Ask(center_, type, &INotification::Ignored); }

bool RpcNotificationCenter::Dismissed(NotificationType::Enum type) {
    return Ask(center_, type, &INotification::Dismissed);
}

namespace {

// The kinds that say protection is off or out of date: the status every desktop shows is made of them, so hiding
// one (for every user: the answers are the machine's) lowers protection.
bool ReportsProtectionDown(NotificationType::Enum type) {
    switch (type) {
        case NotificationType::NoDefinitions:
        case NotificationType::DefinitionsOutOfDate:
        case NotificationType::AutomaticDefinitionsUpdateDisabled:
        case NotificationType::RealTimeProtectionDisabled:
        case NotificationType::EmailProtectionDisabled:
        case NotificationType::SystemScanOld:
            return true;
        default:
            return false;
    }
}

bool Hides(NotificationAction::Enum action) {
    return action == NotificationAction::Postponed || action == NotificationAction::Ignored ||
           action == NotificationAction::Dismissed;
}

}  // namespace

bool RpcNotificationCenter::HidesProtectionDown(NotificationType::Enum type, NotificationAction::Enum action) {
    return ReportsProtectionDown(type) && Hides(action);
}

// Resolving a switched-off protection's kind switches it on: a change of the settings like any other.
bool RpcNotificationCenter::SwitchesProtectionOn(NotificationType::Enum type, NotificationAction::Enum action) {
    return (type == NotificationType::AutomaticDefinitionsUpdateDisabled ||
            type == NotificationType::RealTimeProtectionDisabled ||
            type == NotificationType::EmailProtectionDisabled) &&
           action == NotificationAction::Resolved;
}

void RpcNotificationCenter::Action(NotificationType::Enum type, NotificationAction::Enum action) {
    const auto notification = center_ ? center_->Notification(type) : nullptr;
    if (notification) notification->Action(action);
}

std::uint64_t RpcNotificationCenter::ActualNotificationsCountIncludePostponed() {
    return center_ ? center_->ActualNotificationsCountIncludePostponed() : 0;
}

std::uint64_t RpcNotificationCenter::ActualNotificationsCount() {
    return center_ ? center_->ActualNotificationsCount() : 0;
}

ProtectionStatus::Enum RpcNotificationCenter::ProtectionStatus() {
    return center_ ? center_->ProtectionStatus() : CorvaneServiceKernel::ProtectionStatus::Active;
}

}  // namespace CorvaneServiceKernel
