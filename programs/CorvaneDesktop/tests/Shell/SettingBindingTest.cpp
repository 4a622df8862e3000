// The settings binding's reading of a row's Who word: which values a user who is no administrator is not offered.

#include "CorvaneAntiMalwareEngine/ScanAction.h"
#include "CorvaneCommon/ScanType.h"
#include "CorvaneDefinitionsUpdaterScheduler/Settings.h"
#include "CorvaneDesktop/Shell/SettingBinding.h"
#include "CorvaneScannerScheduler/Period.h"
#include "CorvaneScannerScheduler/Settings.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace CorvaneDesktopTests {
namespace {

using CorvaneCommon::ScanType;
using CorvaneDesktop::Presenter::Detail::AdministratorNeededFor;
using CorvaneScannerScheduler::Period;

// Each rule the binding offers by, from the Who words of the rows that carry it, against the kernel's rule for the
// same word: a value the service would refuse a user who is no administrator is one the page disables. A row whose
// word the binding spells otherwise than the table would offer everything to everyone.
TEST(SettingBindingTest, EachRuleAsksForAnAdministratorExactlyWhereTheServiceWould) {
    struct Case {
        const char* who;
        std::int64_t value;
        std::int64_t held;
        bool needed;
    };
    namespace Definitions = CorvaneDefinitionsUpdaterScheduler::Setting;
    using Action = CorvaneAntiMalwareEngine::ScanAction;
    namespace Schedule = CorvaneScannerScheduler::Setting;
    const Case cases[] = {
        // A switch turned off, or (gaming mode, the file size limit) on.
        {Definitions::Enabled::whoText, 0, 1, true},
        {Definitions::Enabled::whoText, 1, 0, false},
        {"AdministratorIf(SwitchesOn)", 1, 0, true},
        {"AdministratorIf(SwitchesOn)", 0, 1, false},
        // An action on a detection that leaves the file where it is, whatever the action in force.
        {"AdministratorIf(LeavesDetections)", Action::Disinfect, Action::Delete, true},
        {"AdministratorIf(LeavesDetections)", Action::QuarMove, Action::Disinfect, false},
        // A level below the one in force.
        {"AdministratorIf(LowersLevel)", 0, 1, true},
        {"AdministratorIf(LowersLevel)", 1, 1, false},
        {"AdministratorIf(LowersLevel)", 2, 1, false},
        // The kernel's rule: an interval of automatic updates longer than the one in force, in hours.
        {Definitions::Interval::whoText, 24, 6, true},
        {Definitions::Interval::whoText, 8760, 8759, true},
        {Definitions::Interval::whoText, 6, 6, false},
        {Definitions::Interval::whoText, 1, 6, false},
        // The kernel's rule: a period longer than the one in force.
        {Schedule::Period::whoText, Period::Weekly, Period::Daily, true},
        {Schedule::Period::whoText, Period::Monthly, Period::Weekly, true},
        {Schedule::Period::whoText, Period::Weekly, Period::Weekly, false},
        {Schedule::Period::whoText, Period::Daily, Period::Monthly, false},
        // The kernel's rule: any type but the full scan and the one in force.
        {Schedule::ScanType::whoText, ScanType::Full, ScanType::Quick, false},
        {Schedule::ScanType::whoText, ScanType::Full, ScanType::Custom, false},
        {Schedule::ScanType::whoText, ScanType::Quick, ScanType::Quick, false},
        {Schedule::ScanType::whoText, ScanType::Custom, ScanType::Custom, false},
        {Schedule::ScanType::whoText, ScanType::Quick, ScanType::Full, true},
        {Schedule::ScanType::whoText, ScanType::Custom, ScanType::Quick, true},
        {Schedule::ScanType::whoText, ScanType::Quick, ScanType::Custom, true},
        {Schedule::ScanType::whoText, ScanType::ContextMenu, ScanType::Full, true},
        // A condition the binding has no rule of (a set every user's scans read) is the service's to judge: nothing
        // is disabled for it.
        {"AdministratorIf(SharedSet)", 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.who << ": " << c.value << " while " << c.held << " is held");
        EXPECT_EQ(AdministratorNeededFor(c.who, c.value, c.held), c.needed);
    }
}

}  // namespace
}  // namespace CorvaneDesktopTests
