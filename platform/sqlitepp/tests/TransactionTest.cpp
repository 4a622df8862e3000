#include "sqlitepp/sqlitepp.h"

#include "CorvaneTestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class Transaction : public ::testing::Test {
  protected:
    Transaction() : db_(":memory:") { db_.exec("create table t(a integer)"); }

    void Insert(int value) {
        sqlitepp::statement st(db_);
        st << "insert into t values(:a)", sqlitepp::use(value);
        st.exec();
    }

    int Count() {
        int count = -1;
        sqlitepp::statement st(db_);
        st << "select count(*) from t", sqlitepp::into(count);
        st.exec();
        return count;
    }

    sqlitepp::session db_;
};

TEST_F(Transaction, RollsBackOnDestructionUnlessCommitted) {
    {
        sqlitepp::transaction t(db_);
        Insert(1);
        Insert(2);
    }
    EXPECT_EQ(Count(), 0);

    try {
        sqlitepp::transaction t(db_, sqlitepp::transaction::mode::exclusive);
        Insert(1);
        throw std::runtime_error("failure half way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Count(), 0);

    {
        sqlitepp::transaction t(db_, sqlitepp::transaction::mode::immediate);
        Insert(1);
        t.commit();
    }
    EXPECT_EQ(Count(), 1);

    {
        sqlitepp::transaction t(db_);
        Insert(2);
        t.rollback();
    }
    EXPECT_EQ(Count(), 1);
    // The session is back in autocommit: a new transaction can begin.
    sqlitepp::transaction t(db_);
}

TEST_F(Transaction, NestedBeginIsAnError) {
    sqlitepp::transaction outer(db_);
    try {
        sqlitepp::transaction inner(db_);
        FAIL();
    } catch (const sqlitepp::exception& error) {
        EXPECT_STREQ(error.what(), "cannot start a transaction within a transaction");
    }
    Insert(1);
    outer.commit();
    EXPECT_EQ(Count(), 1);
}

// Closing the session under an open transaction ends the transaction without its rows; the transaction's own
// rollback then meets a closed session and must neither throw out of its destructor nor disturb what was
// committed before.
TEST_F(Transaction, SurvivesItsSessionClosingFirst) {
    CorvaneTestSupport::TemporaryFolder folder;
    const std::string path = (folder.Path() / "t.db").string();
    db_.open(path);
    db_.exec("create table t(a integer)");
    Insert(1);
    {
        sqlitepp::transaction t(db_);
        Insert(2);
        db_.close();
        EXPECT_FALSE(db_.is_open());
    }
    db_.open(path);
    EXPECT_EQ(Count(), 1) << "the committed row stays, the uncommitted one is gone";
    sqlitepp::transaction next(db_);  // no transaction is left open in the file
    Insert(3);
    next.commit();
    EXPECT_EQ(Count(), 2);
}

}  // namespace
