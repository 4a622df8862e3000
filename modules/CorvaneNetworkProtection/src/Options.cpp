/*
 * Keeps the firewall's settings, adapter profiles and rules in one SQLite database reached through
 * sqlitepp. Construction opens the file, creates missing tables, adds setting columns an older
 * table lacks and runs a one-time change of stored values, logging failures instead of throwing.
 * Later reads and writes take mutex_ and share session_; a write of several rows runs in a
 * transaction. Rules are addressed by position, which RuleId turns into a row id under the same
 * lock, and their ports and remote networks sit in child tables tied by rule_id. The setting
 * column lists come from the Setting table, so schema, reads and writes agree.
 */
#include "Options.h"

#include "FileSystemHelper/Folder.h"
#include "Log.h"
#include "ObjectModel.h"
#include "PlatformHelpers/CorvaneCommon/DataFolderReserve.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformHelpers/CorvaneCommon/StoreFailure.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>

namespace CorvaneNetworkProtection {
namespace Detail {

namespace {

using CorvaneCommon::Settings::Count;
using CorvaneCommon::Settings::ForEach;

// std::mutex is not recursive, so the helpers that run inside an operation (RuleId,
// SaveRuleChildren, the port range functions) take no lock and count on their caller to hold it.
typedef std::lock_guard<std::mutex> OptionsLock;

// Empty text is stored as NULL, as the tables have always held it.
std::optional<std::wstring> Text(const std::wstring& text) {
    // In SQL a comparison with NULL matches no row, so a lookup by an empty adapter name finds
    // nothing.
    if (text.empty()) return std::nullopt;
    return text;
}

// Adapter names and addresses are narrow in the objects: the lossless conversion keeps any interface name.
std::optional<std::wstring> NarrowText(const std::string& text) { return Text(StringHelper::ToWide(text)); }

std::wstring ErrorText(const std::exception& error) { return StringHelper::ToWide(error.what()); }

// The statement text must hold three placeholders in the order rule id, lower bound, upper bound,
// since the values are given by position. The caller has the transaction open, so a failure at a
// later range takes back the earlier ones too. Bounds are stored unchecked.
void InsertPortRanges(sqlitepp::session& session, const char* statementText, std::int32_t ruleId,
                      const PortRangeList& ranges) {
    for (const auto& range : ranges) {
        sqlitepp::statement statement(session);
        statement << statementText, sqlitepp::use(ruleId), sqlitepp::use(range->MinValue()),
            sqlitepp::use(range->MaxValue());
        statement.exec();
    }
}

// The statement text must select the lower bound first and the upper second, and take the rule id
// as its one parameter. A rule without ranges gives an empty list.
PortRangeList ReadPortRanges(sqlitepp::session& session, const char* statementText, std::int32_t ruleId) {
    PortRangeList ranges;
    std::uint32_t min = 0;
    std::uint32_t max = 0;
    sqlitepp::statement statement(session);
    // min and max are tied to the statement once, before the loop; each exec that returns true has
    // put the next row into them.
    statement << statementText, sqlitepp::into(min), sqlitepp::into(max), sqlitepp::use(ruleId);
    while (statement.exec()) {
        // Each row needs its own object: the list holds pointers, so one reused object would make
        // all entries show the last row.
        auto range = MakePortRange();
        range->MinValue(min);
        range->MaxValue(max);
        ranges.push_back(range);
    }
    return ranges;
}

// The settings row's columns in their places in the row.
std::array<const char*, Count(Setting::All())> SettingColumnNames() {
    // Places count from 1, so the setting at place 1 lands in names[0]. The places must run from 1
    // to the count without gap or repeat: a gap would leave a null pointer here, which
    // SettingColumnList would try to append.
    std::array<const char*, Count(Setting::All())> names{};
    ForEach(Setting::All(), [&names](auto row) {
        names[static_cast<std::size_t>(ColumnsOf<decltype(row)>().place - 1)] = ColumnsOf<decltype(row)>().column;
    });
    return names;
}

// The columns, each followed by `after` and joined by ", ".
std::string SettingColumnList(const char* before, const char* after) {
    // With columns a and b, the arguments "" and " integer" give "a integer, b integer", and ":"
    // and "" give ":a, :b".
    std::string list;
    for (const char* column : SettingColumnNames())
        list += (list.empty() ? "" : ", ") + std::string(before) + column + after;
    return list;
}

}  // namespace

// The order matters. "create table if not exists" leaves an older settings table as it is, so the
// missing columns are added after it, and DisableStealthMode comes after that because it updates a
// settings column an older table may lack. No lock is taken, since no other thread can have the
// object yet. A failed open does not stop construction; the later steps then log that the database
// is not open.
Options::Options() {
    CreateSession();
    CreateTable("create table if not exists settings(id integer primary key, " + SettingColumnList("", " integer") +
                ")");
    AddMissingSettingColumns();
    CreateTable("create table if not exists profiles(adapter_name text primary key, flags integer, stealth integer)");
    CreateTable("create table if not exists zones(id integer primary key, adapter_name text, ip text, action integer)");
    CreateTable(
        "create table if not exists rules(id integer primary key, action integer, protocol integer, ip_version "
        "integer, direction integer, local_network text, process_path text)");
    // In the three child tables rule_id holds a rules.id without a declared foreign key, so SQLite
    // does not remove these rows with their rule. RemoveRule and the replacing SaveRule delete
    // them explicitly.
    CreateTable(
        "create table if not exists local_ports_ranges(id integer primary key, rule_id integer, min_value integer, "
        "max_value integer)");
    CreateTable("create table if not exists remote_networks(id integer primary key, rule_id integer, ip text)");
    CreateTable(
        "create table if not exists remote_ports_ranges(id integer primary key, rule_id integer, min_value integer, "
        "max_value integer)");
    DisableStealthMode();
}

Options::~Options() { session_.close(); }

boost::filesystem::path Options::DatabasePath() {
    return CorvaneCommon::DataFolder() / "Options" / "NetworkProtection.db";
}

// SQLite creates a missing file but not a missing folder, so the folder comes first. Nothing is
// thrown from the open: the failure is logged and the setup steps find out through is_open().
void Options::CreateSession() {
    const boost::filesystem::path path = DatabasePath();
    // A folder that cannot be made shows as the open's error.
    FileSystemHelper::Folder::Create(path.parent_path(), 0755);
    try {
        // Rules name programs and addresses: the service's user alone reads them.
        session_.open_private(path.string());
        // An administrator's rule is stored on a data disk others filled.
        session_.hold_room(CorvaneCommon::StoreRoomOn(path.parent_path()));
    } catch (const std::exception& error) {
        // This also covers hold_room failing after a successful open: the session is closed then
        // too.
        session_.close();
        CORVANE_NP_LOG(Logger::LevelError, ErrorText(error));
    }
}

// A failure is logged and not passed on, so a table that cannot be created does not keep the next
// ones from being tried.
void Options::CreateTable(const char* statement) {
    try {
        if (!session_.is_open()) throw std::runtime_error("the database is not open");
        session_.exec(statement);
    } catch (const std::exception& error) {
        CORVANE_NP_LOG(Logger::LevelError, ErrorText(error));
    }
}

void Options::AddMissingSettingColumns() {
    try {
        if (!session_.is_open()) throw std::runtime_error("the database is not open");
        for (const char* column : SettingColumnNames()) {
            // The count is 1 when the table has the column and 0 when it lacks it. A settings
            // table created just now has them all, so nothing is altered.
            std::int32_t found = 0;
            sqlitepp::statement statement(session_);
            statement << "select count(*) from pragma_table_info('settings') where name=:column", sqlitepp::into(found),
                sqlitepp::use(std::string(column));
            statement.exec();
            // An identifier cannot be a bound parameter, so the name is joined into the text; it
            // comes from the Setting table, not from input. An existing row gets NULL in the new
            // column, which ReadSettings takes as no stored value.
            if (found == 0) session_.exec(std::string("alter table settings add column ") + column + " integer");
        }
    } catch (const std::exception& error) {
        CORVANE_NP_LOG(Logger::LevelError, ErrorText(error));
    }
}

void Options::DisableStealthMode() {
    CORVANE_NP_LOG(Logger::LevelInfo, L"Disable stealth mode and enable ics");
    try {
        if (!session_.is_open()) throw std::runtime_error("the database is not open");
        // The marker is the table's existence, not its content: it is created empty and the result
        // of exec is ignored. When the table is missing SQLite refuses the statement, and that
        // exception is what leads on to the update below.
        sqlitepp::statement marker(session_);
        marker << "select * from stealth_and_ics_dropped";
        marker.exec();
        CORVANE_NP_LOG(Logger::LevelInfo, L"stealth mode already disabled and ics already enabled.");
        return;
    } catch (const std::exception&) {
        // Normally the marker table is missing: the migration has not run yet.
    }
    CORVANE_NP_LOG(Logger::LevelInfo, L"disabling stealth mode.");
    try {
        // SQLite includes table creation in a transaction, so both updates and the marker are
        // committed together. If one of them fails no marker is left, and the next start tries
        // again.
        sqlitepp::transaction transaction(session_);
        sqlitepp::statement statement(session_);
        // In a new store both updates match no row, yet the marker is still created, so values
        // saved later are not overwritten at the next start.
        statement << "update profiles set stealth=:new_stealth_value", sqlitepp::use(std::int32_t(1));
        statement.exec();
        statement << std::string("update settings set ") + ColumnsOf<Setting::EnabledIsc>().column + "=:new_ics_value",
            sqlitepp::use(std::int32_t(1));
        statement.exec();
        statement << "create table stealth_and_ics_dropped(id integer)";
        statement.exec();
        // Ends the statement before the commit, so none is still in progress on the connection
        // when it runs.
        statement.finalize();
        transaction.commit();
        CORVANE_NP_LOG(Logger::LevelInfo, L"stelth mode disabled and ics enabled.");
    } catch (const std::exception& error) {
        CORVANE_NP_LOG(Logger::LevelError, ErrorText(error));
    }
}

void Options::ReadSettings(Settings& settings) {
    try {
        OptionsLock lock(mutex_);
        // A column of NULL, added for a later setting than the store knew, leaves its setting as it was.
        std::array<std::optional<std::int32_t>, Count(Setting::All())> values;
        sqlitepp::statement statement(session_);
        statement << "select " + SettingColumnList("", "") + " from settings where id=0";
        // The targets are added in place order, the same order as the select list, so values[0]
        // receives the column at place 1.
        for (auto& value : values) statement, sqlitepp::into(value);
        if (!statement.exec()) return;
        ForEach(Setting::All(), [&](auto row) {
            using Row = decltype(row);
            const auto& value = values[static_cast<std::size_t>(ColumnsOf<Row>().place - 1)];
            if (value) settings.Field(row) = static_cast<Stored<Row>>(*value);
        });
    } catch (const std::exception& error) {
        CORVANE_NP_LOG(Logger::LevelError, ErrorText(error));
    }
}

// The single insert is atomic in SQLite by itself, so no transaction is opened here.
void Options::SaveSettings(const Settings& settings) {
    try {
        OptionsLock lock(mutex_);
        std::array<std::int32_t, Count(Setting::All())> values{};
        ForEach(Setting::All(), [&](auto row) {
            values[static_cast<std::size_t>(ColumnsOf<decltype(row)>().place - 1)] =
                static_cast<std::int32_t>(settings.Field(row));
        });
        sqlitepp::statement statement(session_);
        // With columns a and b the text is "insert or replace into settings(id, a, b) values(0,
        // :a, :b)". The fixed id 0 keeps the table at one row. Replacing writes the whole row
        // anew, so a column left out of the list would fall back to NULL.
        statement << "insert or replace into settings(id, " + SettingColumnList("", "") + ") values(0, " +
                         SettingColumnList(":", "") + ")";
        for (const auto& value : values) statement, sqlitepp::use(value);
        statement.exec();
    } catch (const std::exception& error) {
        CORVANE_NP_LOG(Logger::LevelError, ErrorText(error));
        // The handler runs after the try block has been unwound, so mutex_ is already free when
        // the caller gets this exception.
        throw CorvaneCommon::StoreWriteFailed("the firewall settings could not be stored", error);
    }
}

boost::intrusive_ptr<IProfile> Options::FindProfile(const std::string& adapterName) {
    try {
        OptionsLock lock(mutex_);
        const std::optional<std::wstring> name = NarrowText(adapterName);
        std::uint32_t flags = 0;
        std::int32_t stealth = 0;
        sqlitepp::statement statement(session_);
        statement << "select flags, stealth from profiles where adapter_name=:adapter_name", sqlitepp::into(flags),
            sqlitepp::into(stealth), sqlitepp::use(name);
        if (!statement.exec()) return nullptr;
        auto profile = MakeProfile(adapterName);
        profile->Flags(flags);
        profile->Stealth(static_cast<Stealth::Enum>(stealth));
        std::wstring ip;
        std::int32_t action = 0;
        ZoneList zones;
        // The same statement object takes a new text here. That is possible because the profile
        // row has already been copied into the profile, and the name is given again for the new
        // text.
        statement << "select ip, action from zones where adapter_name=:adapter_name", sqlitepp::into(ip),
            sqlitepp::into(action), sqlitepp::use(name);
        while (statement.exec()) {
            auto zone = MakeZone();
            zone->Network()->Address(StringHelper::ToNarrow(ip));
            zone->Action(static_cast<Action::Enum>(action));
            zones.push_back(zone);
        }
        profile->Zones(zones);
        return profile;
    } catch (const std::exception& error) {
        CORVANE_NP_LOG(Logger::LevelError, ErrorText(error));
        // A failure while the zones are read also ends here, so the caller gets a profile with all
        // its stored zones or none at all. The result alone does not tell a failed read from an
        // unknown adapter.
        return nullptr;
    }
}

void Options::SaveProfile(boost::intrusive_ptr<IProfile> profile) {
    try {
        OptionsLock lock(mutex_);
        const std::optional<std::wstring> name = NarrowText(profile->AdapterName());
        // Declared after the lock and therefore destroyed before it: when an exception leaves the
        // block, the uncommitted transaction ends while mutex_ is still held, and no other
        // thread's statement can fall into it. The other writes rely on the same order.
        sqlitepp::transaction transaction(session_);
        {
            // The inner block destroys the statement before the commit.
            sqlitepp::statement statement(session_);
            statement << "insert or replace into profiles(adapter_name, flags, stealth) values(:adapter_name, :flags, "
                         ":stealth)",
                sqlitepp::use(name), sqlitepp::use(profile->Flags()), sqlitepp::use(std::int32_t(profile->Stealth()));
            statement.exec();
            // The zones are replaced as a whole, since the new list may have dropped or changed
            // some. Saving two zones over three stored ones leaves two.
            statement << "delete from zones where adapter_name=:adapter_name", sqlitepp::use(name);
            statement.exec();
            for (const auto& zone : profile->Zones()) {
                statement
                    << "insert into zones(id, adapter_name, ip, action) values(null, :adapter_name, :ip, :action)",
                    sqlitepp::use(name), sqlitepp::use(NarrowText(zone->Network()->Address())),
                    sqlitepp::use(std::int32_t(zone->Action()));
                statement.exec();
            }
        }
        transaction.commit();
    } catch (const std::exception& error) {
        CORVANE_NP_LOG(Logger::LevelError, ErrorText(error));
        throw CorvaneCommon::StoreWriteFailed("the network profile could not be stored", error);
    }
}

void Options::QueryRules(std::vector<boost::intrusive_ptr<IRule>>& rules) {
    try {
        OptionsLock lock(mutex_);
        std::int32_t id = 0, action = 0, ipVersion = 0, direction = 0;
        std::uint32_t protocol = 0;
        std::wstring localNetwork, processPath;
        sqlitepp::statement statement(session_);
        // The order by id is what gives a rule its index. RuleId must sort the same way, or a
        // position taken from this list would name another rule there.
        statement << "select id, action, protocol, ip_version, direction, local_network, process_path from rules "
                     "order by id",
            sqlitepp::into(id), sqlitepp::into(action), sqlitepp::into(protocol), sqlitepp::into(ipVersion),
            sqlitepp::into(direction), sqlitepp::into(localNetwork), sqlitepp::into(processPath);
        while (statement.exec()) {
            auto rule = MakeRule();
            rule->Action(static_cast<Action::Enum>(action));
            rule->Protocol(protocol);
            rule->IpVersion(static_cast<IpVersion::Enum>(ipVersion));
            rule->Direction(static_cast<Direction::Enum>(direction));
            rule->LocalNetwork()->Address(StringHelper::ToNarrow(localNetwork));
            rule->Process()->Path(processPath);
            // The child rows are read through statements of their own, because the outer one is
            // still in the middle of its rows.
            rule->LocalPorts(ReadPortRanges(
                session_, "select min_value, max_value from local_ports_ranges where rule_id=:rule_id", id));
            NetworkList networks;
            std::wstring ip;
            sqlitepp::statement children(session_);
            children << "select ip from remote_networks where rule_id=:rule_id", sqlitepp::into(ip), sqlitepp::use(id);
            while (children.exec()) {
                auto network = MakeNetwork();
                network->Address(StringHelper::ToNarrow(ip));
                networks.push_back(network);
            }
            rule->RemoteNetworks(networks);
            rule->RemotePorts(ReadPortRanges(
                session_, "select min_value, max_value from remote_ports_ranges where rule_id=:rule_id", id));
            // The rule is added only once its children are read, so an exception on the way leaves
            // the finished rules in the list and no half-read one.
            rules.push_back(rule);
        }
    } catch (const std::exception& error) {
        CORVANE_NP_LOG(Logger::LevelError, ErrorText(error));
    }
}

// This only inserts. The id must be new or have had its child rows deleted in the same
// transaction, otherwise old and new ports and networks would add up.
void Options::SaveRuleChildren(std::int32_t id, const boost::intrusive_ptr<IRule>& rule) {
    InsertPortRanges(session_,
                     "insert into local_ports_ranges(id, rule_id, min_value, max_value) values(null, :rule_id, "
                     ":min_value, :max_value)",
                     id, rule->LocalPorts());
    for (const auto& network : rule->RemoteNetworks()) {
        sqlitepp::statement statement(session_);
        statement << "insert into remote_networks(id, rule_id, ip) values(null, :rule_id, :ip)", sqlitepp::use(id),
            sqlitepp::use(NarrowText(network->Address()));
        statement.exec();
    }
    InsertPortRanges(session_,
                     "insert into remote_ports_ranges(id, rule_id, min_value, max_value) values(null, :rule_id, "
                     ":min_value, :max_value)",
                     id, rule->RemotePorts());
}

void Options::SaveRule(boost::intrusive_ptr<IRule> rule) {
    try {
        OptionsLock lock(mutex_);
        sqlitepp::transaction transaction(session_);
        std::int32_t id = 0;
        {
            // The new row's id comes with the insert: the connection's last insert id belongs to every thread.
            sqlitepp::statement statement(session_);
            // A null id lets SQLite choose one above the largest id in use: after ids 1, 2 and 5
            // the new rule gets 6 and so comes last in id order.
            statement << "insert into rules(id, action, protocol, ip_version, direction, local_network, process_path) "
                         "values(null, :action, :protocol, :ip_version, :direction, :local_network, :process_path) "
                         "returning id",
                sqlitepp::into(id), sqlitepp::use(std::int32_t(rule->Action())), sqlitepp::use(rule->Protocol()),
                sqlitepp::use(std::int32_t(rule->IpVersion())), sqlitepp::use(std::int32_t(rule->Direction())),
                sqlitepp::use(NarrowText(rule->LocalNetwork()->Address())),
                sqlitepp::use(Text(rule->Process()->Path()));
            if (!statement.exec()) throw std::runtime_error("the new rule was given no id");
            // The returning clause leaves the statement with a row at hand. Without the reset it
            // would still count as a write in progress, and SQLite refuses to commit during one.
            statement.reset();
        }
        SaveRuleChildren(id, rule);
        transaction.commit();
    } catch (const std::exception& error) {
        CORVANE_NP_LOG(Logger::LevelError, ErrorText(error));
        throw CorvaneCommon::StoreWriteFailed("the firewall rules could not be stored", error);
    }
}

void Options::SaveRule(int index, boost::intrusive_ptr<IRule> rule) {
    try {
        OptionsLock lock(mutex_);
        sqlitepp::transaction transaction(session_);
        std::int32_t id = 0;
        // The index is resolved under the same lock as the write, so no removal by another thread
        // can shift the positions in between.
        if (!RuleId(index, id)) {
            CORVANE_NP_LOG(Logger::LevelError, L"Couldn't get rule id. Index: " << index);
            // Caught by this function's own handler, so the caller sees StoreWriteFailed with this
            // text as the reason.
            throw std::runtime_error("no stored rule has the index " + std::to_string(index));
        }
        {
            sqlitepp::statement statement(session_);
            statement << "insert or replace into rules(id, action, protocol, ip_version, direction, local_network, "
                         "process_path) values(:id, :action, :protocol, :ip_version, :direction, :local_network, "
                         ":process_path)",
                sqlitepp::use(id), sqlitepp::use(std::int32_t(rule->Action())), sqlitepp::use(rule->Protocol()),
                sqlitepp::use(std::int32_t(rule->IpVersion())), sqlitepp::use(std::int32_t(rule->Direction())),
                sqlitepp::use(NarrowText(rule->LocalNetwork()->Address())),
                sqlitepp::use(Text(rule->Process()->Path()));
            statement.exec();
            // The rule keeps its id, so its old child rows would still belong to it; they go
            // before SaveRuleChildren writes the new ones.
            for (const char* text : {"delete from local_ports_ranges where rule_id=:rule_id",
                                     "delete from remote_networks where rule_id=:rule_id",
                                     "delete from remote_ports_ranges where rule_id=:rule_id"}) {
                statement << text, sqlitepp::use(id);
                statement.exec();
            }
        }
        SaveRuleChildren(id, rule);
        transaction.commit();
    } catch (const std::exception& error) {
        CORVANE_NP_LOG(Logger::LevelError, ErrorText(error));
        throw CorvaneCommon::StoreWriteFailed("the firewall rules could not be stored", error);
    }
}

// The rules behind the removed one move up by one: with ids 3, 7 and 9, removing index 1 deletes
// 7, and 9 becomes index 1. Indexes a caller took earlier are then out of date.
void Options::RemoveRule(int index) {
    try {
        OptionsLock lock(mutex_);
        sqlitepp::transaction transaction(session_);
        std::int32_t id = 0;
        if (!RuleId(index, id)) {
            CORVANE_NP_LOG(Logger::LevelError, L"Couldn't get rule id. Index: " << index);
            throw std::runtime_error("no stored rule has the index " + std::to_string(index));
        }
        {
            sqlitepp::statement statement(session_);
            // The child rows must go too, since SQLite may give the id out again. If the rule with
            // the largest id, say 6, is removed, the next new rule gets 6 and would take over
            // whatever ports and networks were left behind.
            for (const char* text :
                 {"delete from rules where id=:id", "delete from local_ports_ranges where rule_id=:id",
                  "delete from remote_networks where rule_id=:id",
                  "delete from remote_ports_ranges where rule_id=:id"}) {
                statement << text, sqlitepp::use(id);
                statement.exec();
            }
        }
        transaction.commit();
    } catch (const std::exception& error) {
        CORVANE_NP_LOG(Logger::LevelError, ErrorText(error));
        throw CorvaneCommon::StoreWriteFailed("the firewall rules could not be stored", error);
    }
}

bool Options::RuleId(int index, std::int32_t& id) {
    // SQLite takes a negative offset as none, which would name the first rule.
    if (index < 0) return false;
    // With ids 3, 7 and 9, index 1 skips one row and gives 7. Index 3 finds no row, so the result
    // is false and the callers treat it as an error. The statement ends with the function, so this
    // select is closed before the caller writes.
    sqlitepp::statement statement(session_);
    statement << "select id from rules order by id limit 1 offset :offset", sqlitepp::into(id),
        sqlitepp::use(std::int32_t(index));
    return statement.exec();
}

}  // namespace Detail
}  // namespace CorvaneNetworkProtection
