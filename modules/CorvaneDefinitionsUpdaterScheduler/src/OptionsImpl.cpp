/*
 * Keeps the switch and the interval in memory and mirrors them in the one row, id 1, of a SQLite
 * table. Construction makes the folder and the table and reads the row; after that the getters
 * answer from memory. A setter writes the row, then changes memory, then raises its signal once
 * the mutex is free. The two directions fail differently: a failed load is logged and leaves the
 * defaults in force, a failed save is logged and thrown to the setter's caller.
 */
#include "OptionsImpl.h"

#include "FileSystemHelper/Folder.h"
#include "Logger/Log.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformHelpers/CorvaneCommon/StoreFailure.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/thread/lock_guard.hpp>

#include <exception>
#include <utility>

namespace CorvaneDefinitionsUpdaterScheduler {
namespace Detail {

namespace {
const wchar_t* const Component = L"CorvaneDefinitionsUpdaterScheduler";

// Creates the table but no row: until the first changed value is saved, a fresh store stays empty
// and the defaults apply.
const char* const CreateTable =
    "create table if not exists definitions_updater_scheduler(id integer primary key, enabled integer not null, "
    "interval integer not null)";
const char* const Select = "select enabled, interval from definitions_updater_scheduler where id = 1";
const char* const Update =
    "update definitions_updater_scheduler set enabled = :enabled, interval = :interval where id = 1";
const char* const Insert = "insert into definitions_updater_scheduler values(1, :enabled, :interval)";
}  // namespace

OptionsImpl::OptionsImpl(boost::intrusive_ptr<SignalsImpl> signals) : signals_(std::move(signals)) { Load(); }

boost::filesystem::path OptionsImpl::DatabasePath() {
    return CorvaneCommon::DataFolder() / "Options" / "DefinitionsUpdaterScheduler.db";
}

void OptionsImpl::Load() {
    try {
        const boost::filesystem::path database = DatabasePath();
        boost::system::error_code error;
        if (!boost::filesystem::is_directory(database.parent_path(), error)) {
            // Made through held descriptors with the data tree's mode; a failure shows as the open's error below.
            FileSystemHelper::Folder::Create(database.parent_path(), 0755);
        }
        sqlitepp::session session(database.string());
        session.exec(CreateTable);
        std::int64_t enabled = 0;
        std::int64_t interval = 0;
        sqlitepp::statement select(session);
        select << Select, sqlitepp::into(enabled), sqlitepp::into(interval);
        // False means the table has no row yet, and the defaults stay.
        if (select.exec()) {
            boost::lock_guard<boost::mutex> lock(mutex_);
            enabled_ = enabled != 0;
            // Undoes the cast in Save, so an interval above the signed range comes back as the
            // number that was set.
            interval_ = static_cast<std::uint64_t>(interval);
        }
    } catch (const boost::exception&) {
        CORVANE_LOG(Component, Logger::LevelError,
                    StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    } catch (const std::exception&) {
        CORVANE_LOG(Component, Logger::LevelError, L"Couldn't load definitions updater scheduler settings");
    }
}

void OptionsImpl::Save(bool enabledValue, std::uint64_t intervalValue) {
    try {
        sqlitepp::session session(DatabasePath().string());
        std::int64_t storedEnabled = 0;
        std::int64_t storedInterval = 0;
        sqlitepp::statement select(session);
        select << Select, sqlitepp::into(storedEnabled), sqlitepp::into(storedInterval);
        // The values read are not used; whether a row exists decides between update and insert.
        const bool exists = select.exec();
        const std::int64_t enabled = enabledValue ? 1 : 0;
        const std::int64_t interval = static_cast<std::int64_t>(intervalValue);
        sqlitepp::statement write(session);
        // Both statements name :enabled before :interval, so the same two bindings fit either one.
        write << (exists ? Update : Insert), sqlitepp::use(enabled), sqlitepp::use(interval);
        write.exec();
    } catch (const std::exception& error) {
        CORVANE_LOG(Component, Logger::LevelError, L"Couldn't save settings. " << StringHelper::ToWide(error.what()));
        throw CorvaneCommon::StoreWriteFailed("the definitions update schedule could not be stored", error);
    }
}

// Stored before it is kept: a value the store refuses leaves the schedule in force and is announced to no one.
void OptionsImpl::Enable(bool enable) {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Definitions updater scheduler enable. Value: " << (enable ? 1 : 0));
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        // An equal value ends here, without a write or a signal; on an empty table, Enable(true)
        // therefore adds no row.
        if (enabled_ == enable) return;
        // The row is written whole, so the interval in force goes along with the new switch.
        Save(enable, interval_);
        enabled_ = enable;
    }
    // Raised without `mutex_`: the director's slots take the director's mutex, and its worker
    // calls Interval() while holding that one. Raising under `mutex_` would take the two locks in
    // opposite orders and could deadlock.
    signals_->enabled(enable);
}

// Takes any number, 0 included; the director's worker bounds the wait, and the value stored and
// returned stays as given.
void OptionsImpl::Interval(std::uint64_t hours) {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Definitions updater scheduler interval. Value: " << hours);
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        if (interval_ == hours) return;
        Save(enabled_, hours);
        interval_ = hours;
    }
    signals_->intervalChanged(hours);
}

bool OptionsImpl::Enabled() {
    boost::lock_guard<boost::mutex> lock(mutex_);
    return enabled_;
}

// The worker reads this at the start of a wait, so a change reaches a wait in progress through the
// signal and the restart it causes.
std::uint64_t OptionsImpl::Interval() {
    boost::lock_guard<boost::mutex> lock(mutex_);
    return interval_;
}

}  // namespace Detail
}  // namespace CorvaneDefinitionsUpdaterScheduler
