#include "ScheduleStore.h"

#include "CorvaneScannerScheduler/ScanTimeRange.h"
#include "CorvaneScannerScheduler/Settings.h"
#include "ExceptionHelper/Exception.h"
#include "Logger/Log.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

namespace CorvaneScannerScheduler {
namespace Detail {

namespace {
const wchar_t* const Component = L"CorvaneScannerScheduler";

namespace Setting = CorvaneScannerScheduler::Setting;

// A column of the schedule's row.
struct Column {
    const char* name;
    const char* type;
};

// The settings' columns, in the rows' order (their module column).
#define CORVANE_DETAIL_SCHEDULE_COLUMN(x_, setId_, setter_, getId_, getter_, type_, default_, scope_, bound_, who_, \
                                       lock_, kernel_, announce_, words_, module_)                                  \
    CORVANE_SETTING_CALL(CORVANE_DETAIL_SCHEDULE_COLUMN_OF, CORVANE_SETTING_EXPAND module_)
#define CORVANE_DETAIL_SCHEDULE_COLUMN_OF(column_, type_) Column{#column_, #type_},
constexpr Column SettingColumns[] = {CORVANE_SCANNERSCHEDULER_SETTINGS(CORVANE_DETAIL_SCHEDULE_COLUMN, _)};
#undef CORVANE_DETAIL_SCHEDULE_COLUMN_OF
#undef CORVANE_DETAIL_SCHEDULE_COLUMN
// The days, sets of their own beside the settings, after them.
constexpr Column DayColumns[] = {{"week_days", "integer"}, {"month_days", "integer"}};

// Load and Save bind the settings' values in this order.
static_assert(std::is_same_v<Setting::All, CorvaneCommon::Settings::List<Setting::Enabled, Setting::Period,
                                                                         Setting::ScanType, Setting::ScanTime>>,
              "the schedule's row binds its settings in the rows' order");

// Every column of the row, each as `before` name `after`, joined by ", ".
std::string ColumnList(const std::string& before, bool typed) {
    std::string list;
    const auto add = [&](const Column& column) {
        list += (list.empty() ? "" : ", ") + before + column.name +
                (typed ? std::string(" ") + column.type + " not null" : std::string());
    };
    for (const Column& column : SettingColumns) add(column);
    for (const Column& column : DayColumns) add(column);
    return list;
}
}  // namespace

ScheduleStore::ScheduleStore(const boost::filesystem::path& path, const boost::gregorian::date& today) {
    try {
        session_.open(path.string());
        session_.exec("create table if not exists schedule(id integer primary key, " + ColumnList("", true) + ")");
        // A file of a version that had fewer settings: the missing ones read as their first-run values.
        for (const Column& column : SettingColumns) {
            std::int64_t found = 0;
            sqlitepp::statement statement(session_);
            statement << "select count(*) from pragma_table_info('schedule') where name=:name", sqlitepp::into(found),
                sqlitepp::use(std::string(column.name));
            statement.exec();
            if (found == 0)
                session_.exec(std::string("alter table schedule add column ") + column.name + " " + column.type);
        }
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
    // A setting's column of NULL (added for a later setting than the file knew) keeps its first-run value.
    std::optional<bool> enabled;
    std::optional<std::int64_t> period;
    std::optional<std::int64_t> scanType;
    std::optional<std::string> scanTime;
    std::int64_t weekDays = 0;
    std::int64_t monthDays = 0;
    sqlitepp::statement statement(session_);
    statement << "select " + ColumnList("", false) + " from schedule where id=:id", sqlitepp::into(enabled),
        sqlitepp::into(period), sqlitepp::into(scanType), sqlitepp::into(scanTime), sqlitepp::into(weekDays),
        sqlitepp::into(monthDays), sqlitepp::use(std::int64_t{1});
    if (!statement.exec()) return schedule;

    if (enabled) schedule.enabled = *enabled;
    if (period && IsPeriod(*period))
        schedule.period = static_cast<Period::Enum>(*period);
    else if (period)
        CORVANE_LOG(Component, Logger::LevelError, L"Unknown stored period " << *period);
    if (scanType && IsScanType(*scanType))
        schedule.scanType = static_cast<CorvaneCommon::ScanType::Enum>(*scanType);
    else if (scanType)
        CORVANE_LOG(Component, Logger::LevelError, L"Unknown stored scan type " << *scanType);
    if (scanTime) {
        try {
            const boost::posix_time::ptime time = boost::posix_time::from_iso_string(*scanTime);
            if (time.is_special()) throw std::out_of_range("not a time");
            // A time no wait can reach (an earlier version stored any) would leave the worker nothing to wait for.
            if (IsSchedulableScanTime(time))
                schedule.scanTime = time;
            else
                CORVANE_LOG(
                    Component, Logger::LevelError,
                    L"Stored scan time out of range, replaced by the default: " << StringHelper::ToWide(*scanTime));
        } catch (const std::exception&) {
            CORVANE_LOG(Component, Logger::LevelError,
                        L"Unreadable stored scan time " << StringHelper::ToWide(*scanTime));
        }
    }
    schedule.weekDays = std::bitset<Schedule::WeekDays>(static_cast<std::uint64_t>(weekDays));
    schedule.monthDays = std::bitset<Schedule::MonthDays>(static_cast<std::uint64_t>(monthDays));
    return schedule;
}

void ScheduleStore::Save(const Schedule& schedule) {
    sqlitepp::statement statement(session_);
    statement << "insert or replace into schedule(id, " + ColumnList("", false) + ") values(:id, " +
                     ColumnList(":", false) + ")",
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
