// The entry's label: the table by locale id, and the stored language through the shared read-only reader.

#include "CorvaneShellExtension/MenuText.h"

#include "CorvaneClient/CorvaneCommon/LanguageTable.h"
#include "PlatformHelpers/CorvaneCommon/LocalizationOptions.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <cstdint>
#include <set>

namespace {

using CorvaneShellExtension::MenuText;

// Ids 0, 7 and 21 pin the first row, one in the middle and the last. 22 is the first id past the
// end, and -1 cast to 64 bits is the largest id there is, so the bound must be compared unsigned
// and at full width.
TEST(MenuTextTest, TheTableGivesEachLanguageItsTextAndTheDefaultOutsideIt) {
    EXPECT_EQ(MenuText(0), L"Scan with Corvane");
    EXPECT_EQ(MenuText(7), L"Проверить с помощью Corvane");
    EXPECT_EQ(MenuText(21), L"สแกนด้วย Corvane");
    EXPECT_EQ(MenuText(22), L"Scan with Corvane");
    EXPECT_EQ(MenuText(static_cast<std::uint64_t>(-1)), L"Scan with Corvane");
    // Ids 15 and 17 share one text, which is why the 22 ids below leave 21 different texts in the
    // set.
    EXPECT_EQ(MenuText(15), MenuText(17));
    // Every other language has a text of its own, one for each language the programs offer.
    std::set<std::wstring> texts;
    for (std::uint64_t id = 0; id < CorvaneCommon::LanguageTable().size(); ++id) texts.insert(MenuText(id));
    EXPECT_EQ(CorvaneCommon::LanguageTable().size(), 22u);
    EXPECT_EQ(texts.size(), 21u);
}

TEST(MenuTextTest, TheStoredLanguageDecidesAndNoDatabaseIsEnglishWithoutMakingOne) {
    boost::filesystem::remove(CorvaneCommon::LocalizationOptions::LanguageFile());
    EXPECT_EQ(MenuText(), L"Scan with Corvane");
    // Looking up the label must not create the database as a side effect.
    EXPECT_FALSE(boost::filesystem::exists(CorvaneCommon::LocalizationOptions::LanguageFile()));
    const struct {
        std::uint64_t stored;
        const wchar_t* text;
    } rows[] = {{7, L"Проверить с помощью Corvane"},
                {22, L"Scan with Corvane"},
                {static_cast<std::uint64_t>(-1), L"Scan with Corvane"},
                {1, L"Scannen mit Corvane"}};
    // The rows run in one process, so each lookup has to read the newly saved id; a label cached
    // from the row before would fail.
    for (const auto& row : rows) {
        CorvaneCommon::LocalizationOptions::SaveLocale(row.stored);
        EXPECT_EQ(MenuText(), row.text) << row.stored;
    }
}

}  // namespace
