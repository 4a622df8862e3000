/*
 * Gives the history tests a fixture that runs the real director against a data folder of each
 * test's own, with a recording logger set in the holder for the test's lifetime. The base
 * constructor sets the folder variable and the logger before a derived fixture's members are
 * built, so those members may call MakeDirector in their initializers. Free helpers build engine
 * details and reduce reports or detections to ids for comparing.
 */
#pragma once

#include "CorvaneAntiMalwareEngine/IObjectDetails.h"
#include "CorvaneEngineFakes/FakeObjectDetails.h"
#include "CorvaneScannerHistory/IDirector.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DirectorImpl.h"
#include "Logger/LoggerHolder.h"
#include "ParametersImpl.h"
#include "RecordingLogger.h"

#include <boost/make_shared.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace ScannerHistoryTests {

// The engine's details of one reported object, as the scanner hands them to the finders: an infection.
inline boost::intrusive_ptr<CorvaneAntiMalwareEngine::IObjectDetails> Details(
    const std::wstring& path, const std::wstring& parents = L"", const std::wstring& inner = L"",
    CorvaneAntiMalwareEngine::ObjectType::Enum type = CorvaneAntiMalwareEngine::ObjectType::File) {
    CorvaneEngineFakes::ObjectDetailsValues values;
    values.type = type;
    values.path = path;
    values.parents = parents;
    values.inner = inner;
    // Fixed for every caller; the fields not set here keep the defaults of ObjectDetailsValues.
    values.status = CorvaneAntiMalwareEngine::ObjectStatus::Infected;
    return DllHelper::Create<CorvaneEngineFakes::FakeObjectDetails>(std::move(values));
}

// Each test gets its own data folder and a logger that keeps every line.
class HistoryTest : public ::testing::Test {
  protected:
    HistoryTest()
        : environment_("CORVANE_COMMON_APPDATA", folder_.Path().string()),
          logger_(boost::make_shared<LoggerTests::RecordingLogger>()) {
        Logger::LoggerHolder::Instance().Set(logger_);
    }
    // Runs after a derived fixture's members are destroyed, so lines logged while its director
    // goes away still reach the recording logger.
    ~HistoryTest() override { Logger::LoggerHolder::Instance().Set(nullptr); }

    // Static and without a cache: each call builds a new director, so a test can point the folder
    // variable elsewhere and make another one there.
    static boost::intrusive_ptr<CorvaneScannerHistory::IDirector> MakeDirector() {
        using namespace CorvaneScannerHistory;
        return DllHelper::Create<Detail::DirectorImpl<IDirector>>(
            DllHelper::Create<Detail::ParametersImpl<IParameters>>());
    }

    static boost::filesystem::path DatabasePath() {
        return CorvaneScannerHistory::Detail::DirectorImpl<CorvaneScannerHistory::IDirector>::DatabasePath();
    }

    // A report as a finished scan leaves it: filled, ended and unlocked.
    static boost::intrusive_ptr<CorvaneScannerHistory::IReport> FinishedReport(
        CorvaneScannerHistory::IReports& reports, CorvaneCommon::ScanType::Enum type = CorvaneCommon::ScanType::Quick) {
        // The scan times lie six minutes and a quarter second apart, so the end also carries a
        // fraction.
        const auto report = reports.Add();
        report->ScanMode(CorvaneCommon::ScanMode::Manual);
        report->ScanType(type);
        report->StartTime(L"20240102T030405");
        report->EndTime(L"20240102T031005.250000");
        report->Locked(false);
        return report;
    }

    // The lines logged at a level whose message contains the text.
    std::vector<LoggerTests::RecordedLine> Logged(std::uint32_t level, const std::wstring& text) const {
        std::vector<LoggerTests::RecordedLine> found;
        for (const auto& line : logger_->Lines())
            if (line.level == level && line.message.find(text) != std::wstring::npos) found.push_back(line);
        return found;
    }
    std::vector<LoggerTests::RecordedLine> Lines() const { return logger_->Lines(); }

    // Declared before environment_, whose initializer reads its path; destroyed after it, too.
    CorvaneTestSupport::TemporaryFolder folder_;

  private:
    CorvaneTestSupport::ScopedEnvironment environment_;
    boost::shared_ptr<LoggerTests::RecordingLogger> logger_;
};

// Keeps order and duplicates, so a comparison also checks sorting; the pointers must not be null.
inline std::vector<std::uint64_t> Ids(
    const std::vector<boost::intrusive_ptr<CorvaneScannerHistory::IReport>>& reports) {
    std::vector<std::uint64_t> ids;
    for (const auto& report : reports) ids.push_back(report->Id());
    return ids;
}

inline std::vector<std::uint64_t> Ids(const CorvaneScannerHistory::IInfectedObjects::Objects& objects) {
    std::vector<std::uint64_t> ids;
    for (const auto& object : objects) ids.push_back(object->Id());
    return ids;
}

}  // namespace ScannerHistoryTests
