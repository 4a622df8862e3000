#include "sqlitepp/sqlitepp.h"

#include "CorvaneTestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// The modules share one session between the remote-call threads and their own; every statement of every
// thread must see its own rows, ids, change counts and errors.
TEST(SharedSession, ThreadsInsertReadAndFailOnOneSessionWithoutMixingResults) {
    CorvaneTestSupport::TemporaryFolder folder;
    sqlitepp::session db((folder.Path() / "shared.db").string());
    db.exec("create table if not exists objects (id integer primary key, thread integer, value integer unique)");

    constexpr int threads = 8;
    constexpr int rows = 100;
    std::vector<std::vector<std::int64_t>> ids(threads);
    std::vector<std::string> failures(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            try {
                for (int i = 0; i < rows; ++i) {
                    const int value = t * rows + i;
                    std::int64_t id = 0;
                    sqlitepp::statement insert(db);
                    insert << "insert into objects(thread, value) values(:thread, :value) returning id",
                        sqlitepp::into(id), sqlitepp::use(t), sqlitepp::use(value);
                    if (!insert.exec()) throw std::runtime_error("no id came back");
                    insert.exec();
                    ids[t].push_back(id);

                    int readBack = -1;
                    sqlitepp::statement select(db);
                    select << "select value from objects where id=:id", sqlitepp::into(readBack), sqlitepp::use(id);
                    if (!select.exec() || readBack != value) throw std::runtime_error("read another row");

                    sqlitepp::statement update(db);
                    update << "update objects set thread=:thread where thread=:thread and id=:id", sqlitepp::use(t),
                        sqlitepp::use(t), sqlitepp::use(id);
                    update.exec();
                    if (update.changes() != 1) throw std::runtime_error("changes " + std::to_string(update.changes()));

                    // Another thread's error message must never show up here, nor ours there.
                    sqlitepp::statement duplicate(db);
                    duplicate << "insert into objects(thread, value) values(:thread, :value)", sqlitepp::use(t),
                        sqlitepp::use(value);
                    try {
                        duplicate.exec();
                        throw std::runtime_error("duplicate accepted");
                    } catch (const sqlitepp::exception& error) {
                        if (std::string(error.what()) != "UNIQUE constraint failed: objects.value")
                            throw std::runtime_error(std::string("message ") + error.what());
                    }
                }
            } catch (const std::exception& error) {
                failures[t] = error.what();
            }
        });
    }
    for (std::thread& worker : workers) worker.join();

    std::set<std::int64_t> all;
    for (int t = 0; t < threads; ++t) {
        EXPECT_EQ(failures[t], "") << "thread " << t;
        EXPECT_EQ(ids[t].size(), static_cast<std::size_t>(rows));
        EXPECT_TRUE(std::is_sorted(ids[t].begin(), ids[t].end()));
        all.insert(ids[t].begin(), ids[t].end());
    }
    EXPECT_EQ(all.size(), static_cast<std::size_t>(threads * rows));

    std::int64_t count = 0;
    sqlitepp::statement st(db);
    st << "select count(*) from objects", sqlitepp::into(count);
    ASSERT_TRUE(st.exec());
    EXPECT_EQ(count, threads * rows);
}

}  // namespace
