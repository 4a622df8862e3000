#pragma once

#include "CorvaneAntiSpam/IDirector.h"
#include "FakeAntispamEngine.h"
#include "RuleEngineModuleTestSupport.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

namespace AntiSpamTests {

using RuleEngineModuleTests::LinesWith;
using RuleEngineModuleTests::RecordingLogger;

// A spam phrase worth 5 points, a subject word worth 2, a phishing domain and a malware marker.
extern const char* const FixtureRules;

// The anti-spam module's code over the engine in a private engine folder (see RuleEngineModuleTest).
class AntiSpamTest : public RuleEngineModuleTests::RuleEngineModuleTest {
  protected:
    AntiSpamTest();

    void WriteRules(CorvaneCommon::DefinitionsLocationType::Enum location, const std::string& rules) const;
    // One of the fake engines, reset.
    FakeAntispamControl& UseFakeAntispam(const char* library = FAKE_ANTISPAM_ENGINE_LIBRARY);

    boost::intrusive_ptr<CorvaneAntiSpam::IDirector> NewDirector(
        boost::optional<CorvaneCommon::DefinitionsLocationType::Enum> location =
            CorvaneCommon::DefinitionsLocationType::loc1);
    CorvaneAntiSpam::ScanResult::Enum Scan(CorvaneAntiSpam::IDirector& director, const std::string& message) const;
    // The stored engine value, if the table holds row 1.
    std::optional<std::int64_t> StoredLevel() const;
    boost::filesystem::path OptionsDatabase() const;
};

}  // namespace AntiSpamTests
