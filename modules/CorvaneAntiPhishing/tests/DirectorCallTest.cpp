// What the director hands the engine and does with its statuses, over a fake engine.

#include "AntiPhishingTestSupport.h"

#include "StringHelper/StringHelper.h"
#include "VendorSdk/OnlineThreats.h"

namespace AntiPhishingTests {
namespace {

using CorvaneCommon::DefinitionsLocationType;

TEST_F(AntiPhishingTest, HandsTheEngineItsFoldersAndTheCallersText) {
    FakeOnlineThreatsControl& engine = UseFakeOnlineThreats();
    const auto director = NewDirector(DefinitionsLocationType::loc2);
    {
        std::lock_guard<std::mutex> lock(engine.mutex);
        EXPECT_EQ(engine.definitionsPath, Definitions(DefinitionsLocationType::loc2).string());
        EXPECT_EQ(engine.signaturePath, (Definitions(DefinitionsLocationType::loc2) / "phishing_sig").string());
        ASSERT_EQ(TemporaryFolders().size(), 1u);
        EXPECT_EQ(engine.temporaryPath, TemporaryFolders()[0].string());
        EXPECT_TRUE(engine.reservedZero);
    }

    // An empty URL is an empty text, never a null pointer; an empty body has count 0.
    engine.verdict = 1;
    EXPECT_EQ(director->Scan(std::string(), std::wstring()), 1u);
    std::lock_guard<std::mutex> lock(engine.mutex);
    EXPECT_TRUE(engine.urlGiven);
    EXPECT_EQ(engine.url, "");
    EXPECT_EQ(engine.count, 0u);
}

TEST_F(AntiPhishingTest, AFailedScanIsLoggedWithoutTheAddressSecretsAndGivesZero) {
    FakeOnlineThreatsControl& engine = UseFakeOnlineThreats();
    const auto director = NewDirector();
    engine.verdict = 1;
    engine.scanResult = BDONLINETHREATS_ERROR_INIT_REQUIRED;
    EXPECT_EQ(director->Scan(std::string("body"), L"https://user:secret@bank.example/login?session=abc"), 0u);
    EXPECT_EQ(
        logger_->Find(Logger::LevelError, L"couldn't scan buffer. Error = -1073741817 Url=https://bank.example/login")
            .size(),
        1u);
    EXPECT_EQ(director->Scan(folder_.Path() / "page.html", L"http://a.example/?token=abc"), 0u);
    EXPECT_EQ(LinesWith(*logger_, L"couldn't scan file. Error = -1073741817 Path=").size(), 1u);
    EXPECT_TRUE(LinesWith(*logger_, L"secret").empty());
    EXPECT_TRUE(LinesWith(*logger_, L"session=").empty());
    EXPECT_TRUE(LinesWith(*logger_, L"token").empty());
}

TEST_F(AntiPhishingTest, AStatusWithoutANameIsLoggedAsANumber) {
    FakeOnlineThreatsControl& engine = UseFakeOnlineThreats();
    const auto director = NewDirector();
    engine.initializeResult = static_cast<std::int32_t>(0xC000000Du);
    director->ReloadEngine(DefinitionsLocationType::loc2);
    const auto refused = logger_->Find(Logger::LevelError, L"couldn't initialize anti phishing sdk. init path=");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].message.substr(refused[0].message.size() - 6), L"error=");
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"unknown error. error=-1073741811").size(), 1u);
    EXPECT_EQ(EngineLocationRow(), 0);
}

TEST_F(AntiPhishingTest, AnUninitializeErrorStillRemovesTheTemporaryFolder) {
    FakeOnlineThreatsControl& engine = UseFakeOnlineThreats();
    engine.uninitializeResult = BDONLINETHREATS_ERROR_BUSY;
    NewDirector();
    EXPECT_EQ(engine.uninitializeCalls, 1);
    EXPECT_EQ(
        logger_->Find(Logger::LevelError, L"couldn't uninitialize anti phishing. error=BDONLINETHREATS_ERROR_BUSY")
            .size(),
        1u);
    EXPECT_TRUE(TemporaryFolders().empty());
}

}  // namespace
}  // namespace AntiPhishingTests
