#include "OptionsTable.h"

#include "ExceptionHelper/Exception.h"
#include "Log.h"
#include "PlatformHelpers/CorvaneCommon/StoreFailure.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace CorvaneWebProtection {

namespace {

bool IsTableName(const std::wstring& name) {
    return !name.empty() &&
           std::all_of(name.begin(), name.end(), [](wchar_t c) { return (c >= L'a' && c <= L'z') || c == L'_'; });
}

}  // namespace

OptionsTable::OptionsTable(const boost::shared_ptr<sqlitepp::session>& session, const std::wstring& table,
                           std::string setting)
    : session_(session), setting_(std::move(setting)) {
    try {
        if (!IsTableName(table))
            throw std::invalid_argument("not a table name of the module: \"" + StringHelper::ToNarrow(table) + "\"");
        if (!session_ || !session_->is_open()) throw std::runtime_error("the settings database is not open");
        table_ = StringHelper::ToNarrow(table);
        session_->exec("CREATE TABLE IF NOT EXISTS " + table_ + "(option_name TEXT PRIMARY KEY, option_value TEXT)");
    } catch (const std::exception& e) {
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(e.what()));
    }
}

void OptionsTable::SetOptionValue(const std::wstring& name, bool value) {
    try {
        // Bound as an integer, the text column stores "1" or "0".
        sqlitepp::statement st(*session_);
        st << "INSERT OR REPLACE INTO " + table_ + " VALUES(:option_name, :option_value)", sqlitepp::use(name),
            sqlitepp::use(std::int32_t{value ? 1 : 0});
        st.exec();
    } catch (const std::exception& e) {
        CORVANE_WEB_PROTECTION_LOG("CorvaneWebProtection::OptionsTable::SetOptionValue", Logger::LevelError, e.what());
        throw CorvaneCommon::StoreWriteFailed(setting_ + " could not be stored", e);
    }
}

bool OptionsTable::GetOptionValue(const std::wstring& name, bool& value) {
    try {
        bool stored = false;
        sqlitepp::statement st(*session_);
        st << "SELECT option_value FROM " + table_ + " WHERE option_name = :option_name", sqlitepp::into(stored),
            sqlitepp::use(name);
        if (!st.exec()) return false;
        value = stored;
        return true;
    } catch (const std::exception& e) {
        CORVANE_WEB_PROTECTION_LOG("CorvaneWebProtection::OptionsTable::GetOptionValue", Logger::LevelError, e.what());
        return false;
    }
}

}  // namespace CorvaneWebProtection
