// The definitions folders of the four components, the two location tables and the enumerations' texts.

#include "CorvaneCommon/DefinitionsLocationType.h"
#include "CorvaneDefinitionsUpdater/ComponentType.h"
#include "CorvaneDefinitionsUpdater/DefinitionsLocations.h"
#include "CorvaneDefinitionsUpdater/Mode.h"
#include "Logger/LoggerHolder.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "RecordingLogger.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace {

namespace Locations = CorvaneDefinitionsUpdater::DefinitionsLocations;
using CorvaneCommon::DefinitionsLocationType;
using CorvaneDefinitionsUpdater::ComponentType;
using LoggerTests::RecordingLogger;

template <class Enum>
Enum Number(std::int32_t value) {
    return static_cast<Enum>(value);
}

class DefinitionsLocationsTest : public ::testing::Test {
  protected:
    void SetUp() override { Logger::LoggerHolder::Instance().Set(logger_); }
    void TearDown() override { Logger::LoggerHolder::Instance().Set(nullptr); }

    static std::vector<std::pair<std::int64_t, std::int64_t>> Rows(const std::string& table) {
        sqlitepp::session session(Locations::DatabasePath().string());
        sqlitepp::statement select(session);
        std::int64_t id = 0;
        std::int64_t index = 0;
        select << "select id, idx from " + table + " order by id", sqlitepp::into(id), sqlitepp::into(index);
        std::vector<std::pair<std::int64_t, std::int64_t>> rows;
        while (select.exec()) rows.emplace_back(id, index);
        return rows;
    }

    static void Write(const std::string& statements) {
        boost::filesystem::create_directories(Locations::DatabasePath().parent_path());
        sqlitepp::session session(Locations::DatabasePath().string());
        session.exec(statements);
    }

    boost::shared_ptr<RecordingLogger> logger_ = boost::make_shared<RecordingLogger>();
};

TEST_F(DefinitionsLocationsTest, EachComponentHasThreeFoldersBelowItsEngineFolder) {
    const boost::filesystem::path root =
        boost::filesystem::system_complete(ProcessHelper::Process::ExecutablePath().parent_path() / ".." / "..");
    const std::pair<ComponentType::Enum, const char*> engines[] = {
        {ComponentType::AntiMalware, "Antimalware Engine/3.0.129.0"},
        {ComponentType::AntiSpam, "Antispam Engine/2.4.4263.0"},
        {ComponentType::AntiPhishing, "Online Threats Engine/3.0.1.23"},
        {ComponentType::Avc, "AVC Engine/3.11.12293.0"},
    };
    for (const auto& engine : engines) {
        SCOPED_TRACE(engine.second);
        const auto locations = Locations::Get(engine.first);
        ASSERT_EQ(locations.size(), 3u);
        const boost::filesystem::path definitions = root / engine.second / "definitions";
        EXPECT_EQ(locations.at(DefinitionsLocationType::loc1), definitions / "loc1");
        EXPECT_EQ(locations.at(DefinitionsLocationType::loc2), definitions / "loc2");
        EXPECT_EQ(locations.at(DefinitionsLocationType::loc3), definitions / "loc3");
        EXPECT_TRUE(locations.at(DefinitionsLocationType::loc1).is_absolute());
    }
    EXPECT_TRUE(logger_->Lines().empty());
}

TEST_F(DefinitionsLocationsTest, AnUnknownComponentGetsNoFolderAtAll) {
    for (const std::int32_t value : {4, -1}) {
        logger_->Clear();
        EXPECT_TRUE(Locations::Get(Number<ComponentType::Enum>(value)).empty());
        EXPECT_EQ(logger_->Count(Logger::LevelError, L"unknown component. component=" + std::to_wstring(value)), 1u);
        EXPECT_TRUE(Locations::EngineFolder(Number<ComponentType::Enum>(value)).empty());
    }
}

TEST_F(DefinitionsLocationsTest, SavesCreateTheOptionsFolderAndKeepOneRowPerComponentInEachTable) {
    boost::filesystem::remove_all(CorvaneCommon::DataFolder());

    Locations::SaveDefsUpdaterDefsLocation(ComponentType::AntiMalware, DefinitionsLocationType::loc2);
    Locations::SaveDefsUpdaterDefsLocation(ComponentType::Avc, DefinitionsLocationType::loc3);
    Locations::SaveDefsUpdaterDefsLocation(ComponentType::AntiMalware, DefinitionsLocationType::loc3);
    Locations::SaveBdEngineDefsLocation(ComponentType::AntiSpam, DefinitionsLocationType::loc1);

    typedef std::vector<std::pair<std::int64_t, std::int64_t>> RowList;
    EXPECT_EQ(Rows("location"), (RowList{{0, 2}, {3, 2}}));
    EXPECT_EQ(Rows("am_location"), (RowList{{1, 0}}));
    EXPECT_EQ(boost::filesystem::status(Locations::DatabasePath().parent_path()).permissions(), 0755);

    auto location = DefinitionsLocationType::loc1;
    EXPECT_TRUE(Locations::LoadDefsUpdaterDefsLocation(ComponentType::Avc, location));
    EXPECT_EQ(location, DefinitionsLocationType::loc3);
    EXPECT_TRUE(Locations::LoadBdEngineDefsLocation(ComponentType::AntiSpam, location));
    EXPECT_EQ(location, DefinitionsLocationType::loc1);
    EXPECT_EQ(logger_->Lines().size(), 0u);
}

TEST_F(DefinitionsLocationsTest, OnlyARowThatNamesAFolderIsRead) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        bool found;
    };
    const Case cases[] = {
        {"no database", [] {}, false},
        {"no table", [] { Write("create table other(id integer)"); }, false},
        {"another component only",
         [] {
             Write(
                 "create table location(id integer primary key, idx integer not null);"
                 "insert into location values(1, 1)");
         },
         false},
        {"loc2",
         [] {
             Write(
                 "create table location(id integer primary key, idx integer not null);"
                 "insert into location values(0, 1)");
         },
         true},
        {"index 7",
         [] {
             Write(
                 "create table location(id integer primary key, idx integer not null);"
                 "insert into location values(0, 7)");
         },
         false},
        {"index -1",
         [] {
             Write(
                 "create table location(id integer primary key, idx integer not null);"
                 "insert into location values(0, -1)");
         },
         false},
    };
    for (const Case& sample : cases) {
        SCOPED_TRACE(sample.name);
        boost::filesystem::remove_all(CorvaneCommon::DataFolder());
        sample.prepare();
        auto location = Number<DefinitionsLocationType::Enum>(77);
        EXPECT_EQ(Locations::LoadDefsUpdaterDefsLocation(ComponentType::AntiMalware, location), sample.found);
        EXPECT_EQ(location, sample.found ? DefinitionsLocationType::loc2 : Number<DefinitionsLocationType::Enum>(77));
    }
    // Asking leaves no database behind where none was.
    boost::filesystem::remove_all(CorvaneCommon::DataFolder());
    auto location = DefinitionsLocationType::loc1;
    EXPECT_FALSE(Locations::LoadBdEngineDefsLocation(ComponentType::AntiMalware, location));
    EXPECT_FALSE(boost::filesystem::exists(Locations::DatabasePath()));
}

TEST_F(DefinitionsLocationsTest, AFailedSaveIsLoggedUnderTheLibrarysNameAndStoresNothing) {
    boost::filesystem::remove_all(CorvaneCommon::DataFolder());
    boost::filesystem::create_directories(Locations::DatabasePath());

    Locations::SaveDefsUpdaterDefsLocation(ComponentType::AntiMalware, DefinitionsLocationType::loc2);

    const auto lines = logger_->Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, Logger::LevelError);
    EXPECT_EQ(lines[0].component, L"CorvaneDefinitionsUpdater");
    EXPECT_EQ(lines[0].function, "CorvaneDefinitionsUpdater::DefinitionsLocations::SaveDefsUpdaterDefsLocation");
}

TEST_F(DefinitionsLocationsTest, EnumerationTextsAndTheLinesForUnknownNumbers) {
    EXPECT_EQ(ComponentType::ToString(ComponentType::AntiMalware), L"AntiMalware");
    EXPECT_EQ(ComponentType::ToString(ComponentType::AntiSpam), L"AntiSpam");
    EXPECT_EQ(ComponentType::ToString(ComponentType::AntiPhishing), L"AntiPhishing");
    EXPECT_EQ(ComponentType::ToString(ComponentType::Avc), L"Avc");
    EXPECT_EQ(DefinitionsLocationType::ToString(DefinitionsLocationType::loc1), L"loc1");
    EXPECT_EQ(DefinitionsLocationType::ToString(DefinitionsLocationType::loc2), L"loc2");
    EXPECT_EQ(DefinitionsLocationType::ToString(DefinitionsLocationType::loc3), L"loc3");
    EXPECT_EQ(CorvaneDefinitionsUpdater::Mode::ToString(CorvaneDefinitionsUpdater::Mode::Manual), L"Manual");
    EXPECT_EQ(CorvaneDefinitionsUpdater::Mode::ToString(CorvaneDefinitionsUpdater::Mode::Automatic), L"Automatic");
    EXPECT_TRUE(logger_->Lines().empty());

    struct Case {
        std::function<std::wstring()> call;
        const char* function;
        std::wstring message;
    };
    const Case cases[] = {
        {[] { return ComponentType::ToString(Number<ComponentType::Enum>(4)); },
         "CorvaneDefinitionsUpdater::ComponentType::ToString", L"unknown defs updater component. comnponent=4"},
        {[] { return ComponentType::ToString(Number<ComponentType::Enum>(-1)); },
         "CorvaneDefinitionsUpdater::ComponentType::ToString", L"unknown defs updater component. comnponent=-1"},
        {[] { return DefinitionsLocationType::ToString(Number<DefinitionsLocationType::Enum>(3)); },
         "CorvaneCommon::DefinitionsLocationType::ToString", L"unknown defs location type. type=3"},
        {[] { return CorvaneDefinitionsUpdater::Mode::ToString(Number<CorvaneDefinitionsUpdater::Mode::Enum>(2)); },
         "CorvaneDefinitionsUpdater::Mode::ToString", L"unknown mode"},
    };
    for (const Case& sample : cases) {
        SCOPED_TRACE(sample.function);
        logger_->Clear();
        EXPECT_EQ(sample.call(), L"");
        const auto lines = logger_->Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].component, L"CorvaneDefinitionsUpdater");
        EXPECT_EQ(lines[0].function, sample.function);
        EXPECT_EQ(lines[0].level, Logger::LevelError);
        EXPECT_EQ(lines[0].message, sample.message);
    }

    // Above the threshold nothing is written, and the text is still empty.
    const auto quiet = boost::make_shared<RecordingLogger>(5000);
    Logger::LoggerHolder::Instance().Set(quiet);
    EXPECT_EQ(ComponentType::ToString(Number<ComponentType::Enum>(9)), L"");
    EXPECT_TRUE(quiet->Lines().empty());
}

}  // namespace
