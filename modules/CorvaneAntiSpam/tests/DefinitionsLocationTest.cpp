// Where the module starts its engine: the kernel's location, else the definitions updater's record.

#include "AntiSpamTestSupport.h"

#include "ExceptionHelper/Exception.h"

#include <boost/filesystem/operations.hpp>

namespace AntiSpamTests {
namespace {

using CorvaneAntiSpam::ScanResult;
using CorvaneCommon::DefinitionsLocationType;

// Each folder's list makes its own word spam, so a verdict tells which folder the engine runs on.
class AntiSpamLocationTest : public AntiSpamTest {
  protected:
    void SetUp() override {
        AntiSpamTest::SetUp();
        WriteRules(DefinitionsLocationType::loc1, "body 9 first-folder\n");
        WriteRules(DefinitionsLocationType::loc2, "body 9 second-folder\n");
        WriteRules(DefinitionsLocationType::loc3, "body 9 third-folder\n");
    }

    std::string Folder(CorvaneAntiSpam::IDirector& director) {
        for (const char* word : {"first-folder", "second-folder", "third-folder"})
            if (Scan(director, std::string("Subject: x\r\n\r\n") + word + "\r\n") == ScanResult::Spam) return word;
        return "none";
    }
};

TEST_F(AntiSpamLocationTest, TheKernelsLocationWinsOverTheRecord) {
    WriteLocationRow(2);
    const auto director = NewDirector(DefinitionsLocationType::loc2);
    EXPECT_EQ(Folder(*director), "second-folder");
    EXPECT_EQ(EngineLocationRow(), 1);
    EXPECT_EQ(logger_->Find(Logger::LevelInfo, L"init antispam engine. location type=1").size(), 1u);
}

TEST_F(AntiSpamLocationTest, WithoutTheKernelsLocationTheRecordDecides) {
    WriteLocationRow(2);
    const auto director = NewDirector(boost::none);
    EXPECT_EQ(Folder(*director), "third-folder");
    EXPECT_EQ(EngineLocationRow(), 2);
}

TEST_F(AntiSpamLocationTest, WithoutAUsableRecordThereIsNoDirector) {
    for (const bool withRow : {false, true}) {
        if (withRow) WriteLocationRow(3);
        try {
            NewDirector(boost::none);
            ADD_FAILURE() << "a director without a location";
        } catch (const ExceptionHelper::Exception& error) {
            EXPECT_NE(std::string(error.what()).find("couldn't load definitions location"), std::string::npos);
        }
    }
    EXPECT_EQ(EngineLocationRow(), std::nullopt);
}

TEST_F(AntiSpamLocationTest, TheFirstStartMakesTheOptionsFolderAndBothDatabases) {
    ASSERT_FALSE(boost::filesystem::exists(DataFolder()));
    const auto director = NewDirector(DefinitionsLocationType::loc1);
    EXPECT_EQ(EngineLocationRow(), 0);
    EXPECT_EQ(StoredLevel(), 4);
    EXPECT_EQ(director->Options()->AggresivityLevel(), CorvaneAntiSpam::ProtectionLevel::Medium);
}

}  // namespace
}  // namespace AntiSpamTests
