/*
 * Builds the fixed list of user notifications over one SQLite session, answers which of them are
 * shown, and turns them into a protection status. Create runs its steps in a needed order: the
 * session first, because each kind reads its stored row while it is constructed; then the kinds,
 * each connected to its own module signals; then the center's connections, which turn module
 * events into its one changed signal. Queries walk the list and ask each notification afresh, so
 * no answer is cached here. The center owns the session and the kinds hold it weakly, so a kind
 * that outlives the center no longer stores decisions.
 */
#include "Notifications/NotificationCenter.h"

#include "FileSystemHelper/Folder.h"
#include "Logger/Log.h"
#include "Modules.h"
#include "Notifications/NotificationKinds.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "Rpc/ProtectedChange.h"

#include <sqlitepp/sqlitepp.h>
#include <boost/make_shared.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneServiceKernel {

namespace {

// The service alone reads the decisions: the file is made 0600 before the database opens it, and an existing
// file is brought back to that mode.
void PrepareDatabaseFile(const boost::filesystem::path& path) {
    // The folder has to exist first, since O_CREAT makes only the file itself. Others may enter
    // the folder at 0755; the file's own mode keeps them from its content.
    FileSystemHelper::Folder::Create(path.parent_path(), 0755);
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, so the
    // mode change below cannot land on a file elsewhere. O_CLOEXEC keeps the descriptor out of
    // programs the service starts.
    const int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) throw std::runtime_error("Couldn't open the file " + path.string() + ": " + std::strerror(errno));
    // The mode given to open counts only for a file it creates, and the umask can narrow it, so
    // the mode is set again here. Going through the descriptor changes the very file that was
    // opened, even if the path is renamed meanwhile.
    const int changed = ::fchmod(file, 0600);
    // close may overwrite errno, so the value is copied before it for the message below.
    const int error = errno;
    ::close(file);
    if (changed != 0)
        throw std::runtime_error("Couldn't set the mode of " + path.string() + ": " + std::strerror(error));
}

// One signature for all kinds, so that a plain constant table can hold their makers.
typedef boost::shared_ptr<NotificationBaseImpl> (*KindFactory)(const boost::shared_ptr<Modules>&,
                                                               const boost::shared_ptr<NotificationSignals>&,
                                                               const boost::shared_ptr<sqlitepp::session>&,
                                                               const boost::shared_ptr<const TimeHelper::Clock>&);

// Makes one kind and hands it out as its base. After make_shared the object is owned by a shared
// pointer, which the weak handlers of AttachSignals depend on.
template <class Kind>
boost::shared_ptr<NotificationBaseImpl> MakeKind(const boost::shared_ptr<Modules>& modules,
                                                 const boost::shared_ptr<NotificationSignals>& signals,
                                                 const boost::shared_ptr<sqlitepp::session>& session,
                                                 const boost::shared_ptr<const TimeHelper::Clock>& clock) {
    return boost::make_shared<Kind>(modules, signals, session, clock);
}

struct KindRow {
    // Used for the test hook and the failure log only. The notification's own Type() comes from
    // its constructor, so the two must name the same type.
    NotificationType::Enum type;
    KindFactory make;
};

// The list order: Notice stands before ThreatsBlocked.
const KindRow Kinds[] = {
    {NotificationType::SoftwareUpdateAvailable, &MakeKind<SoftwareUpdateAvailableImpl>},
    {NotificationType::NoDefinitions, &MakeKind<NoDefinitionsImpl>},
    {NotificationType::DefinitionsOutOfDate, &MakeKind<DefinitionsOutOfDateImpl>},
    {NotificationType::AutomaticDefinitionsUpdateDisabled, &MakeKind<AutomaticDefinitionsUpdateDisabledImpl>},
    {NotificationType::RealTimeProtectionDisabled, &MakeKind<RealTimeProtectionDisabledImpl>},
    {NotificationType::EmailProtectionDisabled, &MakeKind<EmailProtectionDisabledImpl>},
    {NotificationType::SystemScanOld, &MakeKind<SystemScanOldImpl>},
    {NotificationType::Promo, &MakeKind<PromoImpl>},
    {NotificationType::Notice, &MakeKind<NoticeImpl>},
    {NotificationType::ThreatsBlocked, &MakeKind<ThreatsBlockedImpl>},
    {NotificationType::ScanEngineFailed, &MakeKind<ScanEngineFailedImpl>},
};

}  // namespace

std::function<void(NotificationType::Enum)> NotificationKindCreationHookForTesting;

// Signals are made here because every kind receives them at construction. Nothing is connected
// yet: a handler needs a weak reference to the center, and there is none until a shared pointer
// owns it.
NotificationCenter::NotificationCenter(boost::shared_ptr<Modules> modules,
                                       boost::shared_ptr<const TimeHelper::Clock> clock)
    : modules_(std::move(modules)), clock_(std::move(clock)), signals_(boost::make_shared<Signals>()) {}

// The connections go first, so no module handler starts while the rest is released.
NotificationCenter::~NotificationCenter() {
    for (auto& connection : connections_) connection.disconnect();
}

boost::shared_ptr<NotificationCenter> NotificationCenter::Create(boost::shared_ptr<Modules> modules,
                                                                 boost::shared_ptr<const TimeHelper::Clock> clock) {
    // The constructor is private, so make_shared cannot reach it and plain new is used.
    const boost::shared_ptr<NotificationCenter> center(new NotificationCenter(std::move(modules), std::move(clock)));
    center->CreateSession();
    center->CreateNotifications();
    center->AttachSignals();
    return center;
}

boost::filesystem::path NotificationCenter::DatabasePath() {
    return CorvaneCommon::DataFolder() / "Options" / "NotificationCenter.db";
}

// When the file cannot be prepared or opened, session_ stays null. The kinds then skip both
// loading and saving, so a decision still takes effect in memory and Action reports no error.
void NotificationCenter::CreateSession() {
    try {
        const boost::filesystem::path path = DatabasePath();
        PrepareDatabaseFile(path);
        session_ = boost::make_shared<sqlitepp::session>(path.string());
        // The type is the primary key, so the "insert or replace" of a kind's Save keeps one row
        // per type. An existing table is left as it is, with the decisions of earlier runs.
        session_->exec("create table if not exists notifications(type integer primary key, action integer, time text)");
    } catch (const std::exception& e) {
        CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::NotificationCenter::CreateSession",
                             Logger::LevelError, e.what());
    }
}

// A kind that cannot be made is left out, so the other kinds (and the kernel's start) go on.
void NotificationCenter::CreateNotifications() {
    for (const KindRow& row : Kinds) {
        try {
            if (NotificationKindCreationHookForTesting) NotificationKindCreationHookForTesting(row.type);
            const boost::shared_ptr<NotificationBaseImpl> kind = row.make(modules_, signals_, session_, clock_);
            // Connecting comes before listing: a kind whose connection throws goes to the handler
            // below without having entered either list.
            kind->AttachSignals();
            notifications_.push_back(kind);
            // The same object goes into a second list, because AttachSignals is not part of
            // INotification and ReInitNotifications needs it.
            attachable_.push_back(kind);
        } catch (const std::exception& e) {
            CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel",
                                 "CorvaneServiceKernel::NotificationCenter::CreateNotifications", Logger::LevelError,
                                 L"the notification could not be made. Type: " << static_cast<std::int32_t>(row.type)
                                                                               << L", " << e.what());
        }
    }
}

void NotificationCenter::AttachSignals() {
    // Each call makes a fresh handler. It accepts and drops whatever arguments a signal passes, so
    // one form fits signals of different signatures.
    const auto relay = [this]() {
        return Detail::Relay(*this, [](NotificationCenter& self, const auto&...) { self.RaiseChanged(); });
    };
    using Detail::ModuleDirector;
    using Detail::SignalsOf;
    if (const auto signals = SignalsOf(ModuleDirector(modules_, &Modules::DefinitionsUpdater)))
        connections_[0] = signals->Done(relay());
    if (const auto signals = SignalsOf(ModuleDirector(modules_, &Modules::Time)))
        connections_[1] = signals->NewDay(relay());
    if (const auto signals = SignalsOf(ModuleDirector(modules_, &Modules::RealTimeProtection)))
        connections_[2] = signals->Enabled(relay());
    if (const auto signals = SignalsOf(ModuleDirector(modules_, &Modules::ScannerHistory)))
        connections_[3] = signals->ReportAdded(relay());
    if (const auto signals = SignalsOf(ModuleDirector(modules_, &Modules::EmailProtection)))
        connections_[4] = signals->Enabled(relay());
    if (const auto signals = SignalsOf(ModuleDirector(modules_, &Modules::DefinitionsUpdaterScheduler)))
        connections_[5] = signals->Enabled(relay());
    // Deleting reports matters as much as adding one: with the newest scan report gone,
    // SystemScanOld can become actual.
    if (const auto signals = SignalsOf(ModuleDirector(modules_, &Modules::ScannerHistory))) {
        connections_[6] = signals->AllReportsDeleted(relay());
        connections_[7] = signals->ReportsDeleted(relay());
    }
}

void NotificationCenter::ReInitNotifications() {
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::NotificationCenter::ReInitNotifications",
                         Logger::LevelDebug, L"ReInitNotifications");
    // Only this kind is connected again. NoDefinitions and SystemScanOld look the scanner up at
    // every query, so they notice a later one by themselves. If the kind was left out at creation,
    // the loop does nothing.
    for (const auto& kind : attachable_)
        if (kind->Type() == NotificationType::DefinitionsOutOfDate) {
            CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel",
                                 "CorvaneServiceKernel::NotificationCenter::ReInitNotifications", Logger::LevelDebug,
                                 L"reattach signals for definitions_out_of_date");
            kind->AttachSignals();
        }
}

boost::shared_ptr<NotificationCenter::INotification> NotificationCenter::Notification(
    NotificationType::Enum type) const {
    for (const auto& notification : notifications_)
        if (notification->Type() == type) return notification;
    CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::NotificationCenter::Notification",
                         Logger::LevelError, L"Unknown notification type. Type: " << static_cast<std::int32_t>(type));
    return boost::shared_ptr<INotification>();
}

// Accepts null, so the result of Notification can be passed straight in; a kind that was left out
// counts as not shown.
bool NotificationCenter::Actual(boost::shared_ptr<INotification> notification) {
    if (!notification) {
        CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneServiceKernel::NotificationCenter::Actual",
                             Logger::LevelError, L"no notification");
        return false;
    }
    // Each question is asked separately, with no lock across them, so a decision made in between
    // may be seen by the later ones only. When the condition is false, the decision is not asked
    // at all.
    return notification->Actual() && !notification->Ignored() && !notification->Dismissed() &&
           !notification->Postponed();
}

std::uint64_t NotificationCenter::ActualNotificationsCount() const {
    std::uint64_t count = 0;
    for (const auto& notification : notifications_)
        if (Actual(notification)) ++count;
    return count;
}

// Leaves out the postponement test only. With three actual notifications, one ignored and one
// postponed, this gives 2 and ActualNotificationsCount gives 1.
std::uint64_t NotificationCenter::ActualNotificationsCountIncludePostponed() const {
    std::uint64_t count = 0;
    for (const auto& notification : notifications_)
        if (notification->Actual() && !notification->Ignored() && !notification->Dismissed()) ++count;
    return count;
}

// Promo, Notice and ThreatsBlocked do not take part: they can be shown while the status is Active.
ProtectionStatus::Enum NotificationCenter::ProtectionStatus() const {
    const auto noDefinitions = Notification(NotificationType::NoDefinitions);
    const auto realTime = Notification(NotificationType::RealTimeProtectionDisabled);
    const auto update = Notification(NotificationType::SoftwareUpdateAvailable);
    const auto outOfDate = Notification(NotificationType::DefinitionsOutOfDate);
    const auto automatic = Notification(NotificationType::AutomaticDefinitionsUpdateDisabled);
    const auto email = Notification(NotificationType::EmailProtectionDisabled);
    const auto scanOld = Notification(NotificationType::SystemScanOld);
    const auto engine = Notification(NotificationType::ScanEngineFailed);
    // The shown test is used, not the bare condition, so a warning the user ignored, dismissed or
    // postponed no longer lowers the status. The Inactive causes go first, because one of them
    // outweighs any number of AtRisk causes.
    if (Actual(engine) || Actual(noDefinitions) || Actual(realTime))
        return CorvaneServiceKernel::ProtectionStatus::Inactive;
    // A closed store has no notification behind it, so no user decision can lift this cause. The
    // stores are asked last, only when none of the warnings is shown.
    if (Actual(update) || Actual(outOfDate) || Actual(automatic) || Actual(email) || Actual(scanOld) ||
        !StoresClosed().empty())
        return CorvaneServiceKernel::ProtectionStatus::AtRisk;
    return CorvaneServiceKernel::ProtectionStatus::Active;
}

// A history kept closed records no detection and no scan: protection is at risk until the service's next start
// brings its store up to date.
std::vector<std::string> NotificationCenter::StoresClosed() const {
    std::vector<std::string> closed;
    // The modules are used directly below, without the null test of ModuleDirector, so a missing
    // module set has to end here.
    if (!modules_) return closed;
    // An empty text means the store is open; any other text is the reason and is moved into the
    // result. A missing history module adds nothing.
    if (const auto history = modules_->ScannerHistory())
        if (std::string why = history->Closed(); !why.empty()) closed.push_back(std::move(why));
    if (const auto history = modules_->RealTimeProtectionHistory())
        if (std::string why = history->Closed(); !why.empty()) closed.push_back(std::move(why));
    return closed;
}

}  // namespace CorvaneServiceKernel
