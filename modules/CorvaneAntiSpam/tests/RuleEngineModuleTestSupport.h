#pragma once

#include "CorvaneCommon/DefinitionsLocationType.h"
#include "CorvaneDefinitionsUpdater/ComponentType.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "RecordingLogger.h"

#include <gtest/gtest.h>

#include <boost/filesystem/path.hpp>
#include <boost/optional/optional.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the tests of the two rule-engine modules (anti-spam and anti-phishing) share.
namespace RuleEngineModuleTests {

using LoggerTests::RecordingLogger;

// The lines at any level whose message contains the text.
std::vector<RecordingLogger::Line> LinesWith(const RecordingLogger& logger, const std::wstring& text);

// Every test gets an engine folder of its own. The test program lies in a copy of the install layout whose engine
// folders are links to "engine" in the working folder of the process that follows it; the fixture moves the
// process into a fresh folder of its run and builds the engine folder there: the engine library (the real one
// unless a test asks for a fake) and three empty definitions folders. It gets a data folder of its own too.
class RuleEngineModuleTest : public ::testing::Test {
  protected:
    RuleEngineModuleTest(CorvaneDefinitionsUpdater::ComponentType::Enum component, std::string libraryFile,
                         std::string realLibrary);

    void SetUp() override;
    void TearDown() override;

    // Links the engine folder's library to another one, or removes it.
    void UseEngineLibrary(const boost::optional<boost::filesystem::path>& library);
    // Links a fake engine and loads it first, so the test reaches its control and it outlives every director.
    void* UseFakeEngine(const char* library);

    boost::filesystem::path Definitions(CorvaneCommon::DefinitionsLocationType::Enum location) const;
    // The definitions updater's record of the component's newest folder, as an installer or the updater writes it.
    void WriteLocationRow(std::int64_t index) const;
    // The engine's own record for the component, if any.
    std::optional<std::int64_t> EngineLocationRow() const;
    boost::filesystem::path DataFolder() const;

    const CorvaneDefinitionsUpdater::ComponentType::Enum component_;
    const std::string libraryFile_;
    const std::string realLibrary_;
    boost::shared_ptr<RecordingLogger> logger_;
    CorvaneTestSupport::TemporaryFolder folder_;
    std::optional<CorvaneTestSupport::ScopedEnvironment> dataFolder_;
    boost::filesystem::path engineFolder_;
    void* fakeLibrary_ = nullptr;
};

}  // namespace RuleEngineModuleTests
