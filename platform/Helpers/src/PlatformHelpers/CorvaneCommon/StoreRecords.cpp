#include "PlatformHelpers/CorvaneCommon/StoreRecords.h"

#include "sqlitepp/session.h"
#include "sqlitepp/statement.h"
#include "sqlitepp/transaction.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>

namespace CorvaneCommon {

namespace {

// A name in a statement's text: the callers' constants, quoted so that none is read as a keyword.
std::string Quoted(const std::string& name) {
    std::string quoted = "\"";
    for (const char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The text a table was made with, as the schema keeps it (every column added since written in).
std::optional<std::string> TableText(sqlitepp::session& session, const std::string& table) {
    std::optional<std::string> text;
    sqlitepp::statement statement(session);
    statement << "select sql from sqlite_master where type = 'table' and name = :name", sqlitepp::into(text),
        sqlitepp::use(table);
    if (!statement.exec()) return std::nullopt;
    return text.value_or(std::string());
}

struct Column {
    std::string name;
    std::string type;
    bool notNull = false;
    std::optional<std::string> byDefault;
    bool key = false;
};

std::vector<Column> Columns(sqlitepp::session& session, const std::string& table) {
    std::vector<Column> columns;
    Column column;
    std::int64_t notNull = 0;
    std::int64_t key = 0;
    sqlitepp::statement statement(session);
    statement << "select name, type, \"notnull\", dflt_value, pk from pragma_table_info(:table) order by cid",
        sqlitepp::into(column.name), sqlitepp::into(column.type), sqlitepp::into(notNull),
        sqlitepp::into(column.byDefault), sqlitepp::into(key), sqlitepp::use(table);
    while (statement.exec()) {
        column.notNull = notNull != 0;
        column.key = key != 0;
        columns.push_back(column);
    }
    return columns;
}

// The highest id the table or any of the rows still names (0 for none).
std::int64_t HighestId(sqlitepp::session& session, const std::string& table, const std::vector<RecordRows>& rows) {
    std::string text = "select max(coalesce((select max(id) from " + Quoted(table) + "), 0)";
    for (const RecordRows& row : rows)
        if (TableText(session, row.table))
            text += ", coalesce((select max(" + Quoted(row.column) + ") from " + Quoted(row.table) + "), 0)";
    text += ")";
    std::int64_t highest = 0;
    sqlitepp::statement statement(session);
    statement << text, sqlitepp::into(highest);
    statement.exec();
    return highest;
}

}  // namespace

bool GiveIdsOnce(sqlitepp::session& session, const std::string& table, const std::vector<RecordRows>& rows) {
    const std::optional<std::string> made = TableText(session, table);
    if (!made || Lower(*made).find("autoincrement") != std::string::npos) return false;
    const std::vector<Column> columns = Columns(session, table);
    const auto keys = std::count_if(columns.begin(), columns.end(), [](const Column& c) { return c.key; });
    const auto id = std::find_if(columns.begin(), columns.end(), [](const Column& c) { return c.key; });
    if (keys != 1 || id == columns.end() || id->name != "id" || Lower(id->type) != "integer")
        throw std::runtime_error("the table " + table + " has no integer key id to give once");
    // The new table is made from the columns alone: a constraint beyond a column's type, default and not null would
    // be lost.
    for (const char* constraint : {"unique", "check", "references", "collate", "foreign", "generated"})
        if (Lower(*made).find(constraint) != std::string::npos)
            throw std::runtime_error("the table " + table + " has a constraint that moving it forward would lose");

    // Built anew as SQLite's own advice for a change ALTER TABLE cannot make goes: a table of the new form, the rows
    // copied, the old one dropped, the new one renamed, its indexes and triggers made again.
    const std::string moving = table + "_moving";
    std::string definition, names;
    for (const Column& column : columns) {
        if (!definition.empty()) {
            definition += ", ";
            names += ", ";
        }
        definition += Quoted(column.name) + " " + column.type;
        if (column.key)
            definition += " primary key autoincrement";
        else if (column.notNull)
            definition += " not null";
        if (column.byDefault) definition += " default " + *column.byDefault;
        names += Quoted(column.name);
    }
    std::vector<std::string> kept;
    {
        std::optional<std::string> text;
        sqlitepp::statement statement(session);
        statement << "select sql from sqlite_master where tbl_name = :table and type in ('index', 'trigger') and sql "
                     "is not null",
            sqlitepp::into(text), sqlitepp::use(table);
        while (statement.exec())
            if (text) kept.push_back(*text);
    }
    // A trigger of another table that names this one would stop the rename while the table is away: the rename
    // is made the old way, which reads no other part of the schema, and the session's way comes back after it.
    struct LegacyRename {
        sqlitepp::session& session;
        std::int64_t before = 0;
        explicit LegacyRename(sqlitepp::session& owner) : session(owner) {
            sqlitepp::statement statement(session);
            statement << "pragma legacy_alter_table", sqlitepp::into(before);
            statement.exec();
            session.exec("pragma legacy_alter_table = on");
        }
        ~LegacyRename() {
            try {
                session.exec(std::string("pragma legacy_alter_table = ") + (before != 0 ? "on" : "off"));
            } catch (const std::exception&) {
                // The session keeps the old way of renaming, which only a later move forward would meet.
            }
        }
    } legacyRename(session);
    sqlitepp::transaction transaction(session, sqlitepp::transaction::mode::immediate);
    const std::int64_t highest = HighestId(session, table, rows);
    session.exec("drop table if exists " + Quoted(moving));
    session.exec("create table " + Quoted(moving) + "(" + definition + ")");
    session.exec("insert into " + Quoted(moving) + "(" + names + ") select " + names + " from " + Quoted(table));
    session.exec("drop table " + Quoted(table));
    session.exec("alter table " + Quoted(moving) + " rename to " + Quoted(table));
    for (const std::string& text : kept) session.exec(text);
    {
        sqlitepp::statement statement(session);
        statement << "update sqlite_sequence set seq = max(seq, :highest) where name = :table", sqlitepp::use(highest),
            sqlitepp::use(table);
        statement.exec();
        if (statement.changes() == 0) {
            statement << "insert into sqlite_sequence(name, seq) values(:table, :highest)", sqlitepp::use(table),
                sqlitepp::use(highest);
            statement.exec();
        }
    }
    transaction.commit();
    return true;
}

std::uint64_t RemoveRowsWithoutRecord(sqlitepp::session& session, const std::string& table,
                                      const std::vector<RecordRows>& rows) {
    if (!TableText(session, table)) return 0;
    std::uint64_t removed = 0;
    for (const RecordRows& row : rows) {
        if (!TableText(session, row.table)) continue;
        sqlitepp::statement statement(session);
        statement << "delete from " + Quoted(row.table) + " where " + Quoted(row.column) + " not in (select id from " +
                         Quoted(table) + ")";
        statement.exec();
        removed += static_cast<std::uint64_t>(statement.changes());
    }
    return removed;
}

}  // namespace CorvaneCommon
