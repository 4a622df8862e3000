#pragma once

#include <boost/shared_ptr.hpp>

#include <exception>
#include <string>

namespace sqlitepp {
class session;
}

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
};

}  // namespace View
}  // namespace CorvaneDesktop
