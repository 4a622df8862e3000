#pragma once

#include <boost/shared_ptr.hpp>

#include <string>

namespace sqlitepp {
class session;
}

namespace CorvaneWebProtection {

// One table of named boolean options in WebProtection.db: two text columns, option_name (the key) and
// option_value ("1" or "0"). A missing row means the option was never set; the caller's default applies. Takes no
// lock: every statement runs as a unit on the module's one session, from any thread.
class OptionsTable {
  public:
    // Creates the table when it is missing; existing rows stay. The name is the one text put into the statements
    // (SQL cannot bind a table name), so it comes from the module's own constants and only lower-case letters and
    // '_' are accepted. Throws ExceptionHelper::Exception, with the database's message when the table cannot be
    // created.
    OptionsTable(const boost::shared_ptr<sqlitepp::session>& session, const std::wstring& table);

    // Inserts or replaces the row; false (logged) when the statement failed, and then nothing is stored.
    bool SetOptionValue(const std::wstring& name, bool value);
    // True with the stored value when the row exists; false, with `value` as the caller set it, when it does not
    // or the statement failed (logged). Any non-zero integer reads true; NULL or text that is not a number false.
    bool GetOptionValue(const std::wstring& name, bool& value);

  private:
    boost::shared_ptr<sqlitepp::session> session_;
    std::string table_;
};

}  // namespace CorvaneWebProtection
