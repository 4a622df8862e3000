#pragma once

#include "sqlitepp/session.h"
#include "sqlitepp/statement.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <exception>
#include <string>

namespace CorvaneDesktop {
namespace View {

// What the pages' check-mark stores share: a private in-memory database per table, whose failures are logged at
// 4000 under the failing operation's name and never shown to the user.
class RowSelectionStore {
  public:
    // A database on ":memory:" with the table the statement creates. Empty when it cannot be opened; open without
    // its table when only the creation failed, so that later statements fail and are logged.
    static boost::shared_ptr<sqlitepp::session> Open(const char* function, const std::string& create);
    static void LogError(const char* function, const std::exception& error);

    // Whether the row the query's one key names is checked. No store, no row, or a store that cannot answer is
    // unchecked; a failure is logged under `function` when one is given.
    template <class Key>
    static bool Checked(const boost::shared_ptr<sqlitepp::session>& store, const char* query, const Key& key,
                        const char* function = nullptr) {
        if (!store) return false;
        try {
            std::int64_t checked = 0;
            sqlitepp::statement select(*store);
            select << query, sqlitepp::into(checked), sqlitepp::use(key);
            return select.exec() && checked != 0;
        } catch (const std::exception& error) {
            if (function) LogError(function, error);
            return false;
        }
    }

    // How many rows are checked; a store that cannot answer (or none) counts none, its failure logged under
    // `function`.
    static std::uint64_t CheckedCount(const boost::shared_ptr<sqlitepp::session>& store, const char* function);
};

}  // namespace View
}  // namespace CorvaneDesktop
