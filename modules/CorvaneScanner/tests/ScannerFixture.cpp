/*
 * Prepares, runs and takes apart one scanner per test. SetUp only fills in the parameters, so a
 * test calls MakeDirector before it sets paths or starts a scan. A run can then be read back in
 * two ways: as signal names from the recorder, and as reports from the history module.
 */
#include "ScannerFixture.h"

#include "CorvaneScannerHistory/IInfectedObjects.h"
#include "Logger/LoggerHolder.h"

#include <boost/filesystem/operations.hpp>

namespace ScannerTests {

void ScannerFixture::SetUp() {
    appdata_.emplace("CORVANE_COMMON_APPDATA", (folder_.Path() / "appdata").string());
    logger_ = boost::make_shared<RecordingLogger>();
    Logger::LoggerHolder::Instance().Set(logger_);
    parameters_ = DllHelper::Create<CorvaneScanner::Detail::ParametersImpl<CorvaneScanner::IParameters>>();
    parameters_->AntiMalwareEngine(MakeFakeEngine(engine_));
    parameters_->ScannerHistory(LoadScannerHistory(modules_, logger_));
}

void ScannerFixture::TearDown() {
    recorder_.reset();
    // A test that failed half-way may have left scans held at the engine's gate.
    engine_->Release();
    // A test that never called MakeDirector has no director to stop.
    if (director_) {
        director_->ScannerForTesting()->Stop();
        director_->ScannerForTesting()->Join();
    }
    // The director and the parameters go while modules_ still holds the history library, which
    // leaves only with the fixture itself.
    director_.reset();
    parameters_.reset();
    Logger::LoggerHolder::Instance().Set(boost::shared_ptr<Logger::ILogger>());
}

void ScannerFixture::MakeDirector(boost::shared_ptr<const TimeHelper::Clock> clock) {
    director_ = DllHelper::Create<CorvaneScanner::Detail::DirectorImpl<CorvaneScanner::IDirector>>(parameters_,
                                                                                                   std::move(clock));
    // Subscribing here, before a scan can start, keeps the first signals of a run from being
    // missed.
    recorder_ = std::make_unique<SignalRecorder>(director_->Scanner()->ScannerSignals());
}

void ScannerFixture::SetCustomPaths(const std::vector<boost::filesystem::path>& paths, std::uint32_t user) {
    const auto scanPaths = director_->Scanner()->OptionsOf(CorvaneCommon::ScanType::Custom, user)->ScanPaths();
    scanPaths->Clear();
    std::vector<std::wstring> texts;
    for (const auto& path : paths) texts.push_back(path.wstring());
    scanPaths->Add(texts);
}

std::vector<std::string> ScannerFixture::RunCustomScan(const CorvaneScanner::Caller* caller) {
    if (caller)
        director_->Scanner()->StartAsCaller(CorvaneCommon::ScanMode::Manual, CorvaneCommon::ScanType::Custom, 42,
                                            *caller);
    else
        director_->Scanner()->Start(CorvaneCommon::ScanMode::Manual, CorvaneCommon::ScanType::Custom, 42);
    EXPECT_TRUE(recorder_->WaitForEndWhileScanning());
    // The end signal alone doesn't say that the scan's work is over, so the scan is joined before
    // the results are read.
    director_->Scanner()->Join();
    // The recorder isn't emptied between runs: a second run on the same director returns the names
    // of both.
    return recorder_->Names();
}

boost::intrusive_ptr<CorvaneScannerHistory::IReport> ScannerFixture::OnlyReport() {
    const auto reports = ListedReports(modules_.history);
    // EXPECT_EQ records a failure but carries on, so an empty list still has to be handled below
    // and gives null.
    EXPECT_EQ(reports.size(), 1u);
    return reports.empty() ? nullptr : reports.front();
}

std::vector<std::wstring> ScannerFixture::DetectedPaths(
    const boost::intrusive_ptr<CorvaneScannerHistory::IReport>& report) {
    CorvaneScannerHistory::IInfectedObjects::Objects objects;
    const auto infected = report->InfectedObjects();
    infected->QueryTotal(0, infected->TotalCount(), objects);
    std::vector<std::wstring> paths;
    for (const auto& object : objects) paths.push_back(object->ObjectPath());
    // Sorting lets a test compare against a fixed list, whatever order the detections were stored
    // in.
    std::sort(paths.begin(), paths.end());
    return paths;
}

void ScannerFixture::Write(const boost::filesystem::path& path, const std::string& content) {
    CorvaneTestSupport::WriteFile(path, content);
}

}  // namespace ScannerTests
