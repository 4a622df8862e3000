// IRpcScanner's DefinitionsVersion: the version line of "update.txt" in the "Plugins" folder of the definitions
// folder that the definitions updater recorded as current, read whether or not the scanner module exists. The
// engine folder this program's folder leads to is a link to "engine" in the working folder, which each test builds
// in a private folder of its own.

#include "ScannerRpcTestSupport.h"

#include "PlatformHelpers/ProcessHelper/Process.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/filesystem/operations.hpp>

#include <map>
#include <optional>

#include <unistd.h>

namespace ScannerRpcTests {
namespace {

using ::testing::ElementsAre;

class DefinitionsVersionTest : public ScannerRpcFixture {
  protected:
    void SetUp() override { ASSERT_EQ(::chdir(home_.Path().c_str()), 0); }
    void TearDown() override { EXPECT_EQ(::chdir(CorvaneTestSupport::TestRunRoot().c_str()), 0); }

    static boost::filesystem::path Database() {
        return CorvaneCommon::DataFolder() / "Options" / "DefinitionsUpdater.db";
    }
    boost::filesystem::path UpdateFile(const std::string& folder) const {
        return home_.Path() / "engine" / "definitions" / folder / "Plugins" / "update.txt";
    }

    // The updater's record of the current folder of each component: the anti-malware engine's (component 0) and,
    // to show that only that one counts, another component's.
    void RecordLocation(std::optional<std::int64_t> antiMalware) {
        sqlitepp::session session(Database().string());
        session.exec("create table if not exists location(id integer primary key, idx integer not null)");
        sqlitepp::statement insert(session);
        insert << "insert or replace into location(id, idx) values(:type, :index)", sqlitepp::use(std::int64_t(1)),
            sqlitepp::use(std::int64_t(2));
        insert.exec();
        if (!antiMalware) return;
        sqlitepp::statement own(session);
        own << "insert or replace into location(id, idx) values(:type, :index)", sqlitepp::use(std::int64_t(0)),
            sqlitepp::use(*antiMalware);
        own.exec();
    }

    std::size_t CountFrom(const std::string& function, std::uint32_t level) const {
        std::size_t count = 0;
        for (const LoggerTests::RecordedLine& line : Lines()) count += line.function == function && line.level == level;
        return count;
    }

    // The "update file path=" lines that name the file of that folder, below the engine folder as this program
    // finds it: its own folder, "..", "..", the engine's folder.
    std::size_t CountUpdateFilePaths(const std::string& folder) const {
        const std::wstring path = StringHelper::ToWide((ProcessHelper::Process::ExecutablePath().parent_path() / ".." /
                                                        ".." / "Antimalware Engine" / "3.0.129.0" / "definitions" /
                                                        folder / "Plugins" / "update.txt")
                                                           .string());
        return CountLines(L"update file path=" + path, Logger::LevelInfo);
    }

    CorvaneTestSupport::TemporaryFolder home_;
};

TEST_F(DefinitionsVersionTest, TheVersionIsTheRestOfTheFirstVersionLineOfTheCurrentFolder) {
    const struct {
        const char* name;
        std::int64_t location;
        std::string content;  // of the current folder's file; the other two folders hold a decoy
        std::wstring version;
    } cases[] = {
        {"a line of its own", 1, "Product: anti-malware\nVersion: 7.91234 (2024-05-05)\nCount: 12\n",
         L"7.91234 (2024-05-05)"},
        {"text before it", 0, "Engine Version: 12.0.1\n", L"12.0.1"},
        {"the first of two", 2, "Version: first\nVersion: second\n", L"first"},
        {"the last line, without a line end", 0, "Header\nVersion: 3.4", L"3.4"},
        {"a line end written on Windows", 1, "Header\r\nVersion: 5.6.7\r\nNext\r\n", L"5.6.7"},
        {"lower case does not count", 0, "version: 1.0\n", L""},
        {"nothing after the colon and blank", 0, "Version: \n", L""},
        {"no version line", 2, "Product: anti-malware\n", L""},
        {"an empty file", 1, "", L""},
    };
    const char* const folders[] = {"loc1", "loc2", "loc3"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::int64_t location = 0; location < 3; ++location)
            CorvaneTestSupport::WriteFile(UpdateFile(folders[location]),
                                          location == c.location ? c.content : "Version: decoy\n");
        RecordLocation(c.location);
        Serve();
        ScannerProgram program;
        EXPECT_EQ(program.client.DefinitionsVersion(), c.version);
        server_.reset();
    }
    EXPECT_EQ(CountLines(L"DefinitionsVersion", Logger::LevelInfo), sizeof(cases) / sizeof(cases[0]));
    EXPECT_EQ(CountLines(L"definitions location type=2", Logger::LevelInfo), 2u);
    EXPECT_EQ(CountUpdateFilePaths("loc3"), 2u);
}

TEST_F(DefinitionsVersionTest, WithoutAUsableRecordOrFileTheAnswerIsEmptyAndTheCauseLogged) {
    const std::string loader = "CorvaneDefinitionsUpdater::DefinitionsLocations::LoadDefsUpdaterDefsLocation";
    for (const char* folder : {"loc1", "loc2", "loc3"})
        CorvaneTestSupport::WriteFile(UpdateFile(folder), "Version: 1\n");
    Serve();
    ScannerProgram program;

    // Before the updater ever ran there is no database, and asking does not make one.
    EXPECT_EQ(program.client.DefinitionsVersion(), L"");
    EXPECT_FALSE(boost::filesystem::exists(Database()));
    EXPECT_EQ(CountFrom(loader, Logger::LevelInfo), 1u) << "the database layer's own text";
    EXPECT_EQ(CountLines(L"couldn't load definitions location", Logger::LevelError), 1u);

    // A table without the anti-malware engine's row, then a row that names no folder.
    RecordLocation(std::nullopt);
    EXPECT_EQ(program.client.DefinitionsVersion(), L"");
    RecordLocation(3);
    EXPECT_EQ(program.client.DefinitionsVersion(), L"");
    EXPECT_EQ(CountLines(L"couldn't load definitions location", Logger::LevelError), 3u);

    // The recorded folder holds no file.
    RecordLocation(1);
    boost::filesystem::remove(UpdateFile("loc2"));
    EXPECT_EQ(program.client.DefinitionsVersion(), L"");
    EXPECT_EQ(CountLines(L"definitions location type=1", Logger::LevelInfo), 1u);
    EXPECT_EQ(CountUpdateFilePaths("loc2"), 1u);
    EXPECT_EQ(CountFrom("CorvaneServiceKernel::RpcScanner::DefinitionsVersion", Logger::LevelError), 3u)
        << "a missing file is not logged as such";
}

TEST_F(DefinitionsVersionTest, TheVersionIsAnsweredWithTheScannerModuleToo) {
    UseFakeScanner();
    CorvaneTestSupport::WriteFile(UpdateFile("loc1"), "Version: 11.0.1\n");
    RecordLocation(0);
    Serve();
    ScannerProgram program;
    EXPECT_EQ(program.client.DefinitionsVersion(), L"11.0.1");
    EXPECT_THAT(fake_.Journal(), ElementsAre()) << "the module is not asked";
}

}  // namespace
}  // namespace ScannerRpcTests
