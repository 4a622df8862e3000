/*
 * Keeps a SQLite table of files still to be deleted and works through it on a later run. Add
 * records a path together with the identity read from an open descriptor; DeleteScheduled loads
 * the rows, compares what now lies at each path with its recorded identity, and unlinks it only on
 * a match. Both call PrepareListFile before OpenList, so the owner and mode of the list are
 * settled before a row is read or written. A row goes once its file is deleted or no longer
 * matches, and stays when the deletion failed.
 */
#include "PendingDeletions.h"

#include "ExceptionHelper/Exception.h"
#include "FileIdentityOf.h"
#include "Log.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <tuple>
#include <vector>

namespace CorvaneScanner {
namespace Detail {

namespace {

constexpr char Function[] = "CorvaneScanner::Detail::PendingDeletions::";

// One lock for the process and not a member, because DeleteScheduledAtStart builds an object of
// its own and two objects may work on the same list. It is not recursive, so code that holds it
// must not call Add, DeleteScheduled or CountForTesting.
std::mutex listMutex;

std::wstring Wide(const std::string& text) { return StringHelper::ToWide(text); }

// Makes sure the list is a regular file of this user that nobody else can write (reading is narrowed to the
// owner too), creating it with mode 0600 when asked to. False with the reason when it is not; a missing list
// that was not to be created gives false and an empty reason.
bool PrepareListFile(const boost::filesystem::path& file, bool create, std::string& problem) {
    problem.clear();
    // O_NOFOLLOW makes a link as the last part of the path fail with ELOOP. O_NONBLOCK and
    // O_NOCTTY matter because the path may name a device or a pipe, which is found out only after
    // the open.
    const int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (create ? O_CREAT : 0);
    const UniqueFd list(::open(file.c_str(), flags, 0600));
    if (!list.Valid()) {
        const int error = errno;
        if (!create && error == ENOENT) return false;
        problem = error == ELOOP ? "the list is a link" : std::strerror(error);
        return false;
    }
    struct stat status {};
    // The checks go through the descriptor, so they describe the object that was opened even if
    // the path is given to another one meanwhile.
    if (::fstat(list.Get(), &status) != 0) {
        problem = std::strerror(errno);
        return false;
    }
    // The order matters: the mode is changed only once the file is known to be regular and this
    // user's. For example, 0644 has no write bit for others but has 044 within 077, so it is
    // narrowed to 0600, while 0664 has the group's write bit and is refused.
    if (!S_ISREG(status.st_mode))
        problem = "the list is no regular file";
    else if (status.st_uid != ::geteuid())
        problem = "the list belongs to another user";
    else if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        problem = "others may write the list";
    else if ((status.st_mode & 077) != 0 && ::fchmod(list.Get(), 0600) != 0)
        problem = std::strerror(errno);
    return problem.empty();
}

void OpenList(sqlitepp::session& session, const boost::filesystem::path& file) {
    // The database is opened by path again, apart from the descriptor checked before, so links
    // have to be refused here as well.
    session.open(file.string(), sqlitepp::open_flags::default_flags | sqlitepp::open_flags::no_follow);
    // PrepareListFile may just have created an empty file, which SQLite takes as a database
    // without tables, so the table is made on first use.
    session.exec(
        "create table if not exists pending_deletions(id integer primary key, path text not null, device integer not "
        "null, inode integer not null, stamp_kind integer not null, stamp integer not null)");
}

using CorvaneScannerHistory::FileIdentity;

// Deleted and Dropped both end with the row removed; Failed keeps it for another try.
enum class Outcome { Deleted, Dropped, Failed };

// A link or a missing folder on the way, a path of the wrong form, or no entry: the listed object is not there.
bool NotThere(int error) { return error == ENOENT || error == ELOOP || error == ENOTDIR || error == EINVAL; }

// The look and the unlink use the same folder descriptor, so renaming a folder higher up between
// them cannot send the unlink to a different folder. `error` is set when a system step fails, not
// when the entry merely differs from the listed one.
Outcome DeleteOne(const std::string& path, const FileIdentity& listed, const HeldObject::UnlinkAt& unlinkAt,
                  int& error) {
    std::string name;
    const UniqueFd folder = HeldObject::OpenParentFolder(path, name);
    if (!folder.Valid()) {
        error = errno;
        return NotThere(error) ? Outcome::Dropped : Outcome::Failed;
    }
    FileIdentity entry;
    bool regular = false;
    if (!LookAtFile(folder.Get(), name.c_str(), 0, entry, regular)) {
        error = errno;
        return NotThere(error) ? Outcome::Dropped : Outcome::Failed;
    }
    if (!regular || entry != listed) return Outcome::Dropped;
    // Any error counts as Failed here, even ENOENT. Such a row is dropped by a later run, when the
    // look itself finds no entry.
    if (unlinkAt(folder.Get(), name.c_str(), 0) == 0) return Outcome::Deleted;
    error = errno;
    return Outcome::Failed;
}

}  // namespace

boost::filesystem::path PendingDeletions::DefaultPath() { return CorvaneCommon::DataFolder() / "PendingDeletions.db"; }

// An empty unlinkAt is replaced by the system's unlinkat, so DeleteOne can call it without a
// check.
PendingDeletions::PendingDeletions(boost::filesystem::path file, HeldObject::UnlinkAt unlinkAt)
    : file_(std::move(file)), unlinkAt_(unlinkAt ? std::move(unlinkAt) : HeldObject::UnlinkAt(&::unlinkat)) {}

void PendingDeletions::Add(const std::string& path, int file) {
    FileIdentity identity;
    bool regular = false;
    // The empty name with AT_EMPTY_PATH asks about the open file itself, so the recorded identity
    // is that of the caller's file and not of whatever lies at the path by now.
    if (!LookAtFile(file, "", AT_EMPTY_PATH, identity, regular) || !regular)
        BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't look at the file to delete. Path: " + path));
    std::lock_guard<std::mutex> lock(listMutex);
    // A failure to make the folder is not reported here: the open in PrepareListFile then fails
    // and gives the reason.
    boost::system::error_code ignored;
    if (!boost::filesystem::exists(file_.parent_path(), ignored))
        boost::filesystem::create_directories(file_.parent_path(), ignored);
    std::string problem;
    if (!PrepareListFile(file_, true, problem))
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't open pending deletions: " + problem));
    try {
        sqlitepp::session session;
        OpenList(session, file_);
        sqlitepp::statement insert(session);
        // Nothing stops a second row for the same file. The first row then deletes it, and the
        // second is dropped because the path is gone.
        insert << "insert into pending_deletions(path, device, inode, stamp_kind, stamp) values(:path, :device, "
                  ":inode, :stamp_kind, :stamp)",
            sqlitepp::use(path), sqlitepp::use(identity.Device), sqlitepp::use(identity.Inode),
            sqlitepp::use(static_cast<std::int32_t>(identity.Kind)), sqlitepp::use(identity.Stamp);
        insert.exec();
    } catch (const sqlitepp::exception& error) {
        BOOST_THROW_EXCEPTION(
            ExceptionHelper::Exception(std::string("Couldn't add pending deletion: ") + error.what()));
    }
}

void PendingDeletions::DeleteScheduled() {
    std::lock_guard<std::mutex> lock(listMutex);
    std::string problem;
    if (!PrepareListFile(file_, false, problem)) {
        if (!problem.empty())
            CORVANE_SCANNER_LOG(
                Function, "DeleteScheduled", Logger::LevelError,
                L"Pending deletions not processed: " << Wide(problem) << L". Path: " << Wide(file_.string()));
        return;
    }
    try {
        sqlitepp::session session;
        OpenList(session, file_);
        // The rows are gathered first and the select ends with its block, so no read of the table
        // is still going on when rows are removed below.
        std::vector<std::tuple<std::int64_t, std::string, FileIdentity>> entries;
        {
            std::int64_t id = 0;
            std::string path;
            FileIdentity identity;
            std::int32_t kind = 0;
            sqlitepp::statement select(session);
            select << "select id, path, device, inode, stamp_kind, stamp from pending_deletions order by id",
                sqlitepp::into(id), sqlitepp::into(path), sqlitepp::into(identity.Device),
                sqlitepp::into(identity.Inode), sqlitepp::into(kind), sqlitepp::into(identity.Stamp);
            // Each exec fills the same bound variables with the next row, so they are copied into
            // entries before the next turn.
            while (select.exec()) {
                identity.Kind = static_cast<FileIdentity::StampKind>(kind);
                entries.emplace_back(id, path, identity);
            }
        }
        for (const auto& [id, path, identity] : entries) {
            int error = 0;
            const Outcome outcome = DeleteOne(path, identity, unlinkAt_, error);
            switch (outcome) {
                case Outcome::Deleted:
                    CORVANE_SCANNER_LOG(Function, "DeleteScheduled", Logger::LevelInfo,
                                        L"Scheduled deletion done. Path: " << Wide(path));
                    break;
                case Outcome::Dropped:
                    CORVANE_SCANNER_LOG(Function, "DeleteScheduled", Logger::LevelWarning,
                                        L"Scheduled deletion dropped: no longer the same object. Path: " << Wide(path));
                    break;
                case Outcome::Failed:
                    CORVANE_SCANNER_LOG(Function, "DeleteScheduled", Logger::LevelError,
                                        L"Couldn't delete scheduled file. Path: " << Wide(path) << L". Error: "
                                                                                  << Wide(std::strerror(error)));
                    // This continues the loop over the entries and so skips the removal below,
                    // whereas the break of the other cases leaves only the switch.
                    continue;
            }
            // The row goes after the file. If the process ends between the two, the next run finds
            // no file and drops the row.
            sqlitepp::statement remove(session);
            remove << "delete from pending_deletions where id=:id", sqlitepp::use(id);
            remove.exec();
        }
    } catch (const std::exception& error) {
        // A database error ends the run; rows not yet removed stay in the table.
        CORVANE_SCANNER_LOG(Function, "DeleteScheduled", Logger::LevelError, Wide(error.what()));
    }
}

void PendingDeletions::DeleteScheduledAtStart() {
    try {
        PendingDeletions().DeleteScheduled();
    } catch (...) {
        // The list's own failures are logged inside; nothing else (no data folder) may stop the service's start.
        CORVANE_SCANNER_LOG(Function, "DeleteScheduledAtStart", Logger::LevelError,
                            StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    }
}

std::uint64_t PendingDeletions::CountForTesting() {
    std::lock_guard<std::mutex> lock(listMutex);
    sqlitepp::session session;
    OpenList(session, file_);
    std::uint64_t count = 0;
    sqlitepp::statement select(session);
    select << "select count(*) from pending_deletions", sqlitepp::into(count);
    select.exec();
    return count;
}

}  // namespace Detail
}  // namespace CorvaneScanner
