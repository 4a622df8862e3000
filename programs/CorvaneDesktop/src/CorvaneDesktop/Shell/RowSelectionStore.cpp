/*
 * Opens in-memory SQLite tables and counts their checked rows, turning exceptions into log lines
 * so that callers need no handler of their own.
 */
#include "CorvaneDesktop/Shell/RowSelectionStore.h"

#include "CorvaneDesktop/Main.h"
#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/session.h"
#include "sqlitepp/statement.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktop {
namespace View {

boost::shared_ptr<sqlitepp::session> RowSelectionStore::Open(const char* function, const std::string& create) {
    boost::shared_ptr<sqlitepp::session> store;
    try {
        // Each ":memory:" session is a separate database that ends with its session, so the rows
        // last only while someone holds the pointer.
        store = boost::make_shared<sqlitepp::session>(std::string(":memory:"));
        store->exec(create);
    } catch (const std::exception& error) {
        LogError(function, error);
    }
    return store;
}

void RowSelectionStore::LogError(const char* function, const std::exception& error) {
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelError, StringHelper::ToWide(error.what()));
}

std::uint64_t RowSelectionStore::CheckedCount(const boost::shared_ptr<sqlitepp::session>& store, const char* function) {
    if (!store) return 0;
    try {
        std::uint64_t checked = 0;
        sqlitepp::statement count(*store);
        // The created table must be named noname and have a checked column. Only the value 1
        // counts here, while Checked accepts any non-zero value, so writers must store 1 for the
        // two to agree.
        count << "select count(*) from noname where checked=1", sqlitepp::into(checked);
        count.exec();
        return checked;
    } catch (const std::exception& error) {
        LogError(function, error);
        return 0;
    }
}

}  // namespace View
}  // namespace CorvaneDesktop
