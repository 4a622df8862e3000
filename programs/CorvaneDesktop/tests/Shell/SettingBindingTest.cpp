// The settings binding's reading of a row's Who word: which values a user who is no administrator is not offered.

#include "CorvaneAntiMalwareEngine/ScanAction.h"
#include "CorvaneDefinitionsUpdaterScheduler/Settings.h"
#include "CorvaneDesktop/Shell/SettingBinding.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace CorvaneDesktopTests {
namespace {

using CorvaneDesktop::Presenter::Detail::AdministratorNeededFor;

// Each rule at the value in force and on either side of it, where the side matters; a word the binding has no rule
// of leaves the change to the service, which tells its refusal. The interval's rows read the scheduler's own word,
// so a table whose word the binding does not spell the same way offers a longer interval to everyone.
TEST(SettingBindingTest, ARowsWordSaysWhichValuesNeedAnAdministrator) {
    using Action = CorvaneAntiMalwareEngine::ScanAction;
    const char* const interval = CorvaneDefinitionsUpdaterScheduler::Setting::Interval::whoText;
    const struct {
        const char* name;
        const char* who;
        std::int64_t value;
        std::int64_t held;
        bool needed;
    } rows[] = {
        {"switched off", "AdministratorIf(SwitchesOff)", 0, 1, true},
        {"switched on", "AdministratorIf(SwitchesOff)", 1, 0, false},
        {"gaming mode switched on", "AdministratorIf(SwitchesOn)", 1, 0, true},
        {"gaming mode switched off", "AdministratorIf(SwitchesOn)", 0, 1, false},
        {"an action that leaves the file", "AdministratorIf(LeavesDetections)", Action::Disinfect, Action::Delete, true},
        {"an action that takes it away", "AdministratorIf(LeavesDetections)", Action::QuarMove, Action::Disinfect,
         false},
        {"a lower level", "AdministratorIf(LowersLevel)", 0, 1, true},
        {"the level in force", "AdministratorIf(LowersLevel)", 1, 1, false},
        {"a higher level", "AdministratorIf(LowersLevel)", 2, 1, false},
        {"a longer interval", interval, 24, 6, true},
        {"the longest interval, an hour longer", interval, 8760, 8759, true},
        {"the interval in force", interval, 6, 6, false},
        {"a shorter interval", interval, 1, 6, false},
        {"a condition the service judges", "AdministratorIf(NamesEverySet)", 0, 1, false},
        {"everyone's", "Everyone", 0, 1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AdministratorNeededFor(row.who, row.value, row.held), row.needed);
    }
}

}  // namespace
}  // namespace CorvaneDesktopTests
