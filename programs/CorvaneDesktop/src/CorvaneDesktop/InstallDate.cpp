/*
 * Derives the installation date from the file system alone: MarkerPath builds the path, the file
 * helper reads its creation time, and DateText cuts that down to a date. Nothing is cached, so
 * each Get reads the disk again, and a failure at one of these steps ends in an empty text.
 */
#include "CorvaneDesktop/InstallDate.h"

#include "CorvaneDesktop/Main.h"
#include "FileSystemHelper/File.h"
#include "Logger/Log.h"
#include "PlatformHelpers/PathHelper/Special.h"
#include "StringHelper/StringHelper.h"

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/exception/diagnostic_information.hpp>

#include <exception>

namespace CorvaneDesktop {

namespace {

const char* const Function = "CorvaneDesktop::InstallDate::Get";

}  // namespace

std::wstring InstallDate::Get() {
    try {
        const boost::posix_time::ptime created = FileSystemHelper::File::CreationTime(MarkerPath());
        // Checked before formatting, because a time that is no date would give a special word in
        // place of eight digits.
        if (created.is_not_a_date_time()) {
            CORVANE_LOG_FUNCTION(Component, Function, Logger::LevelError,
                                 L"couldn't get application installation time");
            return std::wstring();
        }
        return DateText(created);
    } catch (const std::exception& error) {
        CORVANE_LOG_FUNCTION(Component, Function, Logger::LevelError, StringHelper::ToWide(error.what()));
    } catch (...) {
        // Takes what is not derived from std::exception, which keeps the promise not to throw.
        CORVANE_LOG_FUNCTION(Component, Function, Logger::LevelError,
                             StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    }
    return std::wstring();
}

// The time of day is dropped, not rounded: 7 March 2024 at 23:30 gives "20240307".
std::wstring InstallDate::DateText(const boost::posix_time::ptime& time) {
    return StringHelper::ToWide(boost::gregorian::to_iso_string(time.date()));
}

boost::filesystem::path InstallDate::MarkerPath() {
    return AppendFirstRun(
        AppendOptions(PathHelper::Special::FolderPathNoToken(PathHelper::CSIDL_APPDATA) / "Tallomir" / "Corvane 11"));
}

boost::filesystem::path InstallDate::AppendOptions(const boost::filesystem::path& folder) { return folder / "Options"; }

boost::filesystem::path InstallDate::AppendFirstRun(const boost::filesystem::path& folder) {
    return folder / "FirstRun";
}

}  // namespace CorvaneDesktop
