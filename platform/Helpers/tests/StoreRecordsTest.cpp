#include "PlatformHelpers/CorvaneCommon/StoreRecords.h"

#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using CorvaneCommon::RecordRows;

std::int64_t One(sqlitepp::session& session, const std::string& text) {
    std::int64_t value = -1;
    sqlitepp::statement statement(session);
    statement << text, sqlitepp::into(value);
    statement.exec();
    return value;
}

std::string Text(sqlitepp::session& session, const std::string& text) {
    std::string value;
    sqlitepp::statement statement(session);
    statement << text, sqlitepp::into(value);
    statement.exec();
    return value;
}

std::int64_t Insert(sqlitepp::session& session) {
    std::int64_t id = 0;
    sqlitepp::statement statement(session);
    statement << "insert into records(id) values(null) returning id", sqlitepp::into(id);
    statement.exec();
    statement.exec();
    return id;
}

// A store as an earlier version made it: its ids come back once the newest is deleted, a deletion cut short left a
// row of a record 9 behind, and another table's trigger names the table that moves.
void MakeEarlierStore(sqlitepp::session& session) {
    session.exec(
        "create table records(id integer primary key, name text, size integer not null default 12, kind "
        "integer)");
    session.exec("alter table records add added integer not null default 3");
    session.exec("create index records_name on records(name)");
    session.exec("create table rows(record integer, text text)");
    session.exec(
        "create trigger records_rows after delete on records begin delete from rows where record = old.id; end");
    session.exec("create table other(id integer)");
    session.exec("create trigger other_count after insert on other begin select count(*) from records; end");
    session.exec("insert into records(id, name, kind) values(5, 'five', 1), (6, 'six', null)");
    session.exec("insert into rows(record, text) values(5, 'of five'), (9, 'left behind')");
}

TEST(StoreRecords, AnEarlierStoreMovesForwardInPlaceKeepingItsRowsAndGivesNoIdTwice) {
    sqlitepp::session session(":memory:");
    MakeEarlierStore(session);
    ASSERT_EQ(Insert(session), 7);
    session.exec("delete from records where id = 7");
    ASSERT_EQ(Insert(session), 7) << "the earlier form gives a deleted newest record's id again";
    session.exec("delete from records where id = 7");

    ASSERT_TRUE(CorvaneCommon::GiveIdsOnce(session, "records", {{"rows", "record"}}));
    EXPECT_EQ(One(session, "select count(*) from records"), 2);
    EXPECT_EQ(Text(session,
                   "select name || '/' || size || '/' || coalesce(kind, -1) || '/' || added from records "
                   "where id = 6"),
              "six/12/-1/3");
    session.exec("insert into records(name) values('defaults')");
    EXPECT_EQ(One(session, "select size + added from records where name = 'defaults'"), 15) << "defaults kept";
    EXPECT_EQ(One(session, "select count(*) from sqlite_master where name in ('records_name', 'records_rows')"), 2)
        << "its index and trigger are there again";
    EXPECT_EQ(One(session, "select max(id) from records"), 10) << "past the id the rows left behind name";

    const std::int64_t newest = Insert(session);
    session.exec("delete from records where id = " + std::to_string(newest));
    EXPECT_EQ(Insert(session), newest + 1) << "the newest record's id, deleted, does not come back";
    session.exec("delete from records where id = 5");
    EXPECT_EQ(One(session, "select count(*) from rows where record = 5"), 0) << "the moved table's trigger runs";
    session.exec("insert into other(id) values(1)");

    EXPECT_FALSE(CorvaneCommon::GiveIdsOnce(session, "records", {{"rows", "record"}})) << "moved once";
    EXPECT_FALSE(CorvaneCommon::GiveIdsOnce(session, "missing"));
}

TEST(StoreRecords, ATableItCannotCarryWholeStaysAsItWas) {
    sqlitepp::session session(":memory:");
    const struct {
        const char* made;
        const char* why;
    } cases[] = {
        {"create table records(id integer primary key, name text unique)", "a constraint"},
        {"create table records(id text primary key, name text)", "no integer key"},
        {"create table records(key integer primary key, name text)", "a key of another name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        session.exec("drop table if exists records");
        session.exec(c.made);
        session.exec("insert into records values(1, 'one')");
        const std::string before = Text(session, "select sql from sqlite_master where name = 'records'");
        EXPECT_THROW(CorvaneCommon::GiveIdsOnce(session, "records"), std::runtime_error);
        EXPECT_EQ(Text(session, "select sql from sqlite_master where name = 'records'"), before);
        EXPECT_EQ(One(session, "select count(*) from records"), 1);
    }
}

TEST(StoreRecords, RowsWithoutTheirRecordGoAndTheOthersStay) {
    sqlitepp::session session(":memory:");
    MakeEarlierStore(session);
    session.exec("create table marks(id integer primary key)");
    session.exec("insert into marks(id) values(5), (9)");
    const std::vector<RecordRows> rows = {{"rows", "record"}, {"marks", "id"}, {"absent", "record"}};
    EXPECT_EQ(CorvaneCommon::RemoveRowsWithoutRecord(session, "records", rows), 2u);
    EXPECT_EQ(Text(session, "select group_concat(text) from rows"), "of five");
    EXPECT_EQ(One(session, "select group_concat(id) from marks"), 5);
    EXPECT_EQ(CorvaneCommon::RemoveRowsWithoutRecord(session, "absent", rows), 0u);
}

}  // namespace
