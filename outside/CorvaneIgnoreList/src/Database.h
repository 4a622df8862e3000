#pragma once

#include "sqlitepp/session.h"

#include <boost/filesystem/path.hpp>

#include <memory>
#include <mutex>

namespace CorvaneIgnoreList {
namespace Detail {

// The list's database, "IgnoreList.db" in the data folder's Options, shared by both lists. `mutex` makes each
// list operation (a look-up and the change that depends on it, in one transaction) whole: a transaction on the
// shared connection would take in the statements of any other thread.
struct Database {
    // Opens (creating when missing) the file and its two tables. Throws ExceptionHelper::Exception with the
    // path and SQLite's message when the file cannot be used; it is then left as it was.
    explicit Database(const boost::filesystem::path& path);

    static boost::filesystem::path DefaultPath();

    std::mutex mutex;
    sqlitepp::session session;
};

}  // namespace Detail
}  // namespace CorvaneIgnoreList
