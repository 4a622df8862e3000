#include "CorvaneClient/CorvaneCommon/OldLocaleOptions.h"

#include "CorvaneClient/CorvaneCommon/LogComponent.h"
#include "Logger/Log.h"
#include "PlatformHelpers/PathHelper/Special.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>

namespace CorvaneCommon {
namespace OldLocaleOptions {

void RemoveLocale() {
    const char* const function = "CorvaneCommon::OldLocaleOptions::RemoveLocale";
    CORVANE_LOG_FUNCTION(LogComponent(), function, Logger::LevelInfo, L"Remove old locale");
    try {
        const boost::filesystem::path options =
            PathHelper::Special::FolderPathNoToken(PathHelper::CSIDL_APPDATA) / "Tallomir" / "Corvane 11" / "Options";
        boost::system::error_code ignored;
        // Removed, not followed: a link in its place goes, never what it names.
        boost::filesystem::remove(options / "Language.db", ignored);
        // remove fails on a folder that is not empty, which is what keeps another file's folder.
        if (boost::filesystem::is_directory(boost::filesystem::symlink_status(options, ignored)))
            boost::filesystem::remove(options, ignored);
    } catch (const boost::exception&) {
        CORVANE_LOG_FUNCTION(LogComponent(), function, Logger::LevelError,
                             StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    }
}

}  // namespace OldLocaleOptions
}  // namespace CorvaneCommon
