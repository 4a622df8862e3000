// The log level the start-up takes from CORVANE_LOG_LEVEL, what it chooses by it, and the language table.

#include "CoreTestSupport.h"
#include "CorvaneDesktop/LanguageTable.h"
#include "CorvaneDesktop/Main.h"
#include "PlatformHelpers/Logger/ProgramLogger.h"

#include <optional>
#include <set>
#include <string>

namespace CorvaneDesktopTests {
namespace {

using CorvaneDesktop::Main;

// Checks how a text becomes a logging threshold, what the start-up writes and chooses by it, and
// what the language table holds. The log tests put a recording logger into the shared LoggerHolder
// or set CORVANE_LOG_LEVEL for one scope, then call Main's static functions directly. The table
// test uses no fixture and reads one returned table.
class LogLevelTest : public CoreTest {};

TEST_F(LogLevelTest, OnlyTheExactNamesChooseALevelAndOnlyDebugTheLargeFileAndTheCommandLine) {
    struct Case {
        std::string text;
        int level;
    };
    const Case cases[] = {
        {"Debug", 1000}, {"Info", 2000},  {"Warning", 3000}, {"Error", 4000},   {"Fatal", 5000},
        {"", 2000},      {"debug", 2000}, {"DEBUG", 2000},   {" Debug", 2000},  {"Debug ", 2000},
        {"1000", 2000},  {"5000", 2000},  {"Verbose", 2000}, {"Fatal\n", 2000}, {"Debu", 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        const int level = Main::LogLevelFromText(c.text);
        EXPECT_EQ(level, c.level);
        // Level 1000 allows 100 * 1024 * 1024 = 104857600; the fallback rows share 20971520 with
        // Info.
        EXPECT_EQ(Logger::MaximumSizeFor(level), c.text == "Debug" ? 104857600u : 20971520u);

        // The start-up's first lines, written through a logger of that threshold.
        const auto logger = boost::make_shared<LoggerTests::RecordingLogger>(level);
        // Set before the call, since LogVersionAndCommandLine is passed no logger. A new recorder
        // for each row keeps the counts from adding up.
        Logger::LoggerHolder::Instance().Set(logger);
        Main::LogVersionAndCommandLine();
        EXPECT_EQ(logger->Count(1000, L"command_line="), c.text == "Debug" ? 1u : 0u);
        // The version entry has level 2000, so thresholds 1000 and 2000 keep it and 3000 to 5000
        // drop it.
        EXPECT_EQ(logger->Count(2000, L"version=11,12,945,9202"), level <= 2000 ? 1u : 0u);
    }
}

TEST_F(LogLevelTest, TheEnvironmentVariableIsReadEachTimeAndUnsetMeansInfo) {
    {
        CorvaneTestSupport::ScopedEnvironment level("CORVANE_LOG_LEVEL", std::nullopt);
        EXPECT_EQ(Main::LogLevelFromEnvironment(), 2000);
    }
    for (const char* text : {"Debug", "Fatal", "", "warning"}) {
        CorvaneTestSupport::ScopedEnvironment level("CORVANE_LOG_LEVEL", std::string(text));
        EXPECT_EQ(Main::LogLevelFromEnvironment(), Main::LogLevelFromText(text)) << text;
        // The logger derives its own threshold from the environment, so both readings must agree.
        EXPECT_EQ(static_cast<std::uint32_t>(Main::LogLevelFromEnvironment()), Logger::ThresholdFromEnvironment());
    }
}

TEST(LanguageTableTest, TwentyTwoLanguagesWithTheirIdsAsPositions) {
    const Localization::LanguageTable table = CorvaneDesktop::LanguageTable();
    // Fatal, because the fixed positions below reach index 21.
    ASSERT_EQ(table.size(), 22u);
    std::set<std::string> codes;
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].id, i);
        codes.insert(table[i].code);
    }
    // A set drops duplicates, so a repeated code would give fewer than 22.
    EXPECT_EQ(codes.size(), 22u);
    EXPECT_EQ(table[0].code, "en");
    EXPECT_EQ(table[5].code, "ch");
    EXPECT_EQ(table[6].code, "ge");
    EXPECT_EQ(table[7].englishName, "Russian");
    EXPECT_EQ(table[7].nativeName, L"\u0420\u0443\u0441\u0441\u043a\u0438\u0439");
    EXPECT_EQ(table[12].nativeName, L"Dutch");
    EXPECT_EQ(table[16].code, "src");
    EXPECT_EQ(table[16].englishName, "Serbian (Cyrillic)");
    EXPECT_EQ(table[21].code, "th");

    // Decomposed: the letters followed by the combining diaeresis and cedilla, eight code points.
    const std::wstring turkish = table[20].nativeName;
    EXPECT_EQ(table[20].code, "tr");
    ASSERT_EQ(turkish.size(), 8u);
    // 2 + 1 + 3 + 1 + 1 = 8 units; precomposed letters would give 6 and fail.
    EXPECT_EQ(turkish, std::wstring(L"Tu") + wchar_t(0x0308) + L"rkc" + wchar_t(0x0327) + L"e");
}

}  // namespace
}  // namespace CorvaneDesktopTests
