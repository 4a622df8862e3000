// The module library as the kernel loads it: its two entry points, the database it creates, and a database it
// cannot use, which must fail only this module's creation, as the kernel expects.

#include "CorvaneScannerHistory/IParameters.h"
#include "DllHelper/Dll.h"
#include "DllHelper/Module.h"
#include "HistoryTestSupport.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>

namespace ScannerHistoryTests {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class ModuleTest : public HistoryTest {
  protected:
    ModuleTest()
        : library_(boost::make_shared<DllHelper::Detail::Dll<DllHelper::DllTag>>(CORVANE_SCANNER_HISTORY_LIBRARY)),
          logger_(boost::make_shared<LoggerTests::RecordingLogger>()) {}

    // What the kernel does: parameters, its logger, then the director.
    boost::intrusive_ptr<CorvaneScannerHistory::IDirector> Create() {
        return DllHelper::CreateModule<CorvaneScannerHistory::IParameters, CorvaneScannerHistory::IDirector>(
            library_, [this](CorvaneScannerHistory::IParameters& parameters) { parameters.Logger(logger_); });
    }

    std::vector<std::string> Tables() const {
        sqlitepp::session session(DatabasePath().string());
        sqlitepp::statement statement(session);
        std::string name;
        statement << "select name from sqlite_master where type='table' order by name", sqlitepp::into(name);
        std::vector<std::string> names;
        while (statement.exec()) names.push_back(name);
        return names;
    }

    // The failure the kernel catches (boost's family), with the text it logs.
    std::string CreationFailure() {
        try {
            Create();
        } catch (const boost::exception&) {
            return boost::current_exception_diagnostic_information();
        }
        ADD_FAILURE() << "CreateDirector did not fail";
        return {};
    }

    std::vector<LoggerTests::RecordedLine> ModuleErrors() const {
        std::vector<LoggerTests::RecordedLine> errors;
        for (const auto& line : logger_->Lines())
            if (line.level == Logger::LevelError) errors.push_back(line);
        return errors;
    }

    boost::shared_ptr<DllHelper::Detail::Dll<DllHelper::DllTag>> library_;
    boost::shared_ptr<LoggerTests::RecordingLogger> logger_;
};

TEST_F(ModuleTest, FirstStartCreatesTheDatabase) {
    ASSERT_FALSE(boost::filesystem::exists(DatabasePath().parent_path()));
    auto director = Create();
    ASSERT_TRUE(director);
    // The detections' table too, which a report's deletion names; the keys' count of ids given (sqlite_sequence).
    const auto tables = ElementsAre("canceled_scans", "infected_objects", "paths_not_scanned", "reports",
                                    "sqlite_sequence");
    EXPECT_THAT(Tables(), tables);
    const auto report = director->Reports()->Add();
    EXPECT_THAT(Tables(), tables);
    EXPECT_TRUE(ModuleErrors().empty());
}

// A damaged history file leaves out this module alone: its creation fails with a boost exception, which the
// kernel logs and skips, the cause is in the log, and the file is left as it was for whoever repairs it.
TEST_F(ModuleTest, DamagedDatabaseFailsOnlyTheModuleCreation) {
    const std::string damaged(8192, '\x5a');
    CorvaneTestSupport::WriteFile(DatabasePath(), damaged);

    const std::string failure = CreationFailure();
    EXPECT_THAT(failure, HasSubstr("file is not a database"));
    EXPECT_THAT(failure, HasSubstr(DatabasePath().string()));
    const auto errors = ModuleErrors();
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ(L"CorvaneScannerHistory", errors[0].component);
    EXPECT_EQ("CorvaneScannerHistory::Detail::DirectorImpl<struct CorvaneScannerHistory::IDirector>::CreateSession",
              errors[0].function);
    EXPECT_THAT(StringHelper::ToNarrow(errors[0].message), HasSubstr("file is not a database"));
    EXPECT_EQ(damaged, CorvaneTestSupport::ReadFile(DatabasePath()));
}

// The History folder cannot be made (a file is in its way): the open fails the same way.
TEST_F(ModuleTest, DatabaseThatCannotBeOpenedFailsOnlyTheModuleCreation) {
    CorvaneTestSupport::WriteFile(DatabasePath().parent_path(), "not a folder");
    EXPECT_THAT(CreationFailure(), HasSubstr("Couldn't open database. Path: " + DatabasePath().string()));
    EXPECT_EQ(1u, ModuleErrors().size());
}

}  // namespace
}  // namespace ScannerHistoryTests
