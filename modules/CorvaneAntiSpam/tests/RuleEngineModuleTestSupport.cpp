/*
 * Gives each test an engine folder and a data folder of its own and reads or writes the records
 * the modules keep there. Setup redirects the data folder and the logger, enters the fresh folder,
 * and then builds the definitions folders and the library link in it. Swapping the engine means
 * replacing that link, so it has to happen before a module loads the library. Teardown unloads a
 * fake engine, leaves the folder and detaches the logger. The location helpers open the updater's
 * database for each call and keep no connection.
 */
#include "RuleEngineModuleTestSupport.h"

#include "CorvaneDefinitionsUpdater/DefinitionsLocations.h"
#include "Logger/LoggerHolder.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <dlfcn.h>
#include <unistd.h>

#include <stdexcept>

namespace RuleEngineModuleTests {

// The lines keep their logged order, and an empty text matches all of them.
std::vector<RecordingLogger::Line> LinesWith(const RecordingLogger& logger, const std::wstring& text) {
    std::vector<RecordingLogger::Line> found;
    for (const RecordingLogger::Line& line : logger.Lines())
        if (line.message.find(text) != std::wstring::npos) found.push_back(line);
    return found;
}

RuleEngineModuleTest::RuleEngineModuleTest(CorvaneDefinitionsUpdater::ComponentType::Enum component,
                                           std::string libraryFile, std::string realLibrary)
    : component_(component), libraryFile_(std::move(libraryFile)), realLibrary_(std::move(realLibrary)) {}

void RuleEngineModuleTest::SetUp() {
    // Set before any module code runs, so that the databases are created under this test's folder.
    dataFolder_.emplace("CORVANE_COMMON_APPDATA", (folder_.Path() / "appdata").string());
    // The fixture keeps its own share of the logger, so a test can read the lines that modules
    // write through the global holder.
    logger_ = boost::make_shared<RecordingLogger>();
    Logger::LoggerHolder::Instance().Set(logger_);
    // The install layout's engine folder leads to "engine" in the working folder.
    if (::chdir(folder_.Path().c_str()) != 0) FAIL() << "cannot enter " << folder_.Path();
    engineFolder_ = folder_.Path() / "engine";
    // The folders are created empty; rules are up to each test.
    for (const char* location : {"loc1", "loc2", "loc3"})
        boost::filesystem::create_directories(engineFolder_ / "definitions" / location);
    UseEngineLibrary(boost::filesystem::path(realLibrary_));
    // The two paths are spelled differently, so they are compared as files after links are
    // followed. A mismatch would mean that the modules load from some other engine folder than the
    // one built here.
    ASSERT_TRUE(boost::filesystem::equivalent(CorvaneDefinitionsUpdater::DefinitionsLocations::EngineFolder(component_),
                                              engineFolder_))
        << "the test program must run from its install layout";
}

void RuleEngineModuleTest::TearDown() {
    // By now the locals of the test body, such as directors, are gone. Pointers into the fake's
    // control block must not be used after this.
    if (fakeLibrary_) ::dlclose(fakeLibrary_);
    // The process steps out of the folder before folder_ is destroyed along with the fixture.
    if (::chdir(CorvaneTestSupport::TestRunRoot().c_str()) != 0) ADD_FAILURE() << "cannot leave the test folder";
    // Without this the global holder would go on sending later lines to the recorder of a finished
    // test.
    Logger::LoggerHolder::Instance().Set(boost::shared_ptr<Logger::ILogger>());
}

void RuleEngineModuleTest::UseEngineLibrary(const boost::optional<boost::filesystem::path>& library) {
    const boost::filesystem::path link = engineFolder_ / libraryFile_;
    // Creating a link fails if the name is taken, so the old one goes first. This removes the link
    // and not the library behind it, and a missing link is no error. With no library given, the
    // folder is left without an engine.
    boost::filesystem::remove(link);
    if (library) boost::filesystem::create_symlink(*library, link);
}

void* RuleEngineModuleTest::UseFakeEngine(const char* library) {
    UseEngineLibrary(boost::filesystem::path(library));
    // Loaded under the engine folder's name, so the module's own load finds this very library.
    fakeLibrary_ = ::dlopen((engineFolder_ / libraryFile_).c_str(), RTLD_NOW | RTLD_LOCAL);
    // Throwing here ends the test with the loader's own reason instead of handing a null handle to
    // the caller.
    if (!fakeLibrary_) throw std::runtime_error(std::string("cannot load the fake engine: ") + ::dlerror());
    return fakeLibrary_;
}

boost::filesystem::path RuleEngineModuleTest::Definitions(CorvaneCommon::DefinitionsLocationType::Enum location) const {
    // As the module names it: through the install layout's engine folder.
    return CorvaneDefinitionsUpdater::DefinitionsLocations::Get(component_).at(location);
}

void RuleEngineModuleTest::WriteLocationRow(std::int64_t index) const {
    const boost::filesystem::path database = CorvaneDefinitionsUpdater::DefinitionsLocations::DatabasePath();
    // A test may write the row before anything else has created the data folder.
    boost::filesystem::create_directories(database.parent_path());
    sqlitepp::session session(database.string());
    // The component's number is the primary key, so with "insert or replace" a second call for the
    // same component overwrites its row.
    session.exec("create table if not exists location(id integer primary key, idx integer not null)");
    sqlitepp::statement insert(session);
    // Values are bound in the order of the placeholders: the component to :type, then the index to
    // :index.
    insert << "insert or replace into location(id, idx) values(:type, :index)",
        sqlitepp::use(static_cast<std::int64_t>(component_)), sqlitepp::use(index);
    insert.exec();
}

// Empty means that the database, the table or the component's row does not exist; an index of 0 is
// a real value and must not be taken for "none".
std::optional<std::int64_t> RuleEngineModuleTest::EngineLocationRow() const {
    const boost::filesystem::path database = CorvaneDefinitionsUpdater::DefinitionsLocations::DatabasePath();
    // Checked first because opening a session would create the file, and a mere look must not
    // change what the module finds later.
    if (!boost::filesystem::exists(database)) return std::nullopt;
    sqlitepp::session session(database.string());
    sqlitepp::statement tables(session);
    std::int64_t count = 0;
    // Selecting from a table that does not exist is an SQL error, so its presence is looked up in
    // SQLite's own catalogue first.
    tables << "select count(*) from sqlite_master where type='table' and name='am_location'", sqlitepp::into(count);
    if (!tables.exec() || count == 0) return std::nullopt;
    sqlitepp::statement select(session);
    std::int64_t index = 0;
    select << "select idx from am_location where id=:id", sqlitepp::into(index),
        sqlitepp::use(static_cast<std::int64_t>(component_));
    // A false result means that the query gave no row; the index would then still hold its initial
    // 0.
    if (!select.exec()) return std::nullopt;
    return index;
}

boost::filesystem::path RuleEngineModuleTest::DataFolder() const { return CorvaneCommon::DataFolder(); }

}  // namespace RuleEngineModuleTests
