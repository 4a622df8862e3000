// Definitions reloads of the module over the real engine.

#include "AntiSpamTestSupport.h"

#include <atomic>
#include <thread>
#include <vector>

namespace AntiSpamTests {
namespace {

using CorvaneAntiSpam::ScanResult;
using CorvaneCommon::DefinitionsLocationType;

// No rule of the first list makes this message spam; the "gold coins" rule, worth 9 points, does.
const std::string OnlySecondListed = "Subject: hello\r\n\r\nbuy gold coins now\r\n";

// The two lists differ in that one rule, so the verdict on OnlySecondListed tells which of them is
// in force. The third folder stays empty until a test fills it.
class AntiSpamReloadTest : public AntiSpamTest {
  protected:
    void SetUp() override {
        AntiSpamTest::SetUp();
        WriteRules(DefinitionsLocationType::loc1, FixtureRules);
        WriteRules(DefinitionsLocationType::loc2, std::string(FixtureRules) + "body 9 gold coins\n");
    }
};

TEST_F(AntiSpamReloadTest, ANewFolderChangesTheVerdictsAndTheRecord) {
    const auto director = NewDirector(DefinitionsLocationType::loc1);
    // The row holds a zero-based index: 0 for loc1 and 1 for loc2.
    EXPECT_EQ(EngineLocationRow(), 0);
    EXPECT_EQ(Scan(*director, OnlySecondListed), ScanResult::Clean);

    director->ReloadDefinitions(DefinitionsLocationType::loc2);
    EXPECT_EQ(Scan(*director, OnlySecondListed), ScanResult::Spam);
    EXPECT_EQ(EngineLocationRow(), 1);
}

TEST_F(AntiSpamReloadTest, AFolderTheEngineRefusesLeavesTheLastListInForce) {
    const auto director = NewDirector(DefinitionsLocationType::loc2);
    // The first line is a valid rule and the second has a word where the points belong. One bad
    // line is enough for the engine to refuse the whole folder.
    WriteRules(DefinitionsLocationType::loc3, "body 9 gold coins\nbody nine points\n");
    logger_->Clear();

    director->ReloadDefinitions(DefinitionsLocationType::loc3);
    const auto refused = logger_->Find(Logger::LevelError, L"couldn't init antispam engine. definitions path=");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].message.find(L"loc3. result: BDANTISPAM_ERROR_INVALIDSIGPATH"), std::wstring::npos);
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"couldn't initialize antispam").size(), 1u);
    // An engine left without rules could not call this message spam, and the row still at 1 shows
    // that the refused folder was not recorded.
    EXPECT_EQ(Scan(*director, OnlySecondListed), ScanResult::Spam);
    EXPECT_EQ(EngineLocationRow(), 1);

    // A location without a folder never reaches the engine.
    director->ReloadDefinitions(static_cast<DefinitionsLocationType::Enum>(5));
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"couldn't find definitions location").size(), 1u);
    EXPECT_EQ(EngineLocationRow(), 1);
}

TEST_F(AntiSpamReloadTest, ScansDuringReloadsMatchOneOfTheLists) {
    const auto director = NewDirector(DefinitionsLocationType::loc1);
    std::atomic<bool> stop{false};
    // Shared by all scanner threads, hence atomic. Mismatches are counted and checked once after
    // the join.
    std::atomic<int> unexpected{0}, scans{0};
    std::vector<std::thread> scanners;
    for (int i = 0; i < 8; ++i)
        scanners.emplace_back([&] {
            while (!stop) {
                // Clean under the first list, spam under the second; an engine failure would also show as Clean,
                // so a message every list calls malware shows that no scan failed.
                const ScanResult::Enum verdict = Scan(*director, OnlySecondListed);
                if (verdict != ScanResult::Clean && verdict != ScanResult::Spam) ++unexpected;
                if (Scan(*director, "Subject: x\r\n\r\nCORVANE-MALWARE-MARKER\r\n") != ScanResult::Malware)
                    ++unexpected;
                ++scans;
            }
        });
    // Even passes load loc2 and odd ones loc1. The start was on loc1, so each of the 200 reloads
    // really switches lists.
    for (int reload = 0; reload < 200; ++reload)
        director->ReloadDefinitions(reload % 2 ? DefinitionsLocationType::loc1 : DefinitionsLocationType::loc2);
    stop = true;
    // The scanners use the director and the counters by reference, so they must end before these
    // go out of scope.
    for (std::thread& scanner : scanners) scanner.join();
    EXPECT_EQ(unexpected, 0);
    // Guards against a pass in which no scanner completed a round and nothing was compared.
    EXPECT_GT(scans, 0);
    // The empty text matches any message, so a single error line at all fails the test.
    EXPECT_TRUE(logger_->Find(Logger::LevelError, L"").empty());
}

}  // namespace
}  // namespace AntiSpamTests
