#pragma once

#include "Notifications/NotificationBaseImpl.h"

#include <boost/signals2/connection.hpp>

#include <atomic>

namespace CorvaneServiceKernel {

// The eleven kinds of the notification center. Each reaches its module through the module set every time it needs
// it, and answers for a missing module as if nothing were wrong there (the protection switches, the old scan)
// or as if the module never spoke (the flags). Flags start clear with every kernel start; only decisions persist.
//
// Threads: the handlers run on the modules' threads and exchange the flags atomically, so of two racing signals
// exactly one raises Changed; they hold the notification weakly (Detail::Relay).

#define CORVANE_NOTIFICATION_KIND_CONSTRUCTOR(Kind)                                                 \
    Kind(boost::shared_ptr<Modules> modules, const boost::shared_ptr<NotificationSignals>& signals, \
         const boost::shared_ptr<sqlitepp::session>& session, boost::shared_ptr<const TimeHelper::Clock> clock)

class SoftwareUpdateAvailableImpl final : public NotificationBaseImpl {
  public:
    CORVANE_NOTIFICATION_KIND_CONSTRUCTOR(SoftwareUpdateAvailableImpl);
    bool Condition() override { return available_.load(); }
    void AttachSignals() override;

  private:
    std::atomic<bool> available_{false};
    boost::signals2::scoped_connection newVersionAvailable_;
};

class NoDefinitionsImpl final : public NotificationBaseImpl {
  public:
    CORVANE_NOTIFICATION_KIND_CONSTRUCTOR(NoDefinitionsImpl);
    bool Condition() override;
    void Resolve() override;
};

class DefinitionsOutOfDateImpl final : public NotificationBaseImpl {
  public:
    CORVANE_NOTIFICATION_KIND_CONSTRUCTOR(DefinitionsOutOfDateImpl);
    bool Condition() override { return actual_.load(); }
    void Resolve() override;
    // Connects to the scanner's out-of-date signal and the updater's Done where the modules exist; a missing
    // module keeps the connection made before.
    void AttachSignals() override;

  private:
    void OutOfDate();
    void UpdateDone();

    boost::signals2::scoped_connection outOfDate_;
    boost::signals2::scoped_connection done_;
    std::atomic<bool> actual_{false};
};

class AutomaticDefinitionsUpdateDisabledImpl final : public NotificationBaseImpl {
  public:
    CORVANE_NOTIFICATION_KIND_CONSTRUCTOR(AutomaticDefinitionsUpdateDisabledImpl);
    bool Condition() override;
    void Resolve() override;
};

class RealTimeProtectionDisabledImpl final : public NotificationBaseImpl {
  public:
    CORVANE_NOTIFICATION_KIND_CONSTRUCTOR(RealTimeProtectionDisabledImpl);
    bool Condition() override;
    void Resolve() override;
};

class EmailProtectionDisabledImpl final : public NotificationBaseImpl {
  public:
    CORVANE_NOTIFICATION_KIND_CONSTRUCTOR(EmailProtectionDisabledImpl);
    bool Condition() override;
    void Resolve() override;
};

class SystemScanOldImpl final : public NotificationBaseImpl {
  public:
    CORVANE_NOTIFICATION_KIND_CONSTRUCTOR(SystemScanOldImpl);
    bool Condition() override;
    void Resolve() override;

  private:
    // True when the report (none counts) ended 72 hours or more ago on the kernel's clock, or its end time
    // cannot be read.
    template <class Report>
    bool Old(const Report& report);
};

class PromoImpl final : public NotificationBaseImpl {
  public:
    CORVANE_NOTIFICATION_KIND_CONSTRUCTOR(PromoImpl);
    bool Condition() override { return available_.load(); }
    // The promotion module keeps the dismissed state: Dismiss goes there and nothing is stored here.
    void Action(NotificationAction::Enum action) override;
    bool Postponed() override { return false; }
    bool Ignored() override { return false; }
    bool Dismissed() override;
    void AttachSignals() override;

  private:
    std::atomic<bool> available_{false};
    boost::signals2::scoped_connection availableConnection_;
    boost::signals2::scoped_connection notAvailableConnection_;
};

class NoticeImpl final : public NotificationBaseImpl {
  public:
    CORVANE_NOTIFICATION_KIND_CONSTRUCTOR(NoticeImpl);
    bool Condition() override { return available_.load(); }
    // The notice module keeps the dismissed state: Dismiss goes there and nothing is stored here.
    void Action(NotificationAction::Enum action) override;
    bool Postponed() override { return false; }
    bool Ignored() override { return false; }
    bool Dismissed() override;
    void AttachSignals() override;

  private:
    std::atomic<bool> available_{false};
    boost::signals2::scoped_connection availableConnection_;
    boost::signals2::scoped_connection notAvailableConnection_;
};

// The scan engine judges nothing: actual from the engine's failure until it runs again, which the engine tells
// (IDirector::ConnectStateChanged). A warning that protection is down is not a user's to silence: it is never
// ignored, postponed or dismissed, and an action on it changes nothing.
class ScanEngineFailedImpl final : public NotificationBaseImpl {
  public:
    CORVANE_NOTIFICATION_KIND_CONSTRUCTOR(ScanEngineFailedImpl);
    bool Condition() override;
    void Action(NotificationAction::Enum) override {}
    bool Postponed() override { return false; }
    bool Ignored() override { return false; }
    bool Dismissed() override { return false; }
    void AttachSignals() override;

  private:
    boost::signals2::scoped_connection stateChanged_;
};

// Listed so that clients can list and reset it; never actual.
class ThreatsBlockedImpl final : public NotificationBaseImpl {
  public:
    CORVANE_NOTIFICATION_KIND_CONSTRUCTOR(ThreatsBlockedImpl);
    bool Condition() override { return false; }
};

#undef CORVANE_NOTIFICATION_KIND_CONSTRUCTOR

}  // namespace CorvaneServiceKernel
