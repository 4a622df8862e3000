#include "ScheduleStore.h"

#include "CorvaneScannerScheduler/ScanTimeRange.h"
#include "ExceptionHelper/Exception.h"
#include "Logger/Log.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include <cstdint>
#include <string>

namespace CorvaneScannerScheduler {
namespace Detail {

namespace {
const wchar_t* const Component = L"CorvaneScannerScheduler";
}

ScheduleStore::ScheduleStore(const boost::filesystem::path& path, const boost::gregorian::date& today) {
    try {
        session_.open(path.string());
        session_.exec(
            "create table if not exists schedule(id integer primary key, enabled integer not null, period integer "
            "not null, scan_type integer not null, scan_time text not null, week_days integer not null, month_days "
            "integer not null)");
    } catch (const sqlitepp::exception& error) {
        session_.close();
        CORVANE_LOG(Component, Logger::LevelError,
                    L"Couldn't open database. Path: " << StringHelper::ToWide(path.string()) << L". Error: "
                                                      << StringHelper::ToWide(error.what()));
        BOOST_THROW_EXCEPTION(
            ExceptionHelper::Exception("Couldn't open database. Path: " + path.string() + ". Error: " + error.what()));
    }
    firstMade_ = FirstMadeDay(today);
}

boost::gregorian::date ScheduleStore::FirstMadeDay(const boost::gregorian::date& today) {
    try {
        // A table of its own: the schedule's row is only written on a change, and a file an earlier version
        // wrote keeps its meaning (its row, when there is one, still holds the whole schedule).
        session_.exec("create table if not exists first_made(id integer primary key, day text not null)");
        std::string day;
        sqlitepp::statement read(session_);
        read << "select day from first_made where id=:id", sqlitepp::into(day), sqlitepp::use(std::int64_t{1});
        if (read.exec()) {
            try {
                const boost::gregorian::date stored = boost::gregorian::from_undelimited_string(day);
                if (!stored.is_special()) return stored;
            } catch (const std::exception&) {
            }
            CORVANE_LOG(Component, Logger::LevelError,
                        L"Unreadable stored first-made day " << StringHelper::ToWide(day));
        }
        sqlitepp::statement write(session_);
        write << "insert or replace into first_made(id, day) values(:id, :day)", sqlitepp::use(std::int64_t{1}),
            sqlitepp::use(boost::gregorian::to_iso_string(today));
        write.exec();
    } catch (const sqlitepp::exception& error) {
        // The schedule itself stays usable: only a later reset would name another day.
        CORVANE_LOG(Component, Logger::LevelError,
                    L"Couldn't record the first-made day. " << StringHelper::ToWide(error.what()));
    }
    return today;
}

Schedule ScheduleStore::FirstRun() const { return Schedule::FirstRun(firstMade_); }

boost::filesystem::path ScheduleStore::DefaultPath() {
    return CorvaneCommon::DataFolder() / "Options" / "ScannerScheduler.db";
}

Schedule ScheduleStore::Load() {
    Schedule schedule = FirstRun();
    bool enabled = false;
    std::int64_t period = 0;
    std::int64_t scanType = 0;
    std::string scanTime;
    std::int64_t weekDays = 0;
    std::int64_t monthDays = 0;
    sqlitepp::statement statement(session_);
    statement << "select enabled, period, scan_type, scan_time, week_days, month_days from schedule where id=:id",
        sqlitepp::into(enabled), sqlitepp::into(period), sqlitepp::into(scanType), sqlitepp::into(scanTime),
        sqlitepp::into(weekDays), sqlitepp::into(monthDays), sqlitepp::use(std::int64_t{1});
    if (!statement.exec()) return schedule;

    schedule.enabled = enabled;
    if (IsPeriod(period))
        schedule.period = static_cast<Period::Enum>(period);
    else
        CORVANE_LOG(Component, Logger::LevelError, L"Unknown stored period " << period);
    if (IsScanType(scanType))
        schedule.scanType = static_cast<CorvaneCommon::ScanType::Enum>(scanType);
    else
        CORVANE_LOG(Component, Logger::LevelError, L"Unknown stored scan type " << scanType);
    try {
        const boost::posix_time::ptime time = boost::posix_time::from_iso_string(scanTime);
        if (time.is_special()) throw std::out_of_range("not a time");
        // A time no wait can reach (an earlier version stored any) would leave the worker nothing to wait for.
        if (IsSchedulableScanTime(time))
            schedule.scanTime = time;
        else
            CORVANE_LOG(Component, Logger::LevelError,
                        L"Stored scan time out of range, replaced by the default: " << StringHelper::ToWide(scanTime));
    } catch (const std::exception&) {
        CORVANE_LOG(Component, Logger::LevelError, L"Unreadable stored scan time " << StringHelper::ToWide(scanTime));
    }
    schedule.weekDays = std::bitset<Schedule::WeekDays>(static_cast<std::uint64_t>(weekDays));
    schedule.monthDays = std::bitset<Schedule::MonthDays>(static_cast<std::uint64_t>(monthDays));
    return schedule;
}

void ScheduleStore::Save(const Schedule& schedule) {
    sqlitepp::statement statement(session_);
    statement << "insert or replace into schedule(id, enabled, period, scan_type, scan_time, week_days, month_days) "
                 "values(:id, :enabled, :period, :scan_type, :scan_time, :week_days, :month_days)",
        sqlitepp::use(std::int64_t{1}), sqlitepp::use(schedule.enabled),
        sqlitepp::use(static_cast<std::int32_t>(schedule.period)),
        sqlitepp::use(static_cast<std::int32_t>(schedule.scanType)),
        sqlitepp::use(boost::posix_time::to_iso_string(schedule.scanTime)),
        sqlitepp::use(static_cast<std::int64_t>(schedule.weekDays.to_ulong())),
        sqlitepp::use(static_cast<std::int64_t>(schedule.monthDays.to_ulong()));
    statement.exec();
}

}  // namespace Detail
}  // namespace CorvaneScannerScheduler
