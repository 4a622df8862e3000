// The aggressiveness level: AntiSpam.db, the engine setting and the signal, over a fake engine.

#include "AntiSpamTestSupport.h"

#include "CorvaneTestSupport/SmallFileSystem.h"
#include "CorvaneTestSupport/Thrown.h"

#include "VendorSdk/Antispam.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/filesystem/operations.hpp>

#include <random>
#include <thread>

namespace AntiSpamTests {
namespace {

using CorvaneAntiSpam::ProtectionLevel;

// The start of each recorded setting; the tests append the engine's number for the level, as in
// Setting + "4".
const std::string Setting = "/eml/global/AggressivityLevel=";

class AntiSpamOptionsTest : public AntiSpamTest {
  protected:
    void SetUp() override {
        AntiSpamTest::SetUp();
        // The fake has to be in place before a test creates a director, because the start itself
        // already sends a setting to the engine.
        engine_ = &UseFakeAntispam();
    }

    // Hands out a copy made under the lock, so the caller can compare it while other threads still
    // add settings.
    std::vector<std::string> Settings() {
        std::lock_guard<std::mutex> lock(engine_->mutex);
        return engine_->settings;
    }

    // A database as an older or foreign version left it.
    void PrepareDatabase(const std::vector<std::string>& statements) {
        // The database may be prepared before any director has run, so its folder may not exist
        // yet.
        boost::filesystem::create_directories(OptionsDatabase().parent_path());
        sqlitepp::session session(OptionsDatabase().string());
        for (const std::string& statement : statements) session.exec(statement);
    }

    // Connects a recorder of the signal.
    std::shared_ptr<std::vector<int>> Record(CorvaneAntiSpam::IDirector& director) {
        // The slot holds its own share of the list, so a signal fired after the test has let go of
        // its pointer still writes to live memory. Levels set before the connection are not in the
        // list.
        auto fired = std::make_shared<std::vector<int>>();
        director.Signals()->AggresivityLevelChanged([fired](ProtectionLevel::Enum level) { fired->push_back(level); });
        return fired;
    }

    // Points into the loaded fake library, which owns the block; the fixture does not delete it.
    FakeAntispamControl* engine_ = nullptr;
};

TEST_F(AntiSpamOptionsTest, TheFirstStartAppliesAndStoresTheDefault) {
    const auto director = NewDirector();
    EXPECT_EQ(director->Options()->AggresivityLevel(), ProtectionLevel::Medium);
    // Comparing the whole list also shows that the start sends the level once. Medium is 4 for the
    // engine and in the database.
    EXPECT_EQ(Settings(), std::vector<std::string>{Setting + "4"});
    EXPECT_EQ(StoredLevel(), 4);
}

// The stored number is mapped to a level and the level back to a number. A stored 5 becomes Medium
// and reaches the engine as "4", while 0, 4 and 9 come through unchanged.
TEST_F(AntiSpamOptionsTest, TheStoredValueIsAppliedAtStart) {
    const struct {
        int stored;
        ProtectionLevel::Enum level;
        const char* applied;
    } cases[] = {{5, ProtectionLevel::Medium, "4"},
                 {4, ProtectionLevel::Medium, "4"},
                 {0, ProtectionLevel::Low, "0"},
                 {9, ProtectionLevel::High, "9"}};
    for (const auto& c : cases) {
        // All passes share one database. The table is created once, and the row with id 1 is
        // overwritten with the next value.
        PrepareDatabase(
            {"CREATE TABLE IF NOT EXISTS anti_spam(id INTEGER PRIMARY KEY, aggresivity_level INTEGER NOT "
             "NULL)",
             "insert or replace into anti_spam values(1, " + std::to_string(c.stored) + ")"});
        {
            // The fake keeps its record across directors, so without clearing it the second pass
            // would find two settings where one is expected.
            std::lock_guard<std::mutex> lock(engine_->mutex);
            engine_->settings.clear();
        }
        const auto director = NewDirector();
        EXPECT_EQ(director->Options()->AggresivityLevel(), c.level) << c.stored;
        EXPECT_EQ(Settings(), std::vector<std::string>{Setting + c.applied}) << c.stored;
    }
}

TEST_F(AntiSpamOptionsTest, ATableOfAnotherShapeIsReplacedOrWorkedAround) {
    // Three columns: dropped and made anew; the default is stored during the same start.
    PrepareDatabase({"CREATE TABLE anti_spam(id INTEGER PRIMARY KEY, aggresivity_level INTEGER, extra INTEGER)",
                     "insert into anti_spam values(1, 9, 0)"});
    // The director is a temporary and is gone at the end of this statement; starting it is all
    // that is needed to rebuild the table and store the default.
    NewDirector();
    EXPECT_EQ(StoredLevel(), 4);
    EXPECT_EQ(Settings(), std::vector<std::string>{Setting + "4"});

    // Two columns of other names stay: every read and write fails with a log line, the engine still gets "4".
    PrepareDatabase({"DROP TABLE anti_spam", "CREATE TABLE anti_spam(id INTEGER PRIMARY KEY, other INTEGER)",
                     "insert into anti_spam values(1, 9)"});
    logger_->Clear();
    const auto director = NewDirector();
    EXPECT_EQ(director->Options()->AggresivityLevel(), ProtectionLevel::Medium);
    // The record still holds the "4" of the first start, so the last entry is compared instead of
    // the whole list.
    EXPECT_EQ(Settings().back(), Setting + "4");
    EXPECT_FALSE(logger_->Find(Logger::LevelInfo, L"aggresivity_level").empty());
    EXPECT_FALSE(logger_->Find(Logger::LevelError, L"aggresivity_level").empty());
}

// High is 2 in the enum and 9 for the engine. The value 7 is no known level: it is applied and
// stored as 0 and read back as Low, yet the signal carries the 7 that was passed in.
TEST_F(AntiSpamOptionsTest, TheSetterAppliesStoresAndAnnounces) {
    const auto director = NewDirector();
    const auto fired = Record(*director);
    const auto options = director->Options();
    options->AggresivityLevel(ProtectionLevel::High);
    // Setting the same level again is not skipped: the engine gets a second "9" and the signal
    // fires a second time.
    options->AggresivityLevel(ProtectionLevel::High);
    EXPECT_EQ(StoredLevel(), 9);
    options->AggresivityLevel(static_cast<ProtectionLevel::Enum>(7));
    EXPECT_EQ(StoredLevel(), 0);
    EXPECT_EQ(options->AggresivityLevel(), ProtectionLevel::Low);
    EXPECT_EQ(Settings(), (std::vector<std::string>{Setting + "4", Setting + "9", Setting + "9", Setting + "0"}));
    EXPECT_EQ(*fired, (std::vector<int>{2, 2, 7}));

    logger_->Clear();
    options->Reset();
    EXPECT_EQ(logger_->Find(Logger::LevelInfo, L"Resetting antispam options").size(), 1u);
    EXPECT_EQ(StoredLevel(), 4);
    EXPECT_EQ(Settings().back(), Setting + "4");
    // The 1 is Medium, so a reset is announced to listeners just as a call of the setter is.
    EXPECT_EQ(fired->back(), 1);
}

TEST_F(AntiSpamOptionsTest, ARefusedLevelChangesNothing) {
    const auto director = NewDirector();
    const auto fired = Record(*director);
    // Set after the director has started, so the start could still apply and store the 4 that the
    // checks below expect to find unchanged.
    engine_->setSettingsResult = BDANTISPAM_ERROR_FILE_ACCESS;
    logger_->Clear();
    EXPECT_EQ(CorvaneTestSupport::Thrown([&] { director->Options()->AggresivityLevel(ProtectionLevel::High); }),
              "the anti-spam engine did not take the level");
    EXPECT_EQ(StoredLevel(), 4);
    EXPECT_TRUE(fired->empty());
    EXPECT_EQ(logger_
                  ->Find(Logger::LevelError,
                         L"Couldn't set session setting /eml/global/AggressivityLevel to value 9. "
                         L"BDANTISPAM_ERROR_FILE_ACCESS")
                  .size(),
              1u);
}

// With the disk of the settings full, a new level is thrown with what happened: the engine goes back to the stored
// level, which stays, and nothing is announced. A start on the full disk still starts, with the stored level.
// Root-only: the settings' folder is a small file system of the test's own.
TEST_F(AntiSpamOptionsTest, ALevelThatCannotBeStoredIsThrownAndTheEngineKeepsTheStoredOne) {
    // The folder has to exist before the small file system can be mounted on it.
    boost::filesystem::create_directories(OptionsDatabase().parent_path());
    const CorvaneTestSupport::SmallFileSystem small(OptionsDatabase().parent_path(), 256 * 1024);
    if (!small.Mounted()) GTEST_SKIP() << small.Why();
    small.Run([&](const boost::filesystem::path& options) {
        {
            // The inner block destroys this director before the restart below, so the second one
            // has to read its level from the full disk.
            const auto director = NewDirector();
            // High is stored while there is still room, which makes the row differ from the
            // default of 4. The recorder is connected afterwards and so starts empty.
            director->Options()->AggresivityLevel(ProtectionLevel::High);
            const auto fired = Record(*director);
            CorvaneTestSupport::SmallFileSystem::Fill(options / "filler");
            EXPECT_EQ(CorvaneTestSupport::Thrown([&] { director->Options()->AggresivityLevel(ProtectionLevel::Low); }),
                      "the anti-spam level could not be stored: the service's data disk is full");
            EXPECT_EQ(director->Options()->AggresivityLevel(), ProtectionLevel::High);
            // Just the last setting is compared, since the engine may have been given the new
            // level before it was put back to 9.
            EXPECT_EQ(Settings().back(), Setting + "9") << "the engine filters as the stored level says";
            EXPECT_TRUE(fired->empty());
        }
        const auto restarted = NewDirector();
        EXPECT_EQ(restarted->Options()->AggresivityLevel(), ProtectionLevel::High);
        EXPECT_EQ(Settings().back(), Setting + "9");
    });
}

TEST_F(AntiSpamOptionsTest, OptionsThatOutliveTheDirectorNeverCallTheEngine) {
    // The director is a temporary that dies at the end of this line, while the options live on
    // through their own reference count. As the log text below shows, they reach the engine
    // library through a weak pointer, which can no longer be locked.
    boost::intrusive_ptr<CorvaneAntiSpam::IOptions> options = NewDirector()->Options();
    logger_->Clear();
    EXPECT_THROW(options->AggresivityLevel(ProtectionLevel::High), std::runtime_error);
    // The single entry comes from the director's start; the failed call added none.
    EXPECT_EQ(Settings(), std::vector<std::string>{Setting + "4"});
    EXPECT_EQ(StoredLevel(), 4);
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"Couldn't create dll shared ptr from weak ptr").size(), 1u);
}

// Eight threads make 40 calls each, 320 in all. Applying and storing a level must happen as one
// step: otherwise one thread could be last at the engine with 9 while another is last at the
// database with 0.
TEST_F(AntiSpamOptionsTest, OverlappingSettersLeaveTheEngineAndTheRowAgreeing) {
    const auto director = NewDirector();
    const auto options = director->Options();
    std::vector<std::thread> setters;
    for (int i = 0; i < 8; ++i)
        setters.emplace_back([&, i] {
            // A fixed seed per thread repeats the same levels in each run; how the threads
            // interleave still varies.
            std::mt19937 random(i);
            for (int n = 0; n < 40; ++n) options->AggresivityLevel(static_cast<ProtectionLevel::Enum>(random() % 3));
        });
    for (std::thread& setter : setters) setter.join();
    // Read after all threads are joined, so both the last setting and the row are final.
    const std::string last = Settings().back();
    EXPECT_EQ(last, Setting + std::to_string(*StoredLevel()));
}

}  // namespace
}  // namespace AntiSpamTests
