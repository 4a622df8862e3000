// The module contract: the library's two entry points as the kernel calls them.

#include "CorvaneScanner/IDirector.h"
#include "CorvaneScanner/IParameters.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DllHelper/Dll.h"
#include "ScannerTestSupport.h"

#include <gtest/gtest.h>

#include <boost/exception/diagnostic_information.hpp>
#include <boost/make_shared.hpp>

namespace ScannerTests {
namespace {

// Loads the built library afresh for each test and reaches it only through its exported names.
// Members go in reverse order of declaration: the library handle first, then the other modules,
// then the environment setting, and the folder that setting points into last.
class ModuleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Set before the library is loaded, so that whatever it reads or stores goes to the test's
        // folder and not to the machine's data.
        appdata_.emplace("CORVANE_COMMON_APPDATA", (folder_.Path() / "appdata").string());
        library_ = boost::make_shared<DllHelper::Dll>(SCANNER_LIBRARY);
    }
    boost::intrusive_ptr<CorvaneScanner::IParameters> Parameters() {
        // The export is found by its name alone, and the signature given here is taken on trust.
        // It must be changed together with the exported function, since neither compiler nor
        // loader compares the two.
        const DllHelper::Detail::DllFunction<boost::intrusive_ptr<CorvaneScanner::IParameters>()> create(
            library_, "CreateParameters");
        return create();
    }
    boost::intrusive_ptr<CorvaneScanner::IDirector> Director(
        boost::intrusive_ptr<CorvaneScanner::IParameters> parameters) {
        const DllHelper::Detail::DllFunction<boost::intrusive_ptr<CorvaneScanner::IDirector>(
            boost::intrusive_ptr<CorvaneScanner::IParameters>)>
            create(library_, "CreateDirector");
        return create(std::move(parameters));
    }

    CorvaneTestSupport::TemporaryFolder folder_;
    std::optional<CorvaneTestSupport::ScopedEnvironment> appdata_;
    LoadedModules modules_;
    boost::shared_ptr<DllHelper::Dll> library_;
};

TEST_F(ModuleTest, CreationNeedsTheEngineFirstThenTheHistory) {
    const auto logger = boost::make_shared<RecordingLogger>();
    const auto parameters = Parameters();
    parameters->Logger(logger);
    // Expects creation to fail with the given message, and the diagnostic text to name Init as the
    // place it was thrown. An exception that is not a boost::exception is not caught here and
    // fails the test.
    const auto expectRefused = [&](const std::string& message) {
        try {
            Director(parameters);
            ADD_FAILURE() << "created without " << message;
        } catch (const boost::exception&) {
            const std::string text = boost::current_exception_diagnostic_information();
            EXPECT_NE(text.find(message), std::string::npos) << text;
            EXPECT_NE(text.find("CorvaneScanner::Detail::DirectorImpl<struct CorvaneScanner::IDirector>::Init"),
                      std::string::npos)
                << text;
        }
    };
    expectRefused("No antimalware engine");
    // With a history but no engine the message stays the same, which shows that the engine is
    // checked first. The history is then taken away again so that the engine alone leads to "No
    // history".
    parameters->ScannerHistory(LoadScannerHistory(modules_, logger));
    expectRefused("No antimalware engine");
    parameters->ScannerHistory(nullptr);
    const auto engine = std::make_shared<FakeEngineControl>();
    parameters->AntiMalwareEngine(MakeFakeEngine(engine));
    expectRefused("No history");

    parameters->ScannerHistory(modules_.history);
    // No quarantine was given, and creation must succeed without one.
    EXPECT_EQ(parameters->Quarantine(), nullptr);
    const auto director = Director(parameters);
    ASSERT_TRUE(director);
    EXPECT_EQ(director->CurrentState(), CorvaneScanner::State::Idle);
    EXPECT_TRUE(director->Scanner());
    // Both calls must return the same object, not a new scanner each time.
    EXPECT_EQ(director->Scanner(), director->Scanner());
    EXPECT_TRUE(director->Cleaner());
    EXPECT_EQ(director->Scanner()->Options(CorvaneCommon::ScanType::Full)->ScanPaths()->Count(), 0u);

    // Changed after the director was made, so the values below show that the engine is asked at
    // the time of the call. 86400 seconds are one day after the epoch, which gives
    // 19700102T000000. Definitions that old would fail the age check, yet IsUpToDate still answers
    // true.
    engine->signatureCount = 99;
    engine->releaseTime = 86400;
    std::uint32_t number = 0;
    std::wstring release;
    director->DatabaseInfo(number, release);
    EXPECT_EQ(number, 99u);
    EXPECT_EQ(release, L"19700102T000000");
    EXPECT_TRUE(director->IsUpToDate());  // nothing checked yet
}

}  // namespace
}  // namespace ScannerTests
