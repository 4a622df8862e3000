#pragma once

#include "CorvaneAntiPhishing/IDirector.h"
#include "FakeOnlineThreatsEngine.h"
#include "RuleEngineModuleTestSupport.h"

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

namespace AntiPhishingTests {

using RuleEngineModuleTests::LinesWith;
using RuleEngineModuleTests::RecordingLogger;

// A listed host, a listed URL prefix and a listed page text.
extern const char* const FixtureList;

// The anti-phishing module's code over the engine in a private engine folder (see RuleEngineModuleTest).
class AntiPhishingTest : public RuleEngineModuleTests::RuleEngineModuleTest {
  protected:
    AntiPhishingTest();

    void WriteList(CorvaneCommon::DefinitionsLocationType::Enum location, const std::string& list) const;
    FakeOnlineThreatsControl& UseFakeOnlineThreats();

    boost::intrusive_ptr<CorvaneAntiPhishing::IDirector> NewDirector(
        boost::optional<CorvaneCommon::DefinitionsLocationType::Enum> location =
            CorvaneCommon::DefinitionsLocationType::loc1);
    // The engine's temporary folders that exist below the data folder.
    std::vector<boost::filesystem::path> TemporaryFolders() const;
};

}  // namespace AntiPhishingTests
