// The install date: the UTC date of the marker's creation.

#include "CoreTestSupport.h"
#include "CorvaneDesktop/InstallDate.h"

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/conversion.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/filesystem/operations.hpp>

#include <ctime>

namespace CorvaneDesktopTests {
namespace {

using CorvaneDesktop::InstallDate;

class InstallDateTest : public CoreTest {};

// The time a local clock in the zone shows as that date and time, as UTC.
boost::posix_time::ptime FromLocal(int year, int month, int day, int hour, int minute) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_isdst = 0;
    return boost::posix_time::from_time_t(std::mktime(&local));
}

TEST_F(InstallDateTest, TheDateIsTheUtcDateEvenWhereTheLocalDateDiffers) {
    {
        // Three hours east of UTC (POSIX zone texts count westward).
        CorvaneTestSupport::ScopedEnvironment zone("TZ", std::string("EAST-3"));
        ::tzset();
        EXPECT_EQ(InstallDate::DateText(FromLocal(2024, 3, 2, 23, 30)), L"20240302");
        EXPECT_EQ(InstallDate::DateText(FromLocal(2024, 3, 2, 0, 30)), L"20240301");
        EXPECT_EQ(InstallDate::DateText(FromLocal(2025, 1, 1, 2, 59)), L"20241231");
    }
    ::tzset();
    EXPECT_EQ(InstallDate::DateText(boost::posix_time::ptime(boost::gregorian::date(1987, 6, 5))), L"19870605");
}

TEST_F(InstallDateTest, TheMarkerIsInTheUsersOwnOptionsFolder) {
    EXPECT_EQ(InstallDate::MarkerPath(), folder_.Path() / "user" / "Tallomir" / "Corvane 11" / "Options" / "FirstRun");
    EXPECT_EQ(InstallDate::AppendOptions("a"), boost::filesystem::path("a/Options"));
    EXPECT_EQ(InstallDate::AppendFirstRun("a/"), boost::filesystem::path("a/FirstRun"));
}

TEST_F(InstallDateTest, AMarkerFileOrFolderMadeNowGivesTodaysUtcDate) {
    const auto today = [] {
        return boost::gregorian::to_iso_wstring(boost::posix_time::second_clock::universal_time().date());
    };
    CorvaneTestSupport::WriteFile(InstallDate::MarkerPath(), "");
    const std::wstring before = today();
    const std::wstring date = InstallDate::Get();
    EXPECT_TRUE(date == before || date == today()) << date;

    boost::filesystem::remove(InstallDate::MarkerPath());
    boost::filesystem::create_directory(InstallDate::MarkerPath());
    EXPECT_EQ(InstallDate::Get().size(), 8u);
    EXPECT_TRUE(logger_->Lines().empty());
}

TEST_F(InstallDateTest, WithoutAMarkerTheDateIsEmptyWithOneErrorLinePerCall) {
    EXPECT_EQ(InstallDate::Get(), L"");
    EXPECT_EQ(InstallDate::Get(), L"");
    EXPECT_EQ(logger_->Count(4000, L"couldn't get application installation time"), 2u);
    EXPECT_EQ(logger_->Lines()[0].function, "CorvaneDesktop::InstallDate::Get");
}

}  // namespace
}  // namespace CorvaneDesktopTests
