/*
 * Gives a test a recording logger and a SQLite file, and reads back what the code under test
 * stored. Each helper opens a short-lived session on path_ as it stands at the call, so a derived
 * fixture that changes path_ redirects them all, while session_ stays on the file opened in SetUp.
 */
#include "WebProtectionTestSupport.h"

#include "Logger/LoggerHolder.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/make_shared.hpp>

namespace WebProtectionTests {

void DatabaseTest::SetUp() {
    logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
    Logger::LoggerHolder::Instance().Set(logger_);
    path_ = (folder_.Path() / "WebProtection.db").string();
    session_ = boost::make_shared<sqlitepp::session>(path_);
}

// The holder is shared by the whole process, so the logger must not stay in it for the next test.
void DatabaseTest::TearDown() { Logger::LoggerHolder::Instance().Set(boost::shared_ptr<Logger::ILogger>()); }

std::optional<std::string> DatabaseTest::StoredText(const std::string& table, const std::string& name) const {
    sqlitepp::session look(path_);
    std::optional<std::string> value;
    sqlitepp::statement st(look);
    st << "SELECT option_value FROM " + table + " WHERE option_name = :name", sqlitepp::into(value),
        sqlitepp::use(name);
    // No row gives an empty optional; a row whose value is NULL gives the text "<null>", so a test
    // can tell the two apart.
    if (!st.exec()) return std::nullopt;
    return value ? value : std::optional<std::string>("<null>");
}

std::int64_t DatabaseTest::RowCount(const std::string& table) const {
    sqlitepp::session look(path_);
    std::int64_t count = 0;
    sqlitepp::statement st(look);
    st << "SELECT count(*) FROM " + table, sqlitepp::into(count);
    st.exec();
    return count;
}

bool DatabaseTest::TableExists(const std::string& table) const {
    sqlitepp::session look(path_);
    std::int64_t count = 0;
    sqlitepp::statement st(look);
    st << "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = :name", sqlitepp::into(count),
        sqlitepp::use(table);
    st.exec();
    return count == 1;
}

void DatabaseTest::Exec(const std::string& text) const {
    sqlitepp::session look(path_);
    look.exec(text);
}

}  // namespace WebProtectionTests
