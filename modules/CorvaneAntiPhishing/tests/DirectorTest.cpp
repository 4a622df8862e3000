// The module over the real online-threats engine and the test's lists.

#include "AntiPhishingTestSupport.h"

#include "DirectorImpl.h"
#include "ExceptionHelper/Exception.h"
#include "StringHelper/StringHelper.h"

#include <boost/filesystem/operations.hpp>

#include <sys/stat.h>

namespace AntiPhishingTests {
namespace {

using CorvaneCommon::DefinitionsLocationType;

class AntiPhishingDirectorTest : public AntiPhishingTest {
  protected:
    void SetUp() override {
        AntiPhishingTest::SetUp();
        WriteList(DefinitionsLocationType::loc1, FixtureList);
    }
};

TEST_F(AntiPhishingDirectorTest, JudgesPagesByTheList) {
    const auto director = NewDirector();
    const struct {
        const char* name;
        std::string page;
        std::wstring url;
        std::uint32_t verdict;
    } cases[] = {
        {"listed host", "<p>hello</p>", L"https://www.phish.example/", 1},
        {"look-alike host", "<p>hello</p>", L"https://notphish.example/", 0},
        {"listed URL prefix", "<p>hello</p>", L"http://pages.example/login/form", 1},
        {"listed page text", "<p>Enter your CARD number</p>", L"http://shop.example/", 1},
        {"clean page", "<p>hello</p>", L"http://shop.example/", 0},
        {"empty URL", "<p>hello</p>", L"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(director->Scan(c.page, c.url), c.verdict) << c.name;

    const boost::filesystem::path page = folder_.Path() / "page.html";
    CorvaneTestSupport::WriteFile(page, "please enter your card number");
    EXPECT_EQ(director->Scan(page, L"http://shop.example/"), 1u);
    EXPECT_EQ(director->Scan(folder_.Path() / "missing.html", L"http://shop.example/"), 0u);
    EXPECT_EQ(LinesWith(*logger_, L"couldn't scan file. Error = -1073741816 Path=").size(), 1u);
}

TEST_F(AntiPhishingDirectorTest, StartsOnTheKernelsLocationElseTheRecord) {
    WriteList(DefinitionsLocationType::loc2, "host second.example\n");
    WriteList(DefinitionsLocationType::loc3, "host third.example\n");
    WriteLocationRow(2);
    {
        const auto director = NewDirector(DefinitionsLocationType::loc2);
        EXPECT_EQ(director->Scan(std::string(), L"http://second.example/"), 1u);
        EXPECT_EQ(EngineLocationRow(), 1);
        EXPECT_FALSE(
            LinesWith(*logger_,
                      L"data path=" +
                          StringHelper::ToWide((Definitions(DefinitionsLocationType::loc2) / "phishing_sig").string()))
                .empty());
    }
    {
        const auto director = NewDirector(boost::none);
        EXPECT_EQ(director->Scan(std::string(), L"http://third.example/"), 1u);
        EXPECT_EQ(EngineLocationRow(), 2);
    }
    WriteLocationRow(3);
    EXPECT_THROW(NewDirector(boost::none), ExceptionHelper::Exception);
}

TEST_F(AntiPhishingDirectorTest, ReloadsOnANewFolderAndKeepsTheListWhenOneIsBroken) {
    WriteList(DefinitionsLocationType::loc2, "host second.example\n");
    WriteList(DefinitionsLocationType::loc3, "host third.example\nnonsense here\n");
    const auto director = NewDirector();
    EXPECT_EQ(director->Scan(std::string(), L"http://second.example/"), 0u);

    director->ReloadEngine(DefinitionsLocationType::loc2);
    EXPECT_EQ(director->Scan(std::string(), L"http://second.example/"), 1u);
    EXPECT_EQ(EngineLocationRow(), 1);

    director->ReloadEngine(DefinitionsLocationType::loc3);
    EXPECT_EQ(LinesWith(*logger_, L"error=BDONLINETHREATS_ERROR_INVALIDSIGPATH").size(), 1u);
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"Couldn't initialize anti phishing").size(), 1u);
    EXPECT_EQ(director->Scan(std::string(), L"http://second.example/"), 1u);
    EXPECT_EQ(director->Scan(std::string(), L"http://third.example/"), 0u);
    EXPECT_EQ(EngineLocationRow(), 1);

    director->ReloadEngine(static_cast<DefinitionsLocationType::Enum>(7));
    EXPECT_EQ(logger_->Find(Logger::LevelInfo, L"init antiphishing engine. location type=7").size(), 1u);
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"couldn't find definitions location").size(), 1u);
    EXPECT_EQ(director->Scan(std::string(), L"http://second.example/"), 1u);
}

TEST_F(AntiPhishingDirectorTest, TheTemporaryFolderIsPrivateAndGoesWithTheDirector) {
    {
        const auto director = NewDirector();
        const auto folders = TemporaryFolders();
        ASSERT_EQ(folders.size(), 1u);
        EXPECT_EQ(folders[0].filename().string().size(), 36u);
        struct stat status {};
        ASSERT_EQ(::lstat(folders[0].c_str(), &status), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        EXPECT_EQ(status.st_mode & 0777, 0700u);
        CorvaneTestSupport::WriteFile(folders[0] / "page.tmp", "left by the engine");
    }
    EXPECT_TRUE(TemporaryFolders().empty());

    // A construction that fails after the folder was made leaves none behind.
    WriteList(DefinitionsLocationType::loc2, "broken line\n");
    EXPECT_THROW(NewDirector(DefinitionsLocationType::loc2), ExceptionHelper::Exception);
    EXPECT_TRUE(TemporaryFolders().empty());
    EXPECT_TRUE(boost::filesystem::exists(DataFolder() / CorvaneAntiPhishing::Detail::DirectorImpl::TemporaryRoot));
}

}  // namespace
}  // namespace AntiPhishingTests
