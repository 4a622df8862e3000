/*
 * Keeps the suite's language in a single row of a small SQLite database. SaveLocale first makes
 * sure that the file exists with a mode other users can read, and only then lets SQLite open it
 * and replace the row. Both readers open the file read-only; the one returning a value is built on
 * the one returning a bool and turns a missing row into an exception.
 */
#include "PlatformHelpers/CorvaneCommon/LocalizationOptions.h"

#include "ExceptionHelper/Exception.h"
#include "FileSystemHelper/Descriptor.h"
#include "FileSystemHelper/Folder.h"
#include "Logger/Log.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformHelpers/CorvaneCommon/StoreFailure.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/session.h"
#include "sqlitepp/statement.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <cstring>
#include <exception>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CorvaneCommon {
namespace LocalizationOptions {

namespace {

const char* const FileName = "Language.db";

// Makes the file readable by every program whatever the service's umask; an existing file is left as it is. The
// file is created through the held folder and not through a link, so a link put in its place is refused.
void CreateReadableFile(const boost::filesystem::path& folder) {
    // The folder is held open, so the file is made in this very folder even if its path is changed
    // meanwhile.
    const FileSystemHelper::Descriptor options = FileSystemHelper::Folder::Create(folder, 0755);
    if (options.Get() < 0)
        BOOST_THROW_EXCEPTION(
            ExceptionHelper::Exception("Couldn't create folder " + folder.string() + ": " + std::strerror(errno)));
    const FileSystemHelper::Descriptor file(
        ::openat(options.Get(), FileName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (file.Get() < 0) {
        // O_EXCL reports EEXIST for a link as well, even a dangling one. It passes here, and the
        // no_follow flag in SaveLocale refuses it when the database is opened.
        if (errno == EEXIST) return;
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't create " + (folder / FileName).string() + ": " +
                                                         std::strerror(errno)));
    }
    // The umask cuts the mode given to openat: with 077, 0644 becomes 0600. fchmod is not subject
    // to it.
    if (::fchmod(file.Get(), 0644) != 0)
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't set the mode of " + (folder / FileName).string() +
                                                         ": " + std::strerror(errno)));
}

}  // namespace

boost::filesystem::path LanguageFile() { return DataFolder() / "Options" / FileName; }

void SaveLocale(std::uint64_t localeId) {
    try {
        const boost::filesystem::path file = LanguageFile();
        CreateReadableFile(file.parent_path());
        sqlitepp::session session(file.string(), sqlitepp::open_flags::default_flags | sqlitepp::open_flags::no_follow);
        session.exec("create table if not exists options(id integer primary key, locale_id integer)");
        sqlitepp::statement insert(session);
        // The fixed id 1 makes every save replace the same row, so the table does not grow. The
        // value is cast because SQLite integers are signed 64-bit numbers.
        insert << "insert or replace into options(id, locale_id) values(1, :locale_id)",
            sqlitepp::use(static_cast<std::int64_t>(localeId));
        insert.exec();
    } catch (const std::exception& error) {
        CORVANE_LOG_FUNCTION(L"CorvaneServiceKernel", "CorvaneCommon::LocalizationOptions::SaveLocale",
                             Logger::LevelError, StringHelper::ToWide(error.what()));
        // Callers see this one type whether the folder, the file or the database failed.
        throw StoreWriteFailed("the language could not be stored", error);
    }
}

bool ReadLocale(std::int64_t& localeId) {
    const boost::filesystem::path file = LanguageFile();
    boost::system::error_code error;
    // The error code only selects the overload that does not throw; a path that cannot be examined
    // counts as missing.
    if (!boost::filesystem::is_regular_file(file, error))
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(file.string() + " does not exist"));
    sqlitepp::session session(file.string(), sqlitepp::open_flags::read_only | sqlitepp::open_flags::full_mutex);
    sqlitepp::statement select(session);
    // localeId is bound as the target of the column and is filled when exec fetches a row; exec's
    // result tells whether there was one.
    select << "select locale_id from options where id=1", sqlitepp::into(localeId);
    return select.exec();
}

std::int64_t ReadLocale() {
    std::int64_t localeId = 0;
    // The 0 set above is never returned in place of a missing row, so a caller can tell a stored 0
    // from none.
    if (!ReadLocale(localeId))
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(LanguageFile().string() + " holds no locale"));
    return localeId;
}

}  // namespace LocalizationOptions
}  // namespace CorvaneCommon
