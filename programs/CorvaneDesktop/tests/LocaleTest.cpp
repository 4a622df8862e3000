// The stored interface language as the desktop reads it at start-up.

#include "CoreTestSupport.h"
#include "CorvaneClient/CorvaneCommon/LoadLocale.h"
#include "CorvaneDesktop/LanguageTable.h"
#include "PlatformHelpers/CorvaneCommon/LocalizationOptions.h"
#include "sqlitepp/session.h"
#include "sqlitepp/statement.h"

#include <boost/filesystem/operations.hpp>

namespace CorvaneDesktopTests {
namespace {

using CorvaneCommon::LocalizationOptions::LoadLocale;

class LoadLocaleTest : public CoreTest {
  protected:
    // Language.db with the service's table and these rows (id, locale_id).
    void WriteDatabase(const std::vector<std::pair<std::int64_t, std::int64_t>>& rows) {
        boost::filesystem::create_directories(CorvaneDesktop::LanguageDatabasePath().parent_path());
        sqlitepp::session session(CorvaneDesktop::LanguageDatabasePath().string());
        session.exec("create table if not exists options(id integer primary key, locale_id integer)");
        for (const auto& row : rows) {
            sqlitepp::statement insert(session);
            insert << "insert into options(id, locale_id) values(:id, :locale_id)", sqlitepp::use(row.first),
                sqlitepp::use(row.second);
            insert.exec();
        }
    }
};

TEST_F(LoadLocaleTest, TheDatabaseLiesInTheOptionsFolderOfTheDataFolder) {
    EXPECT_EQ(CorvaneDesktop::LanguageDatabasePath(),
              folder_.Path() / "common" / "Tallomir" / "Corvane 11" / "Options" / "Language.db");
}

TEST_F(LoadLocaleTest, RowOneGivesItsLocale) {
    WriteDatabase({{2, 3}, {1, 7}});
    EXPECT_EQ(LoadLocale(), 7u);
    EXPECT_EQ(logger_->Count(2000, L"reading new locale"), 1u);
    EXPECT_EQ(logger_->Lines().size(), 1u);
    EXPECT_EQ(logger_->Lines()[0].function, "CorvaneCommon::LocalizationOptions::LoadLocale");
    EXPECT_EQ(logger_->Lines()[0].component, L"CorvaneDesktop");
}

TEST_F(LoadLocaleTest, AMissingDatabaseIsEnglishWithOneErrorLineAndIsNotCreated) {
    EXPECT_EQ(LoadLocale(), 0u);
    const auto lines = logger_->Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].message, L"reading new locale");
    EXPECT_EQ(lines[1].level, 2000u);
    EXPECT_NE(lines[1].message.find(L"Language.db"), std::wstring::npos);
    EXPECT_FALSE(boost::filesystem::exists(CorvaneDesktop::LanguageDatabasePath()));
}

TEST_F(LoadLocaleTest, AFileThatIsNoDatabaseIsEnglishWithOneErrorLine) {
    boost::filesystem::create_directories(CorvaneDesktop::LanguageDatabasePath().parent_path());
    CorvaneTestSupport::WriteFile(CorvaneDesktop::LanguageDatabasePath(), "");
    EXPECT_EQ(LoadLocale(), 0u);
    EXPECT_EQ(logger_->Lines().size(), 2u);
}

TEST_F(LoadLocaleTest, AnEmptyTableIsEnglishWithoutAnErrorLine) {
    WriteDatabase({});
    EXPECT_EQ(LoadLocale(), 0u);
    EXPECT_EQ(logger_->Lines().size(), 1u);
}

TEST_F(LoadLocaleTest, AStoredNegativeIdIsPassedOnUnchanged) {
    WriteDatabase({{1, -1}});
    EXPECT_EQ(LoadLocale(), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(logger_->Lines().size(), 1u);
}

}  // namespace
}  // namespace CorvaneDesktopTests
