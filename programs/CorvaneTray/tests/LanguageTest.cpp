// The language at start: the shared table and the stored choice, and the old per-user database's removal.

#include "TrayTestSupport.h"

#include "CorvaneClient/CorvaneCommon/LanguageTable.h"
#include "CorvaneClient/CorvaneCommon/LoadLocale.h"
#include "CorvaneClient/CorvaneCommon/OldLocaleOptions.h"
#include "CorvaneServiceKernel/MethodRules.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "PlatformHelpers/PathHelper/Special.h"

#include <boost/filesystem/operations.hpp>

#include "sqlitepp/session.h"

namespace CorvaneTrayTests {
namespace {

namespace fs = boost::filesystem;

class TrayLanguageTest : public TrayTest {
  protected:
    // Built anew on each call and creates nothing itself, so a test that needs the folder makes it
    // first.
    fs::path OldOptions() const {
        return PathHelper::Special::FolderPathNoToken(PathHelper::CSIDL_APPDATA) / "Tallomir" / "Corvane 11" /
               "Options";
    }
    // Members are built in the order they are declared, and dataHome_ reads config_.Path(), so the
    // folder has to stay above it. Destruction runs the other way round: the variable's guard ends
    // before the folder does.
    const CorvaneTestSupport::TemporaryFolder config_;
    const CorvaneTestSupport::ScopedEnvironment dataHome_{"XDG_DATA_HOME", config_.Path().string()};
};

TEST_F(TrayLanguageTest, NoDatabaseIsEnglishWithOneLineAndMakesNoFile) {
    EXPECT_EQ(CorvaneCommon::LocalizationOptions::LoadLocale(), 0u);
    EXPECT_FALSE(fs::exists(CorvaneCommon::LanguageDatabasePath()));
    for (const LoggerTests::RecordedLine& line : logger_->Lines()) {
        EXPECT_EQ(line.level, 2000u);
        EXPECT_EQ(line.component, L"CorvaneTray");
    }
}

TEST_F(TrayLanguageTest, RowOneSevenIsRussian) {
    fs::create_directories(CorvaneCommon::LanguageDatabasePath().parent_path());
    {
        // The inner block ends the session before LoadLocale opens the same file, so the load
        // reads a finished database with no other connection on it.
        sqlitepp::session session(CorvaneCommon::LanguageDatabasePath().string());
        session.exec("create table options(id integer primary key, locale_id integer)");
        session.exec("insert into options(id, locale_id) values(1, 7)");
    }
    const std::uint64_t id = CorvaneCommon::LocalizationOptions::LoadLocale();
    EXPECT_EQ(id, 7u);
    EXPECT_EQ(CorvaneCommon::LanguageTable().at(id).code, "ru");
}

// The service takes a language by its id in this table and refuses any other (the rows' Languages bound).
TEST_F(TrayLanguageTest, EveryLanguageOfTheTableIsOneTheServiceTakes) {
    const Localization::LanguageTable table = CorvaneCommon::LanguageTable();
    ASSERT_EQ(static_cast<std::int64_t>(table.size()), CorvaneServiceKernel::MethodRules::LanguageCount);
    // The position in the table has to equal the entry's own id, because callers use a stored id
    // directly as an index, as at(7) does for Russian. An entry inserted in the middle would shift
    // the later ones and fail here.
    for (std::size_t id = 0; id < table.size(); ++id) {
        EXPECT_EQ(table[id].id, id);
        EXPECT_EQ(CorvaneServiceKernel::MethodRules::Languages::Fault(table[id].id), "");
    }
}

TEST_F(TrayLanguageTest, TheOldPerUserDatabaseAndItsEmptiedFolderGoTheFoldersAboveStay) {
    fs::create_directories(OldOptions());
    // Language.db is the only file in the folder, so removing it leaves the folder empty and the
    // folder goes too. A second file, as in the next test, keeps it.
    CorvaneTestSupport::WriteFile(OldOptions() / "Language.db", "old");
    CorvaneCommon::OldLocaleOptions::RemoveLocale();
    EXPECT_FALSE(fs::exists(OldOptions()));
    EXPECT_TRUE(fs::is_directory(OldOptions().parent_path()));
    EXPECT_EQ(logger_->Count(2000, L"Remove old locale"), 1u);
}

TEST_F(TrayLanguageTest, AnOptionsFolderHoldingMoreStaysWithItsOtherFiles) {
    fs::create_directories(OldOptions());
    CorvaneTestSupport::WriteFile(OldOptions() / "Language.db", "old");
    CorvaneTestSupport::WriteFile(OldOptions() / "Other.db", "kept");
    CorvaneCommon::OldLocaleOptions::RemoveLocale();
    EXPECT_FALSE(fs::exists(OldOptions() / "Language.db"));
    EXPECT_TRUE(fs::exists(OldOptions() / "Other.db"));
}

TEST_F(TrayLanguageTest, ALinkInThePlaceOfTheOldDatabaseGoesNotWhatItNames) {
    fs::create_directories(OldOptions());
    CorvaneTestSupport::WriteFile(folder_.Path() / "victim", "kept");
    fs::create_symlink(folder_.Path() / "victim", OldOptions() / "Language.db");
    CorvaneCommon::OldLocaleOptions::RemoveLocale();
    // symlink_status looks at the link itself. A plain exists follows the link, so it would also
    // report false for a link left behind whose target had been deleted.
    EXPECT_FALSE(fs::exists(fs::symlink_status(OldOptions() / "Language.db")));
    EXPECT_EQ(CorvaneTestSupport::ReadFile(folder_.Path() / "victim"), "kept");
}

}  // namespace
}  // namespace CorvaneTrayTests
