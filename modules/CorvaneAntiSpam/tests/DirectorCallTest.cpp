// What the director does with each answer of the engine, over a fake engine that answers what the test sets.

#include "AntiSpamTestSupport.h"

#include "DirectorImpl.h"
#include "ExceptionHelper/Exception.h"

namespace AntiSpamTests {
namespace {

using CorvaneAntiSpam::ScanResult;
using CorvaneCommon::DefinitionsLocationType;

TEST_F(AntiSpamTest, MapsTheResultFlagsToVerdicts) {
    FakeAntispamControl& engine = UseFakeAntispam();
    const auto director = NewDirector();
    const struct {
        std::int32_t flags;
        ScanResult::Enum verdict;
    } cases[] = {{7, ScanResult::Malware},  {6, ScanResult::Malware}, {3, ScanResult::Phishing},
                 {2, ScanResult::Phishing}, {1, ScanResult::Spam},    {8, ScanResult::Clean},
                 {0, ScanResult::Clean}};
    for (const auto& c : cases) {
        engine.flags = c.flags;
        EXPECT_EQ(Scan(*director, "message"), c.verdict) << c.flags;
        EXPECT_EQ(director->Scan(folder_.Path() / "message.eml"), c.verdict) << c.flags;
    }
    EXPECT_EQ(engine.blocksAllocated, 14);
    EXPECT_EQ(engine.blocksFreed, 14);
}

TEST_F(AntiSpamTest, AnEngineErrorGivesCleanAndOneErrorLine) {
    FakeAntispamControl& engine = UseFakeAntispam();
    const auto director = NewDirector();
    logger_->Clear();
    engine.flags = 7;
    engine.scanResult = BDANTISPAM_ERROR_FILE_ACCESS;
    EXPECT_EQ(director->Scan(folder_.Path() / "message.eml"), ScanResult::Clean);
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"BDANTISPAM_ERROR_FILE_ACCESS").size(), 1u);
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"").size(), 1u);
    EXPECT_TRUE(LinesWith(*logger_, L"ThreatLevel = ").empty());
    EXPECT_EQ(engine.blocksFreed, engine.blocksAllocated.load());
}

TEST_F(AntiSpamTest, WritesTheScanAtDebugWithoutSecretsOfTheLinks) {
    FakeAntispamControl& engine = UseFakeAntispam();
    const auto director = NewDirector();
    engine.threatLevel = 7;
    {
        std::lock_guard<std::mutex> lock(engine.mutex);
        engine.urls = {"https://user:secret@bank.example/login?token=abc#part", "http://plain.example/page"};
    }
    logger_->Clear();
    Scan(*director, "message");
    EXPECT_TRUE(LinesWith(*logger_, L"AddedHeader = ").empty());
    EXPECT_EQ(logger_->Find(Logger::LevelDebug, L"ThreatLevel = 7").size(), 1u);
    EXPECT_EQ(logger_->Find(Logger::LevelDebug, L"url[0] = https://bank.example/login").size(), 1u);
    EXPECT_EQ(logger_->Find(Logger::LevelDebug, L"url[1] = http://plain.example/page").size(), 1u);
    EXPECT_TRUE(LinesWith(*logger_, L"secret").empty());
    EXPECT_TRUE(LinesWith(*logger_, L"token").empty());

    {
        std::lock_guard<std::mutex> lock(engine.mutex);
        engine.urls.clear();
        engine.addedHeader = "X-Corvane-Spam-Score: 7";
    }
    logger_->Clear();
    Scan(*director, "message");
    EXPECT_EQ(logger_->Find(Logger::LevelDebug, L"AddedHeader = X-Corvane-Spam-Score: 7").size(), 1u);
    EXPECT_TRUE(LinesWith(*logger_, L"url[").empty());
}

TEST_F(AntiSpamTest, AnEngineWithoutLinkBlocksStillGivesVerdicts) {
    FakeAntispamControl& engine = UseFakeAntispam(FAKE_ANTISPAM_ENGINE_WITHOUT_ALLOC_LIBRARY);
    const auto director = NewDirector();
    engine.flags = 1;
    logger_->Clear();
    EXPECT_EQ(Scan(*director, "message"), ScanResult::Spam);
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"BDAntispamSDK_Alloc").size(), 1u);
    EXPECT_TRUE(LinesWith(*logger_, L"url[").empty());
}

TEST_F(AntiSpamTest, ARefusedReloadKeepsTheRecordAndTheEngine) {
    FakeAntispamControl& engine = UseFakeAntispam();
    const auto director = NewDirector(DefinitionsLocationType::loc2);
    engine.initializeResult = BDANTISPAM_ERROR_INVALIDSIGPATH;
    director->ReloadDefinitions(DefinitionsLocationType::loc3);
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"loc3. result: BDANTISPAM_ERROR_INVALIDSIGPATH").size(), 1u);
    EXPECT_EQ(EngineLocationRow(), 1);
    engine.flags = 4;
    EXPECT_EQ(Scan(*director, "message"), ScanResult::Malware);
    EXPECT_EQ(engine.initializeCalls, 2);
}

TEST_F(AntiSpamTest, AFailedConstructionStopsTheStartedEngine) {
    FakeAntispamControl& engine = UseFakeAntispam(FAKE_ANTISPAM_ENGINE_WITHOUT_SET_SETTINGS_LIBRARY);
    EXPECT_THROW(NewDirector(), ExceptionHelper::Exception);
    EXPECT_EQ(engine.initializeCalls, 1);
    EXPECT_EQ(engine.uninitializeCalls, 1);

    // An engine that never started is not stopped.
    engine.initializeResult = BDANTISPAM_ERROR_INVALIDSIGPATH;
    EXPECT_THROW(NewDirector(), ExceptionHelper::Exception);
    EXPECT_EQ(engine.uninitializeCalls, 1);
}

TEST_F(AntiSpamTest, AnUninitializeErrorAtDestructionIsLogged) {
    FakeAntispamControl& engine = UseFakeAntispam();
    NewDirector();
    EXPECT_EQ(engine.uninitializeCalls, 1);
    EXPECT_TRUE(logger_->Find(Logger::LevelError, L"").empty());

    engine.uninitializeResult = BDANTISPAM_ERROR_CORE_ENGINE;
    NewDirector();
    EXPECT_EQ(engine.uninitializeCalls, 2);
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"BDANTISPAM_ERROR_CORE_ENGINE").size(), 1u);
}

}  // namespace
}  // namespace AntiSpamTests
