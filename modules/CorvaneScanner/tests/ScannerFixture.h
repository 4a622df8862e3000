#pragma once

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DirectorImpl.h"
#include "ParametersImpl.h"
#include "ScannerTestSupport.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <memory>
#include <optional>

namespace ScannerTests {

// A scanner module made directly, with the real scan history (loaded as the kernel loads it), a fake engine the
// test drives and a recording logger. Scans walk trees the test builds in its own folder.
class ScannerFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the director on the clock given (the system's unless a test moves time); the parameters can be changed
    // before.
    void MakeDirector(boost::shared_ptr<const TimeHelper::Clock> clock = TimeHelper::Clock::System());
    CorvaneScanner::Detail::ScannerImpl<CorvaneScanner::IScanner>& Scanner() { return *director_->ScannerForTesting(); }
    // Sets user `user`'s custom list (root's by default, which the service's own runs read).
    void SetCustomPaths(const std::vector<boost::filesystem::path>& paths, std::uint32_t user = 0);
    // Starts a custom scan (for the caller when one is given) and waits for its end; the signals it raised.
    std::vector<std::string> RunCustomScan(const CorvaneScanner::Caller* caller = nullptr);
    // The only listed report.
    boost::intrusive_ptr<CorvaneScannerHistory::IReport> OnlyReport();
    // The object paths of a report's detections.
    std::vector<std::wstring> DetectedPaths(const boost::intrusive_ptr<CorvaneScannerHistory::IReport>& report);
    void Write(const boost::filesystem::path& path, const std::string& content);

    boost::shared_ptr<RecordingLogger> logger_;
    CorvaneTestSupport::TemporaryFolder folder_;
    std::optional<CorvaneTestSupport::ScopedEnvironment> appdata_;
    std::shared_ptr<FakeEngineControl> engine_ = std::make_shared<FakeEngineControl>();
    LoadedModules modules_;
    boost::intrusive_ptr<CorvaneScanner::Detail::ParametersImpl<CorvaneScanner::IParameters>> parameters_;
    boost::intrusive_ptr<CorvaneScanner::Detail::DirectorImpl<CorvaneScanner::IDirector>> director_;
    std::unique_ptr<SignalRecorder> recorder_;
};

}  // namespace ScannerTests
