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
    // created. `setting` names the table's options in the words a user is told when they cannot be stored ("the
    // parental control setting").
    OptionsTable(const boost::shared_ptr<sqlitepp::session>& session, const std::wstring& table, std::string setting);

    // Inserts or replaces the row. When the statement fails nothing is stored: logged, and thrown as
    // CorvaneCommon::StoreWriteFailed ("<setting> could not be stored: " and the reason), so the change is never
    // taken for made.
    void SetOptionValue(const std::wstring& name, bool value);
    // True with the stored value when the row exists; false, with `value` as the caller set it, when it does not
    // or the statement failed (logged). Any non-zero integer reads true; NULL or text that is not a number false.
    bool GetOptionValue(const std::wstring& name, bool& value);

  private:
    boost::shared_ptr<sqlitepp::session> session_;
    std::string table_;
    std::string setting_;
};

}  // namespace CorvaneWebProtection
