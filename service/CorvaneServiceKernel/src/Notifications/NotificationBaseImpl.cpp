#include "Notifications/NotificationBaseImpl.h"

#include "Logger/Log.h"
#include "Notifications/NotificationTime.h"
#include "PlatformHelpers/CorvaneCommon/StoreFailure.h"

#include <sqlitepp/sqlitepp.h>
#include <boost/thread/lock_guard.hpp>

#include <cstdint>
#include <exception>
#include <string>

namespace CorvaneServiceKernel {

NotificationBaseImpl::NotificationBaseImpl(boost::shared_ptr<Modules> modules,
                                           const boost::shared_ptr<NotificationSignals>& signals,
                                           NotificationType::Enum type,
                                           const boost::shared_ptr<sqlitepp::session>& session,
                                           boost::shared_ptr<const TimeHelper::Clock> clock)
    : modules_(std::move(modules)), type_(type), signals_(signals), session_(session), clock_(std::move(clock)) {
    Load();
}

// A row that cannot be read keeps whatever was read before it: an action with a bad time text stays, unpostponed.
void NotificationBaseImpl::Load() {
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) return;
    try {
        std::int32_t action = 0;
        std::wstring text;
        sqlitepp::statement statement(*session);
        statement << "select action, time from notifications where type=:type", sqlitepp::into(action),
            sqlitepp::into(text), sqlitepp::use(static_cast<std::int32_t>(type_));
        if (!statement.exec()) return;
        action_.store(action);
        time_ = Detail::NotificationTimeFromText(text);
    } catch (const std::exception&) {
    }
}

void NotificationBaseImpl::Save() {
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) return;
    try {
        std::wstring text;
        try {
            text = Detail::NotificationTimeText(time_);
        } catch (const std::exception&) {
        }
        sqlitepp::statement statement(*session);
        statement << "insert or replace into notifications(type, action, time) values(:type, :action, :time)",
            sqlitepp::use(static_cast<std::int32_t>(type_)), sqlitepp::use(static_cast<std::int32_t>(action_.load())),
            sqlitepp::use(text);
        statement.exec();
    } catch (const std::exception& e) {
        CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "NotificationBaseImpl::Save", Logger::LevelError, e.what());
        throw CorvaneCommon::StoreWriteFailed("the answer to the notification could not be stored", e);
    }
}

void NotificationBaseImpl::NotifyChanged() {
    if (const boost::shared_ptr<NotificationSignals> signals = signals_.lock()) signals->changed();
}

void NotificationBaseImpl::Action(NotificationAction::Enum action) {
    {
        boost::lock_guard<boost::recursive_mutex> lock(lock_);
        const std::int32_t before = action_.load();
        const boost::posix_time::ptime postponed = time_;
        action_.store(action);
        if (action == NotificationAction::Postponed) time_ = TimeHelper::ToUniversalTime(clock_->Now());
        try {
            Save();
        } catch (const std::exception&) {
            // An answer that is not stored is not in force: every user's programs would show it gone until the next
            // start brought the warning back.
            action_.store(before);
            time_ = postponed;
            throw;
        }
        if (action == NotificationAction::Resolved) Resolve();
    }
    NotifyChanged();
}

// Whole hours truncated toward zero, taken unsigned: a moment more than an hour ahead (the clock was put back)
// wraps to a huge number and postpones nothing, one less than an hour ahead is zero hours.
bool NotificationBaseImpl::Postponed() {
    boost::lock_guard<boost::recursive_mutex> lock(lock_);
    if (action_.load() != NotificationAction::Postponed || time_.is_not_a_date_time()) return false;
    const boost::posix_time::time_duration elapsed = TimeHelper::ToUniversalTime(clock_->Now()) - time_;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(elapsed.hours())) < 48u;
}

}  // namespace CorvaneServiceKernel
