/*
 * Gives each notification kind its condition, its remedy and its module connections, on top of the
 * decision handling in NotificationBaseImpl. Some kinds ask their module at every query and keep
 * no state; others keep an atomic flag that module signals set or clear, and raise the change
 * signal only when the flag really turns. Remedies are started from the base's Action, after the
 * decision is stored and while its lock is held. Promo and Notice differ: their dismissal is kept
 * by their module's director, not in the notification database.
 */
#include "Notifications/NotificationKinds.h"

#include "Logger/Log.h"
#include "Modules.h"
#include "Notifications/NotificationTime.h"
#include "Rpc/ProtectedChange.h"
#include "StringHelper/StringHelper.h"

#include <unistd.h>

#include <exception>

namespace CorvaneServiceKernel {

namespace {

// A module handler that reaches the kind through a weak reference and does nothing once it is gone.
template <class Kind, class Handler>
auto KindRelay(Kind& kind, Handler handler) {
    // Relay is given the base because enable_shared_from_this is declared there. The cast back to
    // Kind is valid because the object that comes alive is the one passed in as a Kind.
    return Detail::Relay(
        static_cast<NotificationBaseImpl&>(kind),
        [handler](NotificationBaseImpl& alive, const auto&...) { handler(static_cast<Kind&>(alive)); });
}

}  // namespace

// Writes the constructor that all kinds share, differing only in the type handed to the base. The
// type must match the kind's row in the center's table. No signal is connected here, since no
// shared pointer owns the object yet.
#define CORVANE_NOTIFICATION_KIND_DEFINITION(Kind, type)                                                              \
    Kind::Kind(boost::shared_ptr<Modules> modules, const boost::shared_ptr<NotificationSignals>& signals,             \
               const boost::shared_ptr<sqlitepp::session>& session, boost::shared_ptr<const TimeHelper::Clock> clock) \
        : NotificationBaseImpl(std::move(modules), signals, NotificationType::type, session, std::move(clock)) {}

CORVANE_NOTIFICATION_KIND_DEFINITION(SoftwareUpdateAvailableImpl, SoftwareUpdateAvailable)
CORVANE_NOTIFICATION_KIND_DEFINITION(NoDefinitionsImpl, NoDefinitions)
CORVANE_NOTIFICATION_KIND_DEFINITION(DefinitionsOutOfDateImpl, DefinitionsOutOfDate)
CORVANE_NOTIFICATION_KIND_DEFINITION(AutomaticDefinitionsUpdateDisabledImpl, AutomaticDefinitionsUpdateDisabled)
CORVANE_NOTIFICATION_KIND_DEFINITION(RealTimeProtectionDisabledImpl, RealTimeProtectionDisabled)
CORVANE_NOTIFICATION_KIND_DEFINITION(EmailProtectionDisabledImpl, EmailProtectionDisabled)
CORVANE_NOTIFICATION_KIND_DEFINITION(SystemScanOldImpl, SystemScanOld)
CORVANE_NOTIFICATION_KIND_DEFINITION(PromoImpl, Promo)
CORVANE_NOTIFICATION_KIND_DEFINITION(NoticeImpl, Notice)
CORVANE_NOTIFICATION_KIND_DEFINITION(ThreatsBlockedImpl, ThreatsBlocked)
CORVANE_NOTIFICATION_KIND_DEFINITION(ScanEngineFailedImpl, ScanEngineFailed)

#undef CORVANE_NOTIFICATION_KIND_DEFINITION

// Nothing clears the flag: an announced version stays actual until the kernel restarts.
void SoftwareUpdateAvailableImpl::AttachSignals() {
    // Without the module or its signals any earlier connection stays in place.
    const auto signals = Detail::SignalsOf(Detail::ModuleDirector(ModuleSet(), &Modules::ApplicationUpdater));
    if (!signals) return;
    // exchange returns the old value, so of two announcements the first finds false and raises the
    // change, and the second finds true and stays silent.
    newVersionAvailable_ = signals->NewVersionAvailable(KindRelay(*this, [](SoftwareUpdateAvailableImpl& self) {
        if (!self.available_.exchange(true)) self.NotifyChanged();
    }));
}

// Without the engine module there is no engine to have failed: the scanner's own notices tell what is missing.
bool ScanEngineFailedImpl::Condition() {
    const auto engine = Detail::ModuleDirector(ModuleSet(), &Modules::AntiMalwareEngine);
    return engine && !engine->Failure().empty();
}

// The handler keeps no state: it only tells listeners to ask again, and Condition then reads the
// engine's current failure text.
void ScanEngineFailedImpl::AttachSignals() {
    const auto engine = Detail::ModuleDirector(ModuleSet(), &Modules::AntiMalwareEngine);
    if (!engine) return;
    stateChanged_ =
        engine->ConnectStateChanged(KindRelay(*this, [](ScanEngineFailedImpl& self) { self.NotifyChanged(); }));
}

// No scanner counts as no definitions, unlike the option-based kinds, where a missing module shows
// nothing.
bool NoDefinitionsImpl::Condition() {
    const auto scanner = Detail::ModuleDirector(ModuleSet(), &Modules::Scanner);
    if (!scanner) return true;
    // The number is filled only because the call asks for it; the release time alone decides.
    std::uint32_t number = 0;
    std::wstring releaseTime;
    scanner->DatabaseInfo(number, releaseTime);
    return releaseTime.empty();
}

namespace {

// The shared remedy of NoDefinitions and DefinitionsOutOfDate. Without the updater module it does
// nothing, and the user's decision stays recorded all the same.
void StartDefinitionsUpdate(const boost::shared_ptr<Modules>& modules) {
    if (const auto updater = Detail::ModuleDirector(modules, &Modules::DefinitionsUpdater))
        updater->Start(CorvaneDefinitionsUpdater::Mode::Manual);
}

}  // namespace

void NoDefinitionsImpl::Resolve() { StartDefinitionsUpdate(ModuleSet()); }

void DefinitionsOutOfDateImpl::Resolve() { StartDefinitionsUpdate(ModuleSet()); }

// The two sources are connected independently, so a missing scanner does not keep the updater's
// handler away. On a repeated run the new connections replace the old, and the flag's exchange
// keeps a repeated event from raising a second change.
void DefinitionsOutOfDateImpl::AttachSignals() {
    if (const auto scanner = Detail::ModuleDirector(ModuleSet(), &Modules::Scanner))
        outOfDate_ = scanner->ConnectDefinitionsOutOfDate(
            KindRelay(*this, [](DefinitionsOutOfDateImpl& self) { self.OutOfDate(); }));
    if (const auto signals = Detail::SignalsOf(Detail::ModuleDirector(ModuleSet(), &Modules::DefinitionsUpdater)))
        done_ = signals->Done(KindRelay(*this, [](DefinitionsOutOfDateImpl& self) { self.UpdateDone(); }));
}

// Sets the flag that UpdateDone clears. Listeners hear of it only when it was clear before,
// however often the scanner reports.
void DefinitionsOutOfDateImpl::OutOfDate() {
    const bool was = actual_.exchange(true);
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "DefinitionsOutOfDateImpl::AttachSignals::OutOfDate",
                         Logger::LevelDebug, L"definitions out of date. was_actual = " << (was ? 1 : 0));
    if (!was) NotifyChanged();
}

// A finished update run does not prove newer definitions, so the scanner is asked. If it is
// missing or still not up to date, the flag keeps its value and the warning stays.
void DefinitionsOutOfDateImpl::UpdateDone() {
    const auto scanner = Detail::ModuleDirector(ModuleSet(), &Modules::Scanner);
    if (!scanner) return;
    if (!scanner->IsUpToDate()) {
        CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "DefinitionsOutOfDateImpl::AttachSignals::UpdateDone",
                             Logger::LevelDebug, L"no definitions update.");
        return;
    }
    // If the flag was already clear, as after a routine update with no warning, exchange returns
    // false and no change is raised.
    const bool was = actual_.exchange(false);
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "DefinitionsOutOfDateImpl::AttachSignals::UpdateDone",
                         Logger::LevelDebug, L"definitions have been updated. was_actual = " << (was ? 1 : 0));
    if (was) NotifyChanged();
}

// Missing options count as nothing to warn about: a module that is not there cannot have been
// switched off.
bool AutomaticDefinitionsUpdateDisabledImpl::Condition() {
    const auto options = Detail::OptionsOf(Detail::ModuleDirector(ModuleSet(), &Modules::DefinitionsUpdaterScheduler));
    return options && !options->Enabled();
}

// Changes the option itself, so Condition turns false by reading it again; this kind has no flag
// to reset.
void AutomaticDefinitionsUpdateDisabledImpl::Resolve() {
    if (const auto options =
            Detail::OptionsOf(Detail::ModuleDirector(ModuleSet(), &Modules::DefinitionsUpdaterScheduler)))
        options->Enable(true);
}

bool RealTimeProtectionDisabledImpl::Condition() {
    const auto options = Detail::OptionsOf(Detail::ModuleDirector(ModuleSet(), &Modules::RealTimeProtection));
    return options && !options->Enabled();
}

void RealTimeProtectionDisabledImpl::Resolve() {
    if (const auto options = Detail::OptionsOf(Detail::ModuleDirector(ModuleSet(), &Modules::RealTimeProtection)))
        options->Enable(true);
}

bool EmailProtectionDisabledImpl::Condition() {
    const auto options = Detail::OptionsOf(Detail::ModuleDirector(ModuleSet(), &Modules::EmailProtection));
    return options && !options->EmailProtectionEnabled();
}

void EmailProtectionDisabledImpl::Resolve() {
    if (const auto options = Detail::OptionsOf(Detail::ModuleDirector(ModuleSet(), &Modules::EmailProtection)))
        options->EmailProtectionEnable(true);
}

// Either scan type is enough to keep the warning away. With a quick scan 80 hours old and a full
// scan 10 hours old the result is false; with both 80 hours old it is true. Without a scanner, a
// history or its reports there is no warning.
bool SystemScanOldImpl::Condition() {
    if (!Detail::ModuleDirector(ModuleSet(), &Modules::Scanner)) return false;
    const auto history = Detail::ModuleDirector(ModuleSet(), &Modules::ScannerHistory);
    if (!history) return false;
    const auto reports = history->Reports();
    if (!reports) return false;
    if (!Old(reports->Newest(CorvaneCommon::ScanType::Quick))) return false;
    return Old(reports->Newest(CorvaneCommon::ScanType::Full));
}

template <class Report>
bool SystemScanOldImpl::Old(const Report& report) {
    // No report of this type means it never ran or its reports were deleted; both count as old.
    if (!report) return true;
    try {
        // The end time is read with the same parser as the stored postponement times, and
        // subtracted from the kernel clock's time in UTC.
        const boost::posix_time::ptime end =
            Detail::NotificationTimeFromText(StringHelper::ToWide(StringHelper::ToNarrow(report->EndTime())));
        const boost::posix_time::time_duration elapsed =
            TimeHelper::WholeSeconds(TimeHelper::ToUniversalTime(TheClock().Now())) - end;
        // hours() drops the started hour: 71 h 59 min gives 71 and is not old, 72 h 0 min gives 72
        // and is. An end time ahead of the clock gives zero or less, so it is not old.
        return static_cast<std::int32_t>(elapsed.hours()) >= 72;
    } catch (const std::exception& e) {
        CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "SystemScanOldImpl::Old", Logger::LevelError, e.what());
        // A time that cannot be read leaves the age unknown, and the warning is preferred to
        // silence.
        return true;
    }
}

// The scan runs for the service itself, so the service's own process id goes with it.
void SystemScanOldImpl::Resolve() {
    // A quick scan is enough as a remedy, because one recent report of either type makes Condition
    // false. Without a scanner module or scanner object nothing is started.
    const auto scanner = Detail::ModuleDirector(ModuleSet(), &Modules::Scanner);
    if (const auto object = scanner ? scanner->Scanner() : nullptr)
        object->Start(CorvaneCommon::ScanMode::Manual, CorvaneCommon::ScanType::Quick,
                      static_cast<std::uint32_t>(::getpid()));
}

// The two signals work as a pair on one flag: one sets it, the other clears it, and each raises
// the change only when the flag turns.
void PromoImpl::AttachSignals() {
    const auto signals = Detail::SignalsOf(Detail::ModuleDirector(ModuleSet(), &Modules::Promo));
    if (!signals) return;
    availableConnection_ = signals->PromoAvailable(KindRelay(*this, [](PromoImpl& self) {
        if (!self.available_.exchange(true)) self.NotifyChanged();
    }));
    notAvailableConnection_ = signals->NoPromoAvailable(KindRelay(*this, [](PromoImpl& self) {
        if (self.available_.exchange(false)) self.NotifyChanged();
    }));
}

// Replaces the base's Action entirely, so no row is written and no postponement time is set. Any
// action but Dismissed is logged and dropped, and the caller gets no error.
void PromoImpl::Action(NotificationAction::Enum action) {
    if (action != NotificationAction::Dismissed) {
        CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "PromoImpl::Action", Logger::LevelError,
                             L"Wrong action. Action: " << static_cast<std::int32_t>(action));
        return;
    }
    if (const auto director = Detail::ModuleDirector(ModuleSet(), &Modules::Promo))
        director->SetCurrentPromoDismissed();
}

// Asks the director each time, so the answer concerns the promo that is current now. Without the
// module it counts as not dismissed.
bool PromoImpl::Dismissed() {
    const auto director = Detail::ModuleDirector(ModuleSet(), &Modules::Promo);
    return director && director->GetCurrentPromoDismissed();
}

// Follows the same pattern as PromoImpl, with the Notice module as source; a change to one usually
// belongs in the other too.
void NoticeImpl::AttachSignals() {
    const auto signals = Detail::SignalsOf(Detail::ModuleDirector(ModuleSet(), &Modules::Notice));
    if (!signals) return;
    availableConnection_ = signals->NoticeAvailable(KindRelay(*this, [](NoticeImpl& self) {
        if (!self.available_.exchange(true)) self.NotifyChanged();
    }));
    notAvailableConnection_ = signals->NoNoticeAvailable(KindRelay(*this, [](NoticeImpl& self) {
        if (self.available_.exchange(false)) self.NotifyChanged();
    }));
}

// As with Promo, only a dismissal is accepted, and it goes to the director instead of the base's
// stored action.
void NoticeImpl::Action(NotificationAction::Enum action) {
    if (action != NotificationAction::Dismissed) {
        CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "NoticeImpl::Action", Logger::LevelError,
                             L"Wrong action. Action: " << static_cast<std::int32_t>(action));
        return;
    }
    if (const auto director = Detail::ModuleDirector(ModuleSet(), &Modules::Notice))
        director->SetCurrentNoticeDismissed();
}

// The base's own Dismissed would read an action that this kind's Action does not set, so the
// director has to be asked.
bool NoticeImpl::Dismissed() {
    const auto director = Detail::ModuleDirector(ModuleSet(), &Modules::Notice);
    return director && director->GetCurrentNoticeDismissed();
}

}  // namespace CorvaneServiceKernel
