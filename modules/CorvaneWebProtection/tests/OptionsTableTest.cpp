// The option table over a real settings database file.

#include "CorvaneTestSupport/Thrown.h"
#include "ExceptionHelper/Exception.h"
#include "OptionsTable.h"
#include "WebProtectionTestSupport.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

namespace WebProtectionTests {
namespace {

using CorvaneWebProtection::OptionsTable;

class OptionsTableTest : public DatabaseTest {};

TEST_F(OptionsTableTest, ANewTableKeepsEachWrittenValueAsOneAndZeroAndADefaultForMissingRows) {
    OptionsTable table(session_, L"malware_scanner", "the setting");
    EXPECT_TRUE(TableExists("malware_scanner"));

    bool value = true;
    EXPECT_FALSE(table.GetOptionValue(L"scan_packed", value));
    EXPECT_TRUE(value);
    value = false;
    EXPECT_FALSE(table.GetOptionValue(L"scan_packed", value));
    EXPECT_FALSE(value);

    table.SetOptionValue(L"scan_packed", true);
    table.SetOptionValue(L"scan_packed", true);
    EXPECT_EQ(StoredText("malware_scanner", "scan_packed"), "1");
    EXPECT_EQ(RowCount("malware_scanner"), 1);
    EXPECT_TRUE(table.GetOptionValue(L"scan_packed", value));
    EXPECT_TRUE(value);

    table.SetOptionValue(L"scan_packed", false);
    EXPECT_EQ(StoredText("malware_scanner", "scan_packed"), "0");
    value = true;
    EXPECT_TRUE(table.GetOptionValue(L"scan_packed", value));
    EXPECT_FALSE(value);
    EXPECT_EQ(RowCount("malware_scanner"), 1);
}

TEST_F(OptionsTableTest, ASecondTableOnTheSameNameKeepsTheRows) {
    OptionsTable(session_, L"web_protection", "the setting").SetOptionValue(L"enabled", true);
    OptionsTable again(session_, L"web_protection", "the setting");
    bool value = false;
    EXPECT_TRUE(again.GetOptionValue(L"enabled", value));
    EXPECT_TRUE(value);
    EXPECT_EQ(RowCount("web_protection"), 1);
}

TEST_F(OptionsTableTest, StoredTextOtherThanANonZeroNumberReadsFalse) {
    OptionsTable table(session_, L"parental_control", "the setting");
    Exec("INSERT INTO parental_control VALUES('text', 'true'), ('null', NULL), ('two', '2')");
    const struct {
        const wchar_t* name;
        bool expected;
    } cases[] = {{L"text", false}, {L"null", false}, {L"two", true}};
    for (const auto& c : cases) {
        bool value = !c.expected;
        EXPECT_TRUE(table.GetOptionValue(c.name, value)) << c.name;
        EXPECT_EQ(value, c.expected) << c.name;
    }
}

// A value that cannot be stored is thrown, naming the setting and the reason; a read gives the caller's default.
TEST_F(OptionsTableTest, StatementsOnADroppedTableLogAndAWriteThrows) {
    OptionsTable table(session_, L"malware_urls", "the malicious sites setting");
    Exec("DROP TABLE malware_urls");
    EXPECT_EQ(CorvaneTestSupport::Thrown([&] { table.SetOptionValue(L"enabled", false); }),
              "the malicious sites setting could not be stored: no such table: malware_urls");
    bool value = true;
    EXPECT_FALSE(table.GetOptionValue(L"enabled", value));
    EXPECT_TRUE(value);
    const auto errors = logger_->Find(Logger::LevelError, L"no such table: malware_urls");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].function, "CorvaneWebProtection::OptionsTable::SetOptionValue");
    EXPECT_EQ(errors[1].function, "CorvaneWebProtection::OptionsTable::GetOptionValue");
    EXPECT_EQ(errors[0].component, L"CorvaneWebProtection");
}

TEST_F(OptionsTableTest, ANameThatIsNotOneOfTheModulesOrAClosedSessionIsRefused) {
    for (const wchar_t* name : {L"", L"Web", L"t; DROP TABLE x", L"a1", L"web protection"}) {
        EXPECT_THROW(OptionsTable(session_, name, "the setting"), ExceptionHelper::Exception) << name;
    }
    EXPECT_FALSE(TableExists("x"));
    EXPECT_THROW(OptionsTable(boost::make_shared<sqlitepp::session>(), L"web_protection", "the setting"),
                 ExceptionHelper::Exception);
    EXPECT_THROW(OptionsTable(boost::shared_ptr<sqlitepp::session>(), L"web_protection", "the setting"),
                 ExceptionHelper::Exception);
}

TEST_F(OptionsTableTest, ATableThatCannotBeCreatedFailsWithTheDatabasesMessage) {
    session_ = boost::make_shared<sqlitepp::session>(path_, sqlitepp::open_flags::read_only);
    try {
        OptionsTable table(session_, L"web_protection", "the setting");
        FAIL() << "made a table in a read-only database";
    } catch (const ExceptionHelper::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("readonly"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace WebProtectionTests
