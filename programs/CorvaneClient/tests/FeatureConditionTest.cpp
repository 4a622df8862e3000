// The feature-state question every page and the tray ask: the answer for each state of a feature, the calls it
// costs and their order, a part's own getters, the tray's switch that shows a greyed setting, and a service that
// fails half-way.

#include "CorvaneClient/CorvaneCommon/FeatureCondition.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace CorvaneCommonTests {
namespace {

using CorvaneCommon::AskFeature;
using CorvaneCommon::FeatureAnswer;
using CorvaneCommon::FeatureCondition;
using CorvaneCommon::FeatureQuestion;

// A client that answers as scripted, writes each question's letter into `asked` and fails at the letter `fail`.
struct ScriptedClient {
    // By default the feature is fully on and its part is off, so a question sent to the wrong pair
    // of getters gives a different answer.
    bool installed = true, initialized = true, enabled = true;
    bool partInitialized = false, partEnabled = false;
    // Zero is none of the letters, so nothing throws unless a test sets this.
    char fail = 0;
    std::string asked;

    bool Answer(char letter, bool value) {
        // The letter is written before the throw, so `asked` ends with the question that failed;
        // the service error test relies on that.
        asked += letter;
        if (letter == fail) throw std::runtime_error("the service went away");
        return value;
    }
    bool Installed() { return Answer('I', installed); }
    bool Initialized() { return Answer('S', initialized); }
    bool Enabled() { return Answer('E', enabled); }
    // Small letters tell the part's getters from the feature's own in the same string: "se"
    // against "SE".
    bool PartInitialized() { return Answer('s', partInitialized); }
    bool PartEnabled() { return Answer('e', partEnabled); }
};

// An interface with nothing to install (gaming mode, the definitions scheduler).
struct ClientWithoutInstalled {
    bool initialized = true, enabled = false;
    std::string asked;
    // The comma binds more weakly than the assignment: the letter is added first, then the
    // member's value is returned.
    bool Initialized() { return asked += 'S', initialized; }
    bool Enabled() { return asked += 'E', enabled; }
};

TEST(FeatureCondition, EachStateIsAnsweredAskingNoMoreThanItNeeds) {
    // `asked` is the exact sequence of calls expected. The first "no" ends the questions: in the
    // first row the feature is initialised and enabled, yet "I" stands alone.
    const struct {
        const char* name;
        bool installed, initialized, enabled;
        FeatureCondition condition;
        bool answeredEnabled;
        const char* asked;
    } rows[] = {
        {"not installed", false, true, true, FeatureCondition::NotInstalled, false, "I"},
        {"installed, not initialised", true, false, true, FeatureCondition::NotStarted, false, "IS"},
        {"initialised, off", true, true, false, FeatureCondition::Off, false, "ISE"},
        {"initialised, on", true, true, true, FeatureCondition::On, true, "ISE"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedClient client;
        client.installed = row.installed;
        client.initialized = row.initialized;
        client.enabled = row.enabled;
        const FeatureAnswer answer = AskFeature(client);
        EXPECT_EQ(answer.condition, row.condition);
        EXPECT_EQ(answer.enabled, row.answeredEnabled);
        // Comparing the whole string checks the order of the calls and also that no question is
        // asked twice.
        EXPECT_EQ(client.asked, row.asked);
    }
}

TEST(FeatureCondition, AServiceErrorPassesToTheCallerWithNothingAskedAfterIt) {
    for (const char fail : {'I', 'S', 'E'}) {
        SCOPED_TRACE(fail);
        ScriptedClient client;
        client.fail = fail;
        EXPECT_THROW(AskFeature(client), std::runtime_error);
        EXPECT_EQ(client.asked.back(), fail);
        // With the failure at 'S', `asked` is "IS": its last letter is the failing one and it
        // equals the first two letters of "ISE". Together the two checks show the usual order up
        // to the error and nothing after it.
        EXPECT_EQ(client.asked, std::string("ISE").substr(0, client.asked.size()));
    }
}

TEST(FeatureCondition, APartOfAnInstalledFeatureIsAskedThroughItsOwnGetters) {
    ScriptedClient client;
    client.partInitialized = true;
    client.partEnabled = true;
    // The question carries pointers to the getters to call, so the same AskFeature serves a part
    // by swapping them. With askInstalled off, the log starts at 's'.
    FeatureQuestion<ScriptedClient> part;
    part.initialized = &ScriptedClient::PartInitialized;
    part.enabled = &ScriptedClient::PartEnabled;
    part.askInstalled = false;
    EXPECT_EQ(AskFeature(client, part).condition, FeatureCondition::On);
    EXPECT_EQ(client.asked, "se");

    // The part's own answers, whatever the feature's.
    client.asked.clear();
    // If Installed were asked after all, the answer would now be NotInstalled and not NotStarted.
    client.installed = false;
    client.partInitialized = false;
    EXPECT_EQ(AskFeature(client, part).condition, FeatureCondition::NotStarted);
    EXPECT_EQ(client.asked, "s");
}

TEST(FeatureCondition, AMenuSwitchGetsTheSettingOfAFeatureThatHasNotStarted) {
    FeatureQuestion<ScriptedClient> menuSwitch;
    menuSwitch.askInstalled = false;
    // With this set, Enabled is asked even after Initialized has said no. That is why the log
    // reads "SE" here, where the part in the test above stopped at "s".
    menuSwitch.settingWhenNotStarted = true;
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        ScriptedClient client;
        client.installed = false;
        client.initialized = false;
        client.enabled = enabled;
        const FeatureAnswer answer = AskFeature(client, menuSwitch);
        EXPECT_EQ(answer.condition, FeatureCondition::NotStarted);
        // The condition and the setting are separate answers: the feature is reported as not
        // started, and `enabled` still follows the client's value, true or false.
        EXPECT_EQ(answer.enabled, enabled);
        EXPECT_EQ(client.asked, "SE");
    }
}

TEST(FeatureCondition, AnInterfaceWithoutInstalledStartsAtInitialised) {
    ClientWithoutInstalled client;
    // This client has no Installed member, so the call must compile without one, and the default
    // question must leave that step out by itself.
    EXPECT_EQ(AskFeature(client).condition, FeatureCondition::Off);
    EXPECT_EQ(client.asked, "SE");
    // The log grows with each question; without clearing it, the next check would see "SES".
    client.asked.clear();
    client.initialized = false;
    EXPECT_EQ(AskFeature(client).condition, FeatureCondition::NotStarted);
    EXPECT_EQ(client.asked, "S");
}

}  // namespace
}  // namespace CorvaneCommonTests
