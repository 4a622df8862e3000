#include "OptionsFactory.h"

#include "CustomScanOptionsImpl.h"
#include "ExceptionHelper/Exception.h"
#include "Log.h"
#include "PathHelper/PlainPath.h"
#include "PlatformHelpers/CorvaneCommon/DataFolderReserve.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformHelpers/CorvaneCommon/StoreFailure.h"
#include "PlatformHelpers/CorvaneCommon/StoreRecords.h"
#include "ScanPathsImpl.h"
#include "StringHelper/LoggedPath.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <unistd.h>

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <string>

namespace CorvaneScanner {
namespace Detail {

// ---- The base and the fixed sets --------------------------------------------------------------------------------

template <class Interface>
OptionsImpl<Interface>::OptionsImpl(boost::weak_ptr<sqlitepp::session> session,
                                    boost::intrusive_ptr<ScannerSignalsImpl<IScannerSignals>> signals,
                                    CorvaneCommon::ScanType::Enum scanType, std::optional<std::uint32_t> user)
    : session_(std::move(session)),
      signals_(std::move(signals)),
      scanType_(scanType),
      user_(user),
      scanPaths_(DllHelper::Create<ScanPathsImpl<IScanPaths>>(session_, signals_, scanType, user)) {}

template <class Interface>
boost::intrusive_ptr<IScanPaths> OptionsImpl<Interface>::ScanPaths() {
    return scanPaths_;
}

template <class Base>
void FixedScanOptionsImpl<Base>::Throw() const {
    BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(refusal_));
}

// ---- The custom set ---------------------------------------------------------------------------------------------

namespace {

// A list's Add is one transaction, and every statement of the shared session takes part in an open transaction:
// the store's writes take this lock so that no other set's change is committed or rolled back with it. Taken
// after a set's own mutex and never held while a signal goes out, so it waits on nothing.
std::mutex& StoreWrites() {
    static std::mutex writes;
    return writes;
}

// A change the scanner's store could not take: what was not done and why, never taken for made.
[[noreturn]] void NotStored(const char* what, const std::exception& error) {
    throw CorvaneCommon::StoreWriteFailed(what, error);
}
// The store could not even be opened at the start (a full disk then, or a folder in its place).
[[noreturn]] void NoStore(const char* what) {
    throw std::runtime_error(std::string(what) + ": the scanner's store could not be opened");
}

// The custom sets' scan type in the options table; the fixed sets store nothing.
constexpr std::int32_t CustomRow = CorvaneCommon::ScanType::Custom;

// The options' columns joined with `separator`, each written as `before` + column + `after`.
std::string JoinColumns(const char* before, const char* after, const char* separator) {
    std::string text;
    for (const std::string& column : OptionColumnNames())
        text += (text.empty() ? "" : separator) + std::string(before) + column + after;
    return text;
}

// The options table as the options' rows make it: the key, then a column an option in row order.
std::string OptionsTable() {
    return "create table if not exists options(scan_type integer, owner integer not null default 0, " +
           JoinColumns("", " integer", ", ") + ", primary key(scan_type, owner))";
}

bool HasColumn(sqlitepp::session& session, const char* table, const char* column) {
    std::int64_t found = 0;
    sqlitepp::statement statement(session);
    statement << "select count(*) from pragma_table_info(:table) where name=:column", sqlitepp::into(found),
        sqlitepp::use(std::string(table)), sqlitepp::use(std::string(column));
    return statement.exec() && found != 0;
}

bool HasTable(sqlitepp::session& session, const char* table) {
    std::int64_t found = 0;
    sqlitepp::statement statement(session);
    statement << "select count(*) from sqlite_master where type='table' and name=:table", sqlitepp::into(found),
        sqlitepp::use(std::string(table));
    return statement.exec() && found != 0;
}

// A store written before the lists and the custom options were kept per user: its rows become root's, the user
// who set them up then being the one every program shared. The options table's key gains the owner, which SQLite
// changes only by building the table anew; both steps are one transaction, so a failure leaves the old store.
void AddOwners(sqlitepp::session& session) {
    sqlitepp::transaction transaction(session, sqlitepp::transaction::mode::immediate);
    bool changed = false;
    // An options table of a version before some option: the option's column, empty (off until set).
    if (HasTable(session, "options"))
        for (const std::string& column : OptionColumnNames())
            if (!HasColumn(session, "options", column.c_str())) {
                session.exec("alter table options add column " + column + " integer");
                CORVANE_SCANNER_LOG(OptionsFactoryFunction, "AddOwners", Logger::LevelInfo,
                                    L"Stored custom options gain " << StringHelper::ToWide(column));
            }
    if (HasTable(session, "scan_paths") && !HasColumn(session, "scan_paths", "owner")) {
        session.exec("alter table scan_paths add column owner integer not null default 0");
        changed = true;
    }
    if (HasTable(session, "options") && !HasColumn(session, "options", "owner")) {
        session.exec("alter table options rename to options_without_owner");
        session.exec(OptionsTable());
        const std::string columns = JoinColumns("", "", ", ");
        session.exec("insert into options(scan_type, owner, " + columns + ") select scan_type, 0, " + columns +
                     " from options_without_owner");
        session.exec("drop table options_without_owner");
        changed = true;
    }
    session.exec(OptionsTable());
    transaction.commit();
    if (changed)
        CORVANE_SCANNER_LOG(OptionsFactoryFunction, "AddOwners", Logger::LevelInfo,
                            L"Stored scan paths and custom options are root's now");
}

}  // namespace

template <class Base>
CustomScanOptionsImpl<Base>::CustomScanOptionsImpl(boost::weak_ptr<sqlitepp::session> session,
                                                   boost::intrusive_ptr<ScannerSignalsImpl<IScannerSignals>> signals,
                                                   std::uint32_t user)
    : Base(std::move(session), std::move(signals), CorvaneCommon::ScanType::Custom, user), owner_(user) {}

template <class Base>
bool CustomScanOptionsImpl<Base>::LoadOption(const char* column) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    const boost::shared_ptr<sqlitepp::session> session = this->session_.lock();
    if (!session) {
        CORVANE_SCANNER_LOG(CustomOptionsFunction, "LoadOption", Logger::LevelError, L"No session");
        return false;
    }
    try {
        std::int64_t value = 0;
        sqlitepp::statement statement(*session);
        statement << std::string("select ") + column + " from options where scan_type=:scan_type and owner=:owner",
            sqlitepp::into(value), sqlitepp::use(CustomRow), sqlitepp::use(owner_);
        return statement.exec() && value != 0;
    } catch (const std::exception& error) {
        CORVANE_SCANNER_LOG(CustomOptionsFunction, "LoadOption", Logger::LevelInfo, StringHelper::ToWide(error.what()));
        return false;
    }
}

template <class Base>
bool CustomScanOptionsImpl<Base>::LoadOptions(sqlitepp::session& session, std::map<std::string, bool>& options) {
    try {
        const std::vector<std::string> columns = OptionColumnNames();
        std::vector<std::int64_t> values(columns.size());
        sqlitepp::statement statement(session);
        statement << "select " + JoinColumns("", "", ", ") +
                         " from options where scan_type=:scan_type and owner=:owner";
        for (std::int64_t& value : values) statement, sqlitepp::into(value);
        statement, sqlitepp::use(CustomRow), sqlitepp::use(owner_);
        if (!statement.exec()) return false;
        for (std::size_t i = 0; i < columns.size(); ++i) options[columns[i]] = values[i] != 0;
        return true;
    } catch (const std::exception& error) {
        CORVANE_SCANNER_LOG(CustomOptionsFunction, "LoadOptions", Logger::LevelInfo,
                            StringHelper::ToWide(error.what()));
        return false;
    }
}

template <class Base>
void CustomScanOptionsImpl<Base>::SaveOption(const char* column, bool value) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    const boost::shared_ptr<sqlitepp::session> session = this->session_.lock();
    if (!session) {
        CORVANE_SCANNER_LOG(CustomOptionsFunction, "SaveOption", Logger::LevelError, L"No session");
        NoStore("the scan options could not be stored");
    }
    try {
        std::map<std::string, bool> options;
        if (!LoadOptions(*session, options))
            for (const std::string& name : OptionColumnNames()) options[name] = false;
        options[column] = value;

        std::unique_lock<std::mutex> writing(StoreWrites());
        sqlitepp::statement statement(*session);
        statement << "insert or replace into options(scan_type, owner, " + JoinColumns("", "", ", ") +
                         ") values(:scan_type, :owner, " + JoinColumns(":", "", ", ") + ")",
            sqlitepp::use(CustomRow), sqlitepp::use(owner_);
        for (const std::string& name : OptionColumnNames()) statement, sqlitepp::use(options[name]);
        statement.exec();
        statement.finalize();
        writing.unlock();
    } catch (const std::exception& error) {
        CORVANE_SCANNER_LOG(CustomOptionsFunction, "SaveOption", Logger::LevelError,
                            StringHelper::ToWide(error.what()));
        NotStored("the scan options could not be stored", error);
    }
    this->signals_->userConfigurationChanged(CorvaneCommon::ScanType::Custom, static_cast<std::uint32_t>(owner_));
}

// ---- The path lists ---------------------------------------------------------------------------------------------

template <class Interface>
ScanPathsImpl<Interface>::ScanPathsImpl(boost::weak_ptr<sqlitepp::session> session,
                                        boost::intrusive_ptr<ScannerSignalsImpl<IScannerSignals>> signals,
                                        CorvaneCommon::ScanType::Enum scanType, std::optional<std::uint32_t> user)
    : session_(std::move(session)),
      signals_(std::move(signals)),
      scanType_(scanType),
      user_(user),
      owner_(user.value_or(0)) {}

template <class Interface>
std::uint64_t ScanPathsImpl<Interface>::Count() {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        CORVANE_SCANNER_LOG(ScanPathsFunction, "Count", Logger::LevelError, L"No session");
        return 0;
    }
    try {
        std::uint64_t count = 0;
        sqlitepp::statement statement(*session);
        statement << "select count(*) from scan_paths where scan_type=:scan_type and owner=:owner",
            sqlitepp::into(count), sqlitepp::use(static_cast<std::int32_t>(scanType_)), sqlitepp::use(owner_);
        return statement.exec() ? count : 0;
    } catch (const std::exception& error) {
        CORVANE_SCANNER_LOG(ScanPathsFunction, "Count", Logger::LevelInfo, StringHelper::ToWide(error.what()));
        return 0;
    }
}

template <class Interface>
void ScanPathsImpl<Interface>::Query(std::uint64_t offset, std::uint64_t limit, std::vector<ScanPath>& paths) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        CORVANE_SCANNER_LOG(ScanPathsFunction, "Query", Logger::LevelError, L"No session");
        return;
    }
    try {
        ScanPath row;
        sqlitepp::statement statement(*session);
        // SQLite reads a limit above the largest signed number as "no limit" only when it is negative: the bit
        // pattern of a huge unsigned limit does just that.
        statement << "select id, path from scan_paths where scan_type=:scan_type and owner=:owner limit :limit "
                     "offset :offset",
            sqlitepp::into(row.Id), sqlitepp::into(row.Path), sqlitepp::use(static_cast<std::int32_t>(scanType_)),
            sqlitepp::use(owner_), sqlitepp::use(limit), sqlitepp::use(offset);
        while (statement.exec()) paths.push_back(row);
    } catch (const std::exception& error) {
        CORVANE_SCANNER_LOG(ScanPathsFunction, "Query", Logger::LevelInfo, StringHelper::ToWide(error.what()));
    }
}

template <class Interface>
bool ScanPathsImpl<Interface>::Exists(sqlitepp::session& session, const std::wstring& path) {
    try {
        std::int32_t found = 0;
        sqlitepp::statement statement(session);
        statement << "select 1 from scan_paths where scan_type=:scan_type and owner=:owner and path=:path",
            sqlitepp::into(found), sqlitepp::use(static_cast<std::int32_t>(scanType_)), sqlitepp::use(owner_),
            sqlitepp::use(path);
        return statement.exec();
    } catch (const std::exception& error) {
        CORVANE_SCANNER_LOG(ScanPathsFunction, "Exists", Logger::LevelInfo, StringHelper::ToWide(error.what()));
        return false;
    }
}

// A table that cannot be made is the add's failure, with its own reason (a full disk): the statements after it would
// only say the table is missing.
template <class Interface>
void ScanPathsImpl<Interface>::CreateTable(sqlitepp::session& session) {
    session.exec(
        "create table if not exists scan_paths(id integer primary key autoincrement, scan_type integer, path text, "
        "owner integer not null default 0)");
}

template <class Interface>
void ScanPathsImpl<Interface>::Add(const std::vector<std::wstring>& paths) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        CORVANE_SCANNER_LOG(ScanPathsFunction, "Add", Logger::LevelError, L"No session");
        NoStore("the scan paths could not be stored");
    }
    if (paths.empty()) return;
    {
        std::vector<ScanPath> added;
        try {
            // All the paths or none, in one commit: a list of a thousand paths was a thousand commits, each
            // waiting for the disk, and a path the store refused left the ones before it stored.
            std::lock_guard<std::mutex> writing(StoreWrites());
            CreateTable(*session);
            sqlitepp::transaction transaction(*session, sqlitepp::transaction::mode::immediate);
            for (const std::wstring& given : paths) {
                // Kept and compared as it reads without its detours: "a/../a" is "a", not a second entry.
                const std::wstring path = PathHelper::PlainPath(given);
                if (Exists(*session, path)) {
                    CORVANE_SCANNER_LOG(ScanPathsFunction, "Add", Logger::LevelInfo,
                                        L"Scan path already exists. Path: " << StringHelper::LoggedPath(path));
                    continue;
                }
                // The new row's id comes from the insert itself: the session is shared with the other lists, so
                // a separate read of the last inserted row could see another list's row.
                std::int64_t id = 0;
                sqlitepp::statement statement(*session);
                statement << "insert into scan_paths(scan_type, path, owner) values(:scan_type, :path, :owner) "
                             "returning id",
                    sqlitepp::into(id), sqlitepp::use(static_cast<std::int32_t>(scanType_)), sqlitepp::use(path),
                    sqlitepp::use(owner_);
                if (statement.exec()) added.push_back(ScanPath{static_cast<std::uint64_t>(id), path});
                while (statement.exec()) {
                }
            }
            transaction.commit();
        } catch (const std::exception& error) {
            CORVANE_SCANNER_LOG(ScanPathsFunction, "Add", Logger::LevelError, StringHelper::ToWide(error.what()));
            // Nothing was stored: the caller hears of the refusal and no program is told of paths that are not there.
            NotStored("the scan paths could not be stored", error);
        }
        if (!added.empty()) {
            if (user_)
                signals_->userScanPathsAdded(scanType_, *user_, added);
            else
                signals_->scanPathsAdded(scanType_, added);
        }
    }
}

template <class Interface>
void ScanPathsImpl<Interface>::Delete(const std::vector<std::uint64_t>& ids) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        CORVANE_SCANNER_LOG(ScanPathsFunction, "Delete", Logger::LevelError, L"No session");
        NoStore("the scan paths could not be removed");
    }
    if (ids.empty()) return;
    std::vector<std::uint64_t> deleted;
    try {
        // One statement over the whole list (a hundred thousand ids were a hundred thousand commits), all of it or
        // none: a deletion the store refuses leaves the list as every program shows it. The signal names the paths
        // that were there, in id order.
        std::lock_guard<std::mutex> writing(StoreWrites());
        // A store no path was ever added to has no table: nothing in it to remove.
        if (!HasTable(*session, "scan_paths")) return;
        std::uint64_t id = 0;
        sqlitepp::statement statement(*session);
        statement << "delete from scan_paths where scan_type=:scan_type and owner=:owner and id in (select value "
                     "from json_each(:ids)) returning id",
            sqlitepp::into(id), sqlitepp::use(static_cast<std::int32_t>(scanType_)), sqlitepp::use(owner_),
            sqlitepp::use_set(ids);
        while (statement.exec()) deleted.push_back(id);
    } catch (const std::exception& error) {
        CORVANE_SCANNER_LOG(ScanPathsFunction, "Delete", Logger::LevelError, StringHelper::ToWide(error.what()));
        NotStored("the scan paths could not be removed", error);
    }
    if (deleted.empty()) return;
    std::sort(deleted.begin(), deleted.end());
    if (user_)
        signals_->userScanPathsDeleted(scanType_, *user_, deleted);
    else
        signals_->scanPathsDeleted(scanType_, deleted);
}

template <class Interface>
void ScanPathsImpl<Interface>::Clear() {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    const boost::shared_ptr<sqlitepp::session> session = session_.lock();
    if (!session) {
        CORVANE_SCANNER_LOG(ScanPathsFunction, "Clear", Logger::LevelError, L"No session");
        NoStore("the scan paths could not be removed");
    }
    try {
        std::lock_guard<std::mutex> writing(StoreWrites());
        // A store no path was ever added to has no table: the list is empty as asked.
        if (HasTable(*session, "scan_paths")) {
            sqlitepp::statement statement(*session);
            statement << "delete from scan_paths where scan_type=:scan_type and owner=:owner",
                sqlitepp::use(static_cast<std::int32_t>(scanType_)), sqlitepp::use(owner_);
            statement.exec();
            statement.finalize();
        }
    } catch (const std::exception& error) {
        CORVANE_SCANNER_LOG(ScanPathsFunction, "Clear", Logger::LevelError, StringHelper::ToWide(error.what()));
        NotStored("the scan paths could not be removed", error);
    }
    if (user_)
        signals_->userScanPathsCleared(scanType_, *user_);
    else
        signals_->scanPathsCleared(scanType_);
}

// ---- The factory ------------------------------------------------------------------------------------------------

OptionsFactory::OptionsFactory(boost::intrusive_ptr<ScannerSignalsImpl<IScannerSignals>> signals)
    : signals_(std::move(signals)) {
    CreateSession();
    const boost::weak_ptr<sqlitepp::session> session = session_;
    options_[CorvaneCommon::ScanType::Quick] =
        DllHelper::Create<QuickScanOptionsImpl<OptionsImpl<IOptions>>>(session, signals_);
    options_[CorvaneCommon::ScanType::Full] =
        DllHelper::Create<FullScanOptionsImpl<OptionsImpl<IOptions>>>(session, signals_);
    options_[CorvaneCommon::ScanType::Custom] = MakeUserSet(CorvaneCommon::ScanType::Custom, 0);
    options_[CorvaneCommon::ScanType::ContextMenu] = MakeUserSet(CorvaneCommon::ScanType::ContextMenu, 0);
}

OptionsFactory::~OptionsFactory() = default;

boost::intrusive_ptr<IOptions> OptionsFactory::Query(CorvaneCommon::ScanType::Enum scanType) const {
    const auto found = options_.find(scanType);
    if (found == options_.end())
        BOOST_THROW_EXCEPTION(
            ExceptionHelper::Exception("Unknown scan type. Scan Type: " +
                                       StringHelper::ToNarrow(CorvaneCommon::ScanType::ToEnglishString(scanType))));
    return found->second;
}

boost::intrusive_ptr<IOptions> OptionsFactory::Query(CorvaneCommon::ScanType::Enum scanType, std::uint32_t user) {
    if (user == 0 || !KeptPerUser(scanType)) return Query(scanType);
    std::lock_guard<std::mutex> lock(userMutex_);
    boost::intrusive_ptr<IOptions>& set = userOptions_[{scanType, user}];
    if (!set) set = MakeUserSet(scanType, user);
    return set;
}

std::uint64_t OptionsFactory::UsersPathBytes(CorvaneCommon::ScanType::Enum scanType) const {
    if (!session_) return 0;
    try {
        std::int64_t bytes = 0;
        sqlitepp::statement statement(*session_);
        statement << "select coalesce(sum(length(cast(path as blob))), 0) from scan_paths where scan_type = :type and "
                     "owner not in (0, :service)",
            sqlitepp::into(bytes), sqlitepp::use(static_cast<std::int32_t>(scanType)),
            sqlitepp::use(static_cast<std::int64_t>(::geteuid()));
        statement.exec();
        return static_cast<std::uint64_t>(bytes);
    } catch (const std::exception& error) {
        CORVANE_SCANNER_LOG(OptionsFactoryFunction, "UsersPathBytes", Logger::LevelError,
                            StringHelper::ToWide(error.what()));
        return 0;
    }
}

bool OptionsFactory::KeptPerUser(CorvaneCommon::ScanType::Enum scanType) {
    return scanType == CorvaneCommon::ScanType::Custom || scanType == CorvaneCommon::ScanType::ContextMenu;
}

boost::intrusive_ptr<IOptions> OptionsFactory::MakeUserSet(CorvaneCommon::ScanType::Enum scanType,
                                                           std::uint32_t user) const {
    if (scanType == CorvaneCommon::ScanType::Custom)
        return DllHelper::Create<CustomScanOptionsImpl<OptionsImpl<IOptions>>>(session_, signals_, user);
    return DllHelper::Create<ContextMenuScanOptionsImpl<OptionsImpl<IOptions>>>(session_, signals_, user);
}

boost::filesystem::path OptionsFactory::DatabasePath() {
    return CorvaneCommon::DataFolder() / "Options" / "Scanner.db";
}

void OptionsFactory::CreateSession() {
    try {
        const boost::filesystem::path path = DatabasePath();
        boost::system::error_code error;
        const boost::filesystem::file_status status = boost::filesystem::status(path.parent_path(), error);
        if (error || !boost::filesystem::exists(status)) {
            boost::system::error_code ignored;
            boost::filesystem::create_directories(path.parent_path(), ignored);
        }
        // The custom scans' paths: the service's user alone reads them.
        const auto session = boost::make_shared<sqlitepp::session>();
        session->open_private(path.string());
        // An administrator's change is stored on a data disk others filled.
        session->hold_room(CorvaneCommon::StoreRoomOn(path.parent_path()));
        bool owned = false;
        try {
            AddOwners(*session);
            owned = true;
        } catch (const std::exception& error) {
            // The store stays as it was.
            CORVANE_SCANNER_LOG(OptionsFactoryFunction, "AddOwners", Logger::LevelError,
                                StringHelper::ToWide(error.what()));
        }
        // A program removes a scan path by its id: one given once never names a path of another list or user. A
        // store made before is moved forward in place, before the session is shared, once its rows have their
        // owners (a store that step left as it was stays so for the next start).
        bool given = false;
        try {
            if (owned) given = (CorvaneCommon::GiveIdsOnce(*session, "scan_paths"), true);
        } catch (const std::exception& error) {
            CORVANE_SCANNER_LOG(OptionsFactoryFunction, "CreateSession", Logger::LevelError,
                                StringHelper::ToWide(error.what()));
        }
        // A store not brought up to date is not used as it is, for reads or changes: the sets answer as without a
        // store until the next start makes it.
        if (given) session_ = session;
    } catch (const std::exception& error) {
        CORVANE_SCANNER_LOG(OptionsFactoryFunction, "CreateSession", Logger::LevelError,
                            StringHelper::ToWide(error.what()));
        session_.reset();
    }
}

template class OptionsImpl<IOptions>;
template class FixedScanOptionsImpl<OptionsImpl<IOptions>>;
template class CustomScanOptionsImpl<OptionsImpl<IOptions>>;
template class ScanPathsImpl<IScanPaths>;

}  // namespace Detail
}  // namespace CorvaneScanner
