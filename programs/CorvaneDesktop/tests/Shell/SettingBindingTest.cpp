// The settings binding's reading of a row's Who word: which values a user who is no administrator is not offered.

#include "CorvaneCommon/ScanType.h"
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
// same word: a value the service would refuse a user who is no administrator is one the page disables.
TEST(SettingBindingTest, EachRuleAsksForAnAdministratorExactlyWhereTheServiceWould) {
    struct Case {
        const char* who;
        std::int64_t value;
        std::int64_t held;
        bool needed;
    };
    namespace Schedule = CorvaneScannerScheduler::Setting;
    const Case cases[] = {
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.who << ": " << c.value << " while " << c.held << " is held");
        EXPECT_EQ(AdministratorNeededFor(c.who, c.value, c.held), c.needed);
    }
}

}  // namespace
}  // namespace CorvaneDesktopTests
