#include "PlatformHelpers/CorvaneCommon/StoreFailure.h"

#include "CorvaneTestSupport/SmallFileSystem.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "ExceptionHelper/Exception.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <functional>
#include <string>
#include <system_error>

namespace {

namespace fs = boost::filesystem;

// The failure the step throws, as the helper words it.
std::string ReasonOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& failure) {
        return CorvaneCommon::StoreFailureReason(failure);
    }
    return "nothing thrown";
}

// Each kind of failure a setter meets, told by what happened to the disk whichever layer threw it; what is no
// failure of the disk keeps its own text.
TEST(StoreFailure, EachFailureIsToldByWhatHappenedToTheDisk) {
    const struct {
        const char* name;
        std::function<void()> step;
        std::string reason;
    } cases[] = {
        {"SQLite's full database", [] { throw sqlitepp::exception(13, "database or disk is full"); },
         "the service's data disk is full"},
        {"SQLite's I/O error on a full disk", [] { throw sqlitepp::exception(4874, "disk I/O error", ENOSPC); },
         "the service's data disk is full"},
        {"SQLite's read-only error on a full disk",
         [] { throw sqlitepp::exception(8, "attempt to write a readonly database", ENOSPC); },
         "the service's data disk is full"},
        {"a spent quota", [] { throw sqlitepp::exception(10, "disk I/O error", EDQUOT); },
         "the service's data disk is full"},
        {"a file call", [] { BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't write state file", ENOSPC)); },
         "the service's data disk is full"},
        {"the standard library", [] { throw std::system_error(ENOSPC, std::generic_category(), "write"); },
         "the service's data disk is full"},
        {"the file system library",
         [] {
             throw fs::filesystem_error("copy", boost::system::error_code(ENOSPC, boost::system::generic_category()));
         },
         "the service's data disk is full"},
        {"a read-only file system", [] { throw sqlitepp::exception(8, "attempt to write a readonly database", EROFS); },
         "the service's data disk is read-only"},
        {"a damaged database", [] { throw sqlitepp::exception(26, "file is not a database"); },
         "the service's store is damaged"},
        {"a read-only database file", [] { throw sqlitepp::exception(8, "attempt to write a readonly database"); },
         "attempt to write a readonly database"},
        {"a missing table", [] { throw sqlitepp::exception(1, "no such table: t"); }, "no such table: t"},
        {"another error of a file call",
         [] { BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't lock", EACCES)); }, "Couldn't lock"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReasonOf(c.step), c.reason) << c.name;
}

// What a setter throws names the change, then the reason; a real write on a full disk gives that reason.
TEST(StoreFailure, AChangeThatCouldNotBeStoredNamesItselfAndTheFullDisk) {
    const CorvaneTestSupport::TemporaryFolder folder;
    const CorvaneTestSupport::SmallFileSystem small(folder.Path() / "small", 128 * 1024);
    if (!small.Mounted()) GTEST_SKIP() << small.Why();
    small.Run([&](const fs::path& root) {
        sqlitepp::session store((root / "settings.db").string());
        store.exec("create table settings(value integer)");
        CorvaneTestSupport::SmallFileSystem::Fill(root / "filler");
        try {
            try {
                store.exec("insert into settings values(1)");
            } catch (const std::exception& failure) {
                throw CorvaneCommon::StoreWriteFailed("the schedule could not be stored", failure);
            }
            ADD_FAILURE() << "the write was taken";
        } catch (const CorvaneCommon::StoreWriteFailed& failed) {
            EXPECT_STREQ(failed.what(), "the schedule could not be stored: the service's data disk is full");
        }
    });
}

}  // namespace
