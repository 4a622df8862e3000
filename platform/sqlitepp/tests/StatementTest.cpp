/*
 * Tests statements on an in-memory database that is built anew for each test, so ids start at 1
 * and no test sees another's rows. Each test follows a statement through part of its life: text
 * and binders are given with << and commas, exec() is called until it returns false, and then come
 * a reset, other values or a new text. Reports are mostly added through a helper that is itself an
 * "insert ... returning", and errors are mostly checked by exact code and message. Several
 * expected numbers rest on the order of adding: in a loop from 0, report i gets id i + 1.
 */
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace {

class Statement : public ::testing::Test {
  protected:
    Statement() : db_(":memory:") {
        db_.exec("create table if not exists reports (id integer primary key, scan_type integer, name text)");
        db_.exec("create table if not exists canceled_scans (id integer primary key)");
    }

    std::int64_t AddReport(int scanType, const std::string& name) {
        std::int64_t id = 0;
        sqlitepp::statement st(db_);
        // NULL for an integer primary key makes SQLite choose the id. Targets and values go into
        // separate lists, so only the order within each kind matters.
        st << "insert into reports values(null, :scan_type, :name) returning id", sqlitepp::into(id),
            sqlitepp::use(scanType), sqlitepp::use(name);
        EXPECT_TRUE(st.exec());
        // The first exec() gave the new id; this second one reaches the end of the run, and only
        // then is changes() set.
        EXPECT_FALSE(st.exec());
        EXPECT_EQ(st.changes(), 1);
        return id;
    }

    // Takes a callable because the throw has to happen inside this try. The whole code is
    // compared, without a mask, so a test that expects an extended code has to name it.
    template <typename Run>
    void ExpectError(Run run, int code, const std::string& message) {
        try {
            run();
            ADD_FAILURE() << "no error, expected: " << message;
        } catch (const sqlitepp::exception& error) {
            EXPECT_EQ(error.code(), code) << message;
            EXPECT_EQ(error.what(), message);
        }
    }

    sqlitepp::session db_;
};

TEST_F(Statement, ReadsManyRowsByRepeatedExecAndStartsOverAfterTheLast) {
    {
        sqlitepp::transaction t(db_);
        for (int i = 0; i < 1000; ++i) AddReport(i % 4, "r" + std::to_string(i));
        t.commit();
    }
    std::uint64_t id = 0;
    std::string name;
    sqlitepp::statement st(db_);
    // By position, 2 goes to :scan_type, 100 to :limit and 10 to :offset.
    st << "select id, name from reports where scan_type=:scan_type limit :limit offset :offset", sqlitepp::into(id),
        sqlitepp::into(name), sqlitepp::use(2), sqlitepp::use(std::uint64_t{100}), sqlitepp::use(std::uint64_t{10});
    // The second pass has no reset between: after the false that ended the first, exec() starts
    // over by itself with the same values.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::uint64_t> ids;
        while (st.exec()) {
            ids.push_back(id);
            EXPECT_EQ(name, "r" + std::to_string(id - 1));
        }
        ASSERT_EQ(ids.size(), 100u);
        // Type 2 falls on i = 2, 6, 10 and so on, which are ids 3, 7, 11. Skipping ten of them
        // gives 3 + 4 * 10 = 43, and the hundredth from there is 43 + 4 * 99 = 439.
        EXPECT_EQ(ids.front(), 43u);
        EXPECT_EQ(ids.back(), 439u);
        // The connection still remembers the last insert's count of 1; a select has to report its
        // own 0.
        EXPECT_EQ(st.changes(), 0);
    }

    // reset() ends a run half way.
    ASSERT_TRUE(st.exec());
    ASSERT_TRUE(st.exec());
    EXPECT_EQ(id, 47u);
    st.reset();
    ASSERT_TRUE(st.exec());
    EXPECT_EQ(id, 43u);
}

TEST_F(Statement, SameStatementGivenANewTextDropsTheOldBindersAndRuns) {
    const std::int64_t kept = AddReport(1, "kept");
    const std::int64_t gone = AddReport(1, "gone");
    db_.exec("insert into canceled_scans values(" + std::to_string(gone) + ")");

    sqlitepp::statement st(db_);
    st << "delete from reports where id = :report_id", sqlitepp::use(gone);
    EXPECT_FALSE(st.exec());
    EXPECT_EQ(st.changes(), 1);
    // If the value of the first text were still there, two values would meet one placeholder and
    // exec() would throw.
    st << "delete from canceled_scans where id = :report_id", sqlitepp::use(gone);
    EXPECT_FALSE(st.exec());
    EXPECT_EQ(st.changes(), 1);
    // The same text again finds its row already gone, so the count has to fall back to 0.
    st << "delete from canceled_scans where id = :report_id", sqlitepp::use(gone);
    EXPECT_FALSE(st.exec());
    EXPECT_EQ(st.changes(), 0);

    std::int64_t count = 0;
    st << "select count(*) from reports", sqlitepp::into(count);
    ASSERT_TRUE(st.exec());
    EXPECT_EQ(count, 1);
    // The select before this one gave its row but was not run to its end; the new text finalizes
    // it half way.
    st << "select id from reports", sqlitepp::into(count);
    ASSERT_TRUE(st.exec());
    EXPECT_EQ(count, kept);
}

TEST_F(Statement, BindsByPositionWhateverThePlaceholderNames) {
    struct Case {
        const char* text;
        std::vector<std::string> values;
        std::string first;
        std::string second;
    };
    // Each placeholder takes the next value, even under a repeated name: in ":a||:b, :a" the
    // values x, y, z give "xy" and "z", not "xy" and "x". Names inside quotes, brackets, backticks
    // or comments are no placeholders, so those cases list values only for the real ones.
    const Case cases[] = {
        {"select :a, :b", {"1", "2"}, "1", "2"},
        {"select :b, :a", {"1", "2"}, "1", "2"},
        {"select :id, :id", {"1", "2"}, "1", "2"},
        {"select ?, :x", {"1", "2"}, "1", "2"},
        {"select :x, ?", {"1", "2"}, "1", "2"},
        {"select :a||:b, :a", {"x", "y", "z"}, "xy", "z"},
        {"select :a1_$, :\xc3\xa9t\xc3\xa9", {"1", "2"}, "1", "2"},
        {"select ':a', :b", {"2"}, ":a", "2"},
        {"select 'it''s :a', :b", {"2"}, "it's :a", "2"},
        {"select \":a\", :b from (select 7 as \":a\")", {"2"}, "7", "2"},
        {"select [:a], :b from (select 7 as [:a])", {"2"}, "7", "2"},
        {"select `:a`, :b from (select 7 as `:a`)", {"2"}, "7", "2"},
        {"select /* :c */ :a, -- :d\n :b", {"1", "2"}, "1", "2"},
        {"select \"\"\":a\", :b from (select 7 as \"\"\":a\")", {"2"}, "7", "2"},
    };
    for (const Case& c : cases) {
        std::string first;
        std::string second;
        sqlitepp::statement st(db_);
        st << c.text, sqlitepp::into(first), sqlitepp::into(second);
        // The comma operator returns the statement, so binders can be added one at a time in a
        // loop as well as in one chain.
        for (const std::string& value : c.values) st, sqlitepp::use(value);
        try {
            ASSERT_TRUE(st.exec()) << c.text;
        } catch (const sqlitepp::exception& error) {
            // A name wrongly taken for a placeholder, or one overlooked, makes the counts differ
            // and exec() throw. The case is reported with its text and the others still run.
            ADD_FAILURE() << c.text << ": " << error.what();
            continue;
        }
        EXPECT_EQ(first, c.first) << c.text;
        EXPECT_EQ(second, c.second) << c.text;
    }
}

TEST_F(Statement, ValuesAddedAfterARunStartedRestartIt) {
    AddReport(1, "a");
    AddReport(1, "b");
    std::string name;
    sqlitepp::statement st(db_);
    st << "select name from reports where scan_type = :scan_type order by id", sqlitepp::into(name);
    ExpectError([&] { st.exec(); }, SQLITE_RANGE, "the statement has 1 placeholders but 0 values were given");
    // The failed exec() had prepared the text but not stepped it. With this value the counts
    // agree, and the same handle is bound and run.
    st, sqlitepp::use(1);
    ASSERT_TRUE(st.exec());
    EXPECT_EQ(name, "a");
}

TEST_F(Statement, ClearedValuesAreReplacedOnTheSamePreparedStatement) {
    AddReport(1, "a");
    AddReport(2, "b");
    AddReport(2, "c");
    std::string name;
    sqlitepp::statement st(db_);
    st << "select name from reports where scan_type = :scan_type order by id", sqlitepp::into(name), sqlitepp::use(2);
    ASSERT_TRUE(st.exec());
    EXPECT_EQ(name, "b");
    // With a null second argument this gives the first statement of the connection. The helper's
    // statements are finalized by now, so it is st's own handle, and an equal pointer later on
    // shows that the text was not prepared again.
    sqlite3_stmt* const prepared = sqlite3_next_stmt(db_.handle(), nullptr);
    ASSERT_NE(prepared, nullptr);

    // Mid-run: the run ends and the next exec() starts over with the new value only.
    st.clear_values(), sqlitepp::use(1);
    ASSERT_TRUE(st.exec());
    EXPECT_EQ(name, "a");
    EXPECT_FALSE(st.exec());
    EXPECT_EQ(sqlite3_next_stmt(db_.handle(), nullptr), prepared);
    // Nothing follows it in the connection's list, so no second handle was left behind either.
    EXPECT_EQ(sqlite3_next_stmt(db_.handle(), prepared), nullptr);

    // No report has type 3: the run ends without a row, and the handle remains usable.
    st.clear_values(), sqlitepp::use(3);
    EXPECT_FALSE(st.exec());
    // Clearing removes the need for no placeholder: running without a new value is an error, not a
    // run with the old one.
    st.clear_values();
    ExpectError([&] { st.exec(); }, SQLITE_RANGE, "the statement has 1 placeholders but 0 values were given");
    st, sqlitepp::use(2);
    ASSERT_TRUE(st.exec());
    EXPECT_EQ(name, "b");
    EXPECT_EQ(sqlite3_next_stmt(db_.handle(), nullptr), prepared);
}

TEST_F(Statement, BinderCountsThatDoNotMatchAreErrors) {
    std::int64_t a = 0;
    std::int64_t b = 0;
    sqlitepp::statement st(db_);
    // The repeated :a counts as two placeholders, so the third value is the one too many.
    st << "select :a, :a", sqlitepp::use(1), sqlitepp::use(2), sqlitepp::use(3);
    ExpectError([&] { st.exec(); }, SQLITE_RANGE, "the statement has 2 placeholders but 3 values were given");
    st << "select id from reports where id=:id and scan_type=:t", sqlitepp::use(1);
    ExpectError([&] { st.exec(); }, SQLITE_RANGE, "the statement has 2 placeholders but 1 values were given");
    // Unlike the two above, this fails after the step, when the row is read; the counts are
    // compared before any variable is written.
    st << "select 1", sqlitepp::into(a), sqlitepp::into(b);
    ExpectError([&] { st.exec(); }, SQLITE_RANGE, "the row has 1 columns but 2 variables were given");
    // Fewer variables than columns is fine: the rest is not read.
    st << "select 5, 6", sqlitepp::into(a);
    ASSERT_TRUE(st.exec());
    EXPECT_EQ(a, 5);
}

TEST_F(Statement, BrokenTextGivesSqlitesMessage) {
    sqlitepp::statement st(db_);
    st << "selec id from reports";
    // The error comes from exec(), since << only stores the text. After each failure the same
    // object takes the next text.
    ExpectError([&] { st.exec(); }, SQLITE_ERROR, "near \"selec\": syntax error");
    st << "select id from no_such_table";
    ExpectError([&] { st.exec(); }, SQLITE_ERROR, "no such table: no_such_table");
    st << "select 1; select 2";
    ExpectError([&] { st.exec(); }, SQLITE_MISUSE, "the statement text holds more than one statement");
    // What follows the first statement is prepared as well, so its syntax error is reported in
    // place of the complaint about a second statement.
    st << "select 1; selec 2";
    ExpectError([&] { st.exec(); }, SQLITE_ERROR, "near \"selec\": syntax error");
    st << "  -- nothing";
    ExpectError([&] { st.exec(); }, SQLITE_MISUSE, "the statement text holds no statement");
    // A trailing ';' is no second statement.
    std::int32_t one = 0;
    st << "select 1;", sqlitepp::into(one);
    EXPECT_TRUE(st.exec());
    EXPECT_EQ(one, 1);
}

TEST_F(Statement, StepErrorsCarryTheExtendedCodeAndNoValue) {
    const std::int64_t id = AddReport(1, "a");
    sqlitepp::statement st(db_);
    // The id is already taken, so the values bind without trouble and the step fails.
    st << "insert into reports values(:id, :scan_type, :name)", sqlitepp::use(id), sqlitepp::use(2),
        sqlitepp::use(std::string("secret value"));
    // The message names the column and not the bound text. exec() resets the handle after the
    // failed step while the bindings stay, so the next call runs the same insert again.
    ExpectError([&] { st.exec(); }, SQLITE_CONSTRAINT_PRIMARYKEY, "UNIQUE constraint failed: reports.id");
    // After the failure the same statement runs again.
    ExpectError([&] { st.exec(); }, SQLITE_CONSTRAINT_PRIMARYKEY, "UNIQUE constraint failed: reports.id");
}

TEST_F(Statement, ChangesCountsTheRowsOfTheStatementsOwnLastRun) {
    // The types are 0, 1, 0, 1, 0, so three reports have type 0.
    for (int i = 0; i < 5; ++i) AddReport(i % 2, "r");
    sqlitepp::statement st(db_);
    st << "update reports set name='u' where scan_type=:scan_type", sqlitepp::use(0);
    EXPECT_FALSE(st.exec());
    EXPECT_EQ(st.changes(), 3);
    EXPECT_EQ(db_.changes(), 3);

    // Statements that change no rows report 0, not the count the connection remembers.
    sqlitepp::statement other(db_);
    for (const char* text :
         {"select count(*) from reports", "create table if not exists t(a)", "delete from reports where id=-1"}) {
        other << text;
        while (other.exec()) {
        }
        EXPECT_EQ(other.changes(), 0) << text;
    }
    // The count belongs to st and is not touched by what the other statement ran since.
    EXPECT_EQ(st.changes(), 3);
    EXPECT_FALSE(st.exec());
    // The names are already 'u', but SQLite counts each row an update writes, whether or not its
    // value differs.
    EXPECT_EQ(st.changes(), 3);
}

TEST_F(Statement, InsertReturningGivesTheNewId) {
    const std::int64_t first = AddReport(1, "a");
    const std::int64_t second = AddReport(1, "b");
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(db_.last_insert_rowid(), second);
}

// One statement takes a whole list as a set: a long one, one that names ids twice or not at all, the bit pattern of
// UINT64_MAX, and the empty list, which matches nothing.
TEST_F(Statement, AListBoundAsASetIsOneValueOfAnyLength) {
    {
        sqlitepp::transaction t(db_);
        for (int i = 0; i < 1000; ++i) AddReport(i % 2, "r" + std::to_string(i));
        // As a signed 64-bit integer, -1 has the same bits as UINT64_MAX, which the long list
        // below names.
        db_.exec("insert into reports values(-1, 0, 'largest')");
        t.commit();
    }
    const auto deleteSet = [&](const sqlitepp::use_binder& ids) {
        std::vector<std::int64_t> deleted;
        std::int64_t id = 0;
        sqlitepp::statement st(db_);
        // The whole list is one bound value, which json_each turns into rows, so its length does
        // not change the number of placeholders.
        st << "delete from reports where id in (select value from json_each(:ids)) returning id", sqlitepp::into(id),
            ids;
        while (st.exec()) deleted.push_back(id);
        // SQLite promises no order for the rows of "returning", so they are sorted before they are
        // compared.
        std::sort(deleted.begin(), deleted.end());
        return deleted;
    };
    EXPECT_TRUE(deleteSet(sqlitepp::use_set(std::vector<std::uint64_t>{})).empty());
    std::vector<std::uint64_t> many;
    for (std::uint64_t id = 500; id < 200000; ++id) many.push_back(id);
    many.push_back(600);
    many.push_back(18446744073709551615ull);
    const std::vector<std::int64_t> deleted = deleteSet(sqlitepp::use_set(many));
    // Of the ids 500 to 199999 only 500 to 1000 exist, which is 501 rows; the row with id -1 makes
    // 502. Naming 600 twice deletes it once.
    ASSERT_EQ(deleted.size(), 502u);
    EXPECT_EQ(deleted.front(), -1);
    EXPECT_EQ(deleted[1], 500);
    EXPECT_EQ(deleted.back(), 1000);
    // -7 matches no row and the second 2 adds nothing, so two rows go.
    EXPECT_EQ(deleteSet(sqlitepp::use_set(std::vector<std::int32_t>{-7, 1, 2, 2})), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(deleteSet(sqlitepp::use_set(std::vector<std::uint32_t>{3, 4294967295u})), (std::vector<std::int64_t>{3}));
    std::int64_t left = 0;
    sqlitepp::statement count(db_);
    count << "select count(*) from reports", sqlitepp::into(left);
    count.exec();
    // 1001 rows were added, and 502, 2 and 1 of them deleted.
    EXPECT_EQ(left, 496);
}

TEST_F(Statement, ColumnCountIsKnownWithoutARow) {
    sqlitepp::statement st(db_);
    st << "SELECT * FROM reports";
    // No exec() has run yet: column_count() prepares the text itself, and the exec() below goes on
    // with that handle.
    EXPECT_EQ(st.column_count(), 3);
    EXPECT_FALSE(st.exec());
    EXPECT_EQ(st.column_count(), 3);
    st << "select id from reports";
    EXPECT_EQ(st.column_count(), 1);
    st << "selec";
    // Preparing happens inside column_count(), so broken text throws from here too.
    EXPECT_THROW(st.column_count(), sqlitepp::exception);
}

TEST_F(Statement, UnfinishedReadIsReleasedByReset) {
    AddReport(1, "a");
    AddReport(1, "b");
    std::int64_t id = 0;
    sqlitepp::statement read(db_);
    read << "select id from reports", sqlitepp::into(id);
    // One of two rows is read, so the run stays open and keeps its hold on the table.
    ASSERT_TRUE(read.exec());
    // A table with a pending read on it cannot be dropped on the same connection.
    EXPECT_THROW(db_.exec("drop table reports"), sqlitepp::exception);
    // Ending the run is enough; the statement need not be finalized or given other text.
    read.reset();
    db_.exec("drop table reports");
}

}  // namespace
