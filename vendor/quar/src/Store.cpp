#include "Store.h"

#include "ContentFile.h"
#include "FileSystem.h"
#include "FileSystemHelper/AsUser.h"
#include "FileSystemHelper/OpenObject.h"
#include "FileSystemHelper/OpensAsUser.h"
#include "FileSystemHelper/UserAccess.h"
#include "PlatformHelpers/CorvaneCommon/DataFolderReserve.h"
#include "PlatformHelpers/CorvaneCommon/UserStores.h"
#include "RecordId.h"
#include "Restorer.h"
#include "TimeHelper/Clock.h"
#include "Utf16Text.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <ctime>

namespace QuarantineStore {

// The functions of the scan engine's table (Exports.cpp).
std::int32_t TableAddFileAt(void* context, std::int32_t parentFolder, const char* name, std::int32_t file,
                            const char16_t* originalPath, const char16_t* threatName, std::int32_t objectStatus);
std::int32_t TableAddFileCopy(void* context, std::int32_t file, const char16_t* originalPath,
                              const char16_t* threatName, std::int32_t objectStatus);
std::int32_t TableAddFileAtAs(void* context, std::int32_t parentFolder, const char* name, std::int32_t file,
                              const char16_t* originalPath, const char16_t* threatName, std::int32_t objectStatus,
                              const QuarCaller* caller);

namespace {

constexpr const char* IndexFileName = "Index.db";
constexpr const char* ItemsFolderName = "Items";
constexpr const char* PartialSuffix = ".partial";
constexpr const char* OriginalSuffix = ".original";
constexpr std::size_t RestoreBufferSize = 64 * 1024;

// Opens a folder of the store, making it when missing, and makes sure only this user can enter it. A link, a
// folder of someone else, or anything else there is refused.
UniqueFd OpenPrivateFolder(int parent, const char* name, std::int32_t& result) {
    if (::mkdirat(parent, name, 0700) != 0 && errno != EEXIST) {
        result = ErrorFromErrno(errno);
        return UniqueFd();
    }
    UniqueFd folder(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.Valid()) {
        result = OpenError(parent, name, errno);
        return folder;
    }
    struct stat status {};
    if (::fstat(folder.Get(), &status) != 0 || status.st_uid != ::geteuid()) {
        result = QUAR_ERROR_ACCESS_DENIED;
        return UniqueFd();
    }
    if ((status.st_mode & 07777) != 0700 && ::fchmod(folder.Get(), 0700) != 0) {
        result = ErrorFromErrno(errno);
        return UniqueFd();
    }
    result = QUAR_ERROR_NONE;
    return folder;
}

// The index file is made here, before SQLite sees it, so its mode is the store's and not the umask's; SQLite's
// journal takes the same mode.
std::int32_t PrepareIndexFile(int folder) {
    UniqueFd file(::openat(folder, IndexFileName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));
    if (!file.Valid()) return OpenError(folder, IndexFileName, errno);
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
        return QUAR_ERROR_ACCESS_DENIED;
    if ((status.st_mode & 07777) != 0600 && ::fchmod(file.Get(), 0600) != 0) return ErrorFromErrno(errno);
    return QUAR_ERROR_NONE;
}

std::vector<std::string> FolderEntries(int folder) {
    std::vector<std::string> names;
    const int copy = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0) return names;
    DIR* listing = ::fdopendir(copy);
    if (!listing) {
        ::close(copy);
        return names;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(listing);
    return names;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

StoredFacts FactsOf(const struct stat& status, std::uint64_t length) {
    StoredFacts facts;
    facts.size = static_cast<std::int64_t>(length);
    facts.owner = status.st_uid;
    facts.group = status.st_gid;
    facts.mode = status.st_mode & 07777;
    facts.modifiedSeconds = status.st_mtim.tv_sec;
    facts.modifiedNanoseconds = status.st_mtim.tv_nsec;
    return facts;
}

// The folder the original is added from: the held one, or for a copy the one its path names, walked without
// links. Invalid when it cannot be opened.
UniqueFd ParentFolder(int parent, const std::string& originalPath) {
    if (parent >= 0) return UniqueFd(::fcntl(parent, F_DUPFD_CLOEXEC, 0));
    std::vector<std::string> folders;
    std::string name;
    if (!SplitAbsolutePath(originalPath, folders, name)) return UniqueFd();
    std::int32_t ignored = QUAR_ERROR_NONE;
    return OpenFolderChain(folders, ignored);
}

// The most folders walked up from an original's folder: deeper than any path the kernel resolves.
constexpr int MostFoldersAbove = 4096;

// Every folder from the original's up to the root that not every user may pass through, as the index keeps them.
// Walked upwards through "..", so it is the folders the file really lay in, whatever its path text says. False when
// a folder on the way cannot be looked at: the record then knows none, as an older one.
bool ClosedFoldersAbove(int parent, std::string& closed) {
    struct stat root {};
    if (::stat("/", &root) != 0) return false;
    closed.clear();
    UniqueFd folder(::fcntl(parent, F_DUPFD_CLOEXEC, 0));
    for (int depth = 0; folder.Valid() && depth < MostFoldersAbove; ++depth) {
        struct stat status {};
        if (::fstat(folder.Get(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
        if ((status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != (S_IXUSR | S_IXGRP | S_IXOTH))
            closed += RecordRow::FolderLine(status.st_uid, status.st_gid, status.st_mode & 07777);
        if (status.st_dev == root.st_dev && status.st_ino == root.st_ino) return true;
        folder = UniqueFd(FileSystemHelper::OpenFolderAbove(folder.Get(), O_PATH).Release());
    }
    return false;
}

// Removes the entry `name` of `folder` with the caller's file-system identity, while it still is the file of
// `status`: the kernel judges it as the caller's own removal. QUAR_ERROR_NOT_FOUND when the entry is another file
// now, QUAR_ERROR_ACCESS_DENIED when the caller may not remove it.
std::int32_t RemoveEntryAs(const QuarCaller& caller, int folder, const std::string& name, const struct stat& status) {
    FileSystemHelper::UserAccess access;
    access.uid = caller.uid;
    access.gid = caller.gid;
    access.groups.assign(caller.groups, caller.groups + caller.groupCount);
    const FileSystemHelper::OpensAsUser asCaller(access);
    struct stat entry {};
    if (::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) return ErrorFromErrno(errno);
    if (!SameFile(entry, status)) return QUAR_ERROR_NOT_FOUND;
    const FileSystemHelper::AsUser span;
    if (span.Refused()) return QUAR_ERROR_ACCESS_DENIED;
    return ::unlinkat(folder, name.c_str(), 0) == 0 ? QUAR_ERROR_NONE : ErrorFromErrno(errno);
}

bool IsAdministrator(const QuarCaller& caller) {
    return caller.uid == 0 || (caller.flags & QUAR_CALLER_ADMINISTRATOR) != 0;
}

// A caller gets back only what it could have read where it was: the file by its own mode, and through every folder
// of its path that was closed to some. A record that never knew all its folders goes back to the file's owner and
// the administrators alone.
bool CouldHaveRead(const QuarCaller& caller, const std::vector<gid_t>& groups, const RecordRow& row) {
    if (IsAdministrator(caller)) return true;
    const auto owner = static_cast<std::uint32_t>(row.owner);
    if (!MayRead(caller, groups, owner, static_cast<std::uint32_t>(row.group), static_cast<std::uint32_t>(row.mode)))
        return false;
    std::vector<RecordRow::Folder> folders;
    if (!row.foldersKnown || !row.ClosedFolders(folders)) return caller.uid == owner;
    for (const RecordRow::Folder& folder : folders)
        if (!MaySearch(caller, groups, folder.owner, folder.group, folder.mode)) return false;
    return true;
}

// Runs an index call; a database failure becomes QUAR_ERROR_CACHE_DB, one for want of space
// QUAR_ERROR_NOT_ENOUGH_SPACE, as a content file's does, so the caller can say the disk is full.
template <class Call>
std::int32_t IndexCall(Call call) {
    try {
        call();
        return QUAR_ERROR_NONE;
    } catch (const sqlitepp::exception& failure) {
        return failure.disk_full() ? QUAR_ERROR_NOT_ENOUGH_SPACE : QUAR_ERROR_CACHE_DB;
    }
}

}  // namespace

DataBlock::DataBlock(const RecordRow& row)
    : id(ToUtf16(row.id)), path(ToUtf16(row.originalPath)), threatName(ToUtf16(row.threatName)) {
    data.size = sizeof(QuarData);
    data.objectStatus = static_cast<std::int32_t>(row.objectStatus);
    data.id = id.c_str();
    data.path = path.c_str();
    data.threatName = threatName.c_str();
    data.originalSize = static_cast<std::uint64_t>(std::max<std::int64_t>(row.size, 0));
    data.modificationTime = row.modifiedSeconds;
    data.quarantineTime = row.quarantinedSeconds;
    data.owner = static_cast<std::uint32_t>(row.owner);
    data.group = static_cast<std::uint32_t>(row.group);
    data.mode = static_cast<std::uint32_t>(row.mode & 07777);
    data.modificationTimeNanoseconds = static_cast<std::uint32_t>(row.modifiedNanoseconds);
}

Store::Store() : table_{} {
    table_.size = sizeof(QuarantineStoreHandle);
    table_.context = &table_;
    table_.AddFileAt = &TableAddFileAt;
    table_.AddFileCopy = &TableAddFileCopy;
    table_.AddFileAtAs = &TableAddFileAtAs;
}

std::shared_ptr<Location> Store::CurrentLocation() {
    std::lock_guard<std::mutex> lock(mutex_);
    return location_;
}

std::shared_ptr<Index> Store::CurrentIndex() {
    const std::shared_ptr<Location> location = CurrentLocation();
    return location ? location->index : nullptr;
}

std::int32_t Store::SetFolder(const std::string& path) {
    std::vector<std::string> folders;
    std::string name;
    if (!SplitAbsolutePath(path, folders, name)) return QUAR_ERROR_INVALID_PARAMETER;
    // The folders above the store are the installation's choice (a data folder may well lie behind a link, as
    // /var/run does); the store's own folder may not be a link, and must be this user's alone.
    const std::string parentPath = path.substr(0, path.size() - name.size());
    const UniqueFd parent(::open(parentPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!parent.Valid()) return ErrorFromErrno(errno);
    std::int32_t result = QUAR_ERROR_NONE;

    auto location = std::make_shared<Location>();
    location->folder = OpenPrivateFolder(parent.Get(), name.c_str(), result);
    if (!location->folder.Valid()) return result;
    location->items = OpenPrivateFolder(location->folder.Get(), ItemsFolderName, result);
    if (!location->items.Valid()) return result;
    result = PrepareIndexFile(location->folder.Get());
    if (result != QUAR_ERROR_NONE) return result;

    // Only a store that has the folder to itself may clean up after a crash: another one's work in progress
    // looks exactly like an interrupted one.
    const bool alone = ::flock(location->folder.Get(), LOCK_EX | LOCK_NB) == 0;
    try {
        location->index = std::make_shared<Index>(path + "/" + IndexFileName);
    } catch (const sqlitepp::exception&) {
        return QUAR_ERROR_CACHE_DB;
    }
    if (alone) Recover(*location);
    if (::flock(location->folder.Get(), LOCK_SH) != 0) return ErrorFromErrno(errno);

    std::lock_guard<std::mutex> lock(mutex_);
    location_ = std::move(location);
    return QUAR_ERROR_NONE;
}

void Store::Recover(Location& location) {
    try {
        for (const RecordRow& row : location.index->AllInState(RecordRow::Adding)) {
            if (!IsRecordId(row.id)) continue;
            struct stat original {};
            const std::string staged = row.id + OriginalSuffix;
            if (::fstatat(location.items.Get(), staged.c_str(), &original, AT_SYMLINK_NOFOLLOW) == 0) {
                // The file was taken from its place already: the quarantine goes through now.
                FinishFromOriginal(location, row.id);
            } else {
                Discard(location, row.id);
            }
        }
        const std::vector<std::string> known = location.index->AllIds();
        const auto isKnown = [&](const std::string& id) {
            return std::find(known.begin(), known.end(), id) != known.end();
        };
        for (const std::string& entry : FolderEntries(location.items.Get())) {
            bool leftover = false;
            if (EndsWith(entry, PartialSuffix)) {
                leftover = IsRecordId(entry.substr(0, entry.size() - std::string(PartialSuffix).size()));
            } else if (EndsWith(entry, OriginalSuffix)) {
                const std::string id = entry.substr(0, entry.size() - std::string(OriginalSuffix).size());
                // Only where the record holds the content already: an original is never thrown away unseen.
                leftover = IsRecordId(id) && location.index->FindStored(id).has_value();
            } else {
                leftover = IsRecordId(entry) && !isKnown(entry);
            }
            if (leftover) ::unlinkat(location.items.Get(), entry.c_str(), 0);
        }
    } catch (const sqlitepp::exception&) {
        // The index failed mid-way: what is left is looked at again the next time the folder is opened.
    }
}

std::int32_t Store::FinishFromOriginal(Location& location, const std::string& id) {
    const std::string staged = id + OriginalSuffix;
    UniqueFd file(
        ::openat(location.items.Get(), staged.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.Valid()) return ErrorFromErrno(errno);
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return QUAR_ERROR_INVALID_PARAMETER;
    ::unlinkat(location.items.Get(), id.c_str(), 0);
    ::unlinkat(location.items.Get(), (id + PartialSuffix).c_str(), 0);
    std::uint64_t length = 0;
    // Taken as it is now: the file is in the store already, and refusing it would leave it there unseen.
    std::int32_t result =
        WriteContentFile(location.items.Get(), id, file.Get(), static_cast<std::uint64_t>(status.st_size), length);
    if (result != QUAR_ERROR_NONE) return result;
    bool stored = false;
    result = IndexCall([&] { stored = location.index->MarkStored(id, FactsOf(status, length), false); });
    if (result != QUAR_ERROR_NONE) return result;
    if (!stored) return QUAR_ERROR_NOT_FOUND;
    ::unlinkat(location.items.Get(), staged.c_str(), 0);
    return QUAR_ERROR_NONE;
}

void Store::Discard(Location& location, const std::string& id) {
    IndexCall([&] { location.index->Remove(id, RecordRow::Adding); });
    ::unlinkat(location.items.Get(), id.c_str(), 0);
    ::unlinkat(location.items.Get(), (id + PartialSuffix).c_str(), 0);
}

std::int32_t Store::Add(int parent, const std::string& name, int file, const std::u16string& originalPath,
                        const std::u16string& threatName, std::int32_t objectStatus, bool keepOriginal, std::string& id,
                        const QuarCaller* caller) {
    const std::shared_ptr<Location> location = CurrentLocation();
    if (!location) return QUAR_ERROR_FOLDER_NOT_SET;
    if (originalPath.empty()) return QUAR_ERROR_INVALID_PARAMETER;
    struct stat status {};
    if (file < 0 || ::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) return QUAR_ERROR_INVALID_PARAMETER;
    if (caller && !keepOriginal &&
        !FileSystemHelper::MayTakeAwayFor(caller->uid, status.st_uid, static_cast<std::uint64_t>(status.st_nlink)))
        return QUAR_ERROR_ACCESS_DENIED;
    if (!keepOriginal) {
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
            return QUAR_ERROR_INVALID_PARAMETER;
        struct stat entry {};
        if (::fstatat(parent, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) return ErrorFromErrno(errno);
        if (!SameFile(entry, status)) return QUAR_ERROR_NOT_FOUND;
    }

    RecordRow row;
    row.id = NewRecordId();
    row.state = RecordRow::Adding;
    row.originalPath = ToBytes(originalPath);
    row.threatName = ToBytes(threatName);
    row.objectStatus = objectStatus;
    const StoredFacts facts = FactsOf(status, 0);
    row.owner = facts.owner;
    row.group = facts.group;
    row.mode = facts.mode;
    row.modifiedSeconds = facts.modifiedSeconds;
    row.modifiedNanoseconds = facts.modifiedNanoseconds;
    row.quarantinedSeconds = static_cast<std::int64_t>(TimeHelper::ToTimeT(TimeHelper::Clock::System()->Now()));
    struct stat folder {};
    const UniqueFd parentFolder = ParentFolder(parent, row.originalPath);
    if (parentFolder.Valid() && ::fstat(parentFolder.Get(), &folder) == 0) {
        row.parentOwner = folder.st_uid;
        row.parentGroup = folder.st_gid;
        row.parentMode = folder.st_mode & 07777;
        row.foldersKnown = ClosedFoldersAbove(parentFolder.Get(), row.closedFolders);
        if (!row.foldersKnown) row.closedFolders.clear();
    }
    // What the content file will take, counted in the owner's share from the start of the add.
    row.size = status.st_size;
    // The machine's own files are bound by the disk alone; a user's by what the store keeps for each owner and by
    // the reserve the service keeps for administrators' changes and detections.
    const bool machines = CorvaneCommon::OwnerMayUseDataFolderReserve(static_cast<std::uint32_t>(status.st_uid));
    if (!machines && !CorvaneCommon::PastDataFolderReserve(
                          location->folder.Get(), static_cast<std::uint64_t>(status.st_size) + ContentHeaderSize)
                          .empty())
        return QUAR_ERROR_NOT_ENOUGH_SPACE;
    Index::Within within = Index::Within::Inserted;
    std::int32_t result = IndexCall([&] {
        if (machines)
            location->index->Insert(row);
        else
            within = location->index->InsertWithin(
                row, static_cast<std::int64_t>(CorvaneCommon::BoundOf(CorvaneCommon::UserStore::Quarantine).records),
                static_cast<std::int64_t>(
                    CorvaneCommon::UserBytesOn(CorvaneCommon::UserStore::Quarantine, location->folder.Get())),
                static_cast<std::int64_t>(std::min<std::uint64_t>(
                    CorvaneCommon::UsersBytesOn(CorvaneCommon::UserStore::Quarantine, location->folder.Get()),
                    INT64_MAX)),
                {0, static_cast<std::int64_t>(::geteuid())});
    });
    if (result != QUAR_ERROR_NONE) return result;
    if (within == Index::Within::UsersFull) return QUAR_ERROR_USERS_QUOTA_REACHED;
    if (within != Index::Within::Inserted) return QUAR_ERROR_QUOTA_REACHED;

    const int items = location->items.Get();
    const auto store = [&](const struct stat& of) {
        std::uint64_t length = 0;
        std::int32_t written = WriteContentFile(items, row.id, file, static_cast<std::uint64_t>(row.size), length);
        if (written != QUAR_ERROR_NONE) return written;
        bool marked = false;
        written = IndexCall([&] { marked = location->index->MarkStored(row.id, FactsOf(of, length)); });
        if (written == QUAR_ERROR_NONE && !marked) written = QUAR_ERROR_CACHE_DB;
        if (written != QUAR_ERROR_NONE) ::unlinkat(items, row.id.c_str(), 0);
        return written;
    };

    if (keepOriginal) {
        result = store(status);
        if (result != QUAR_ERROR_NONE)
            Discard(*location, row.id);
        else
            id = row.id;
        return result;
    }

    const std::string staged = row.id + OriginalSuffix;
    if (caller) return AddForCaller(*location, parent, name, file, status, row.id, *caller, store, id);
    if (MoveWithoutReplacing(parent, name.c_str(), items, staged.c_str())) {
        // The entry is the store's now, whatever it was: make sure it is the file that was checked.
        struct stat taken {};
        if (::fstatat(items, staged.c_str(), &taken, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(taken, status)) {
            if (MoveWithoutReplacing(items, staged.c_str(), parent, name.c_str())) Discard(*location, row.id);
            // Otherwise its place was taken meanwhile: the entry stays in the store, and the next opening of the
            // folder quarantines it under this record rather than lose it.
            return QUAR_ERROR_NOT_FOUND;
        }
        result = store(status);
        if (result != QUAR_ERROR_NONE) {
            if (MoveWithoutReplacing(items, staged.c_str(), parent, name.c_str())) Discard(*location, row.id);
            return result;
        }
        ::unlinkat(items, staged.c_str(), 0);
        id = row.id;
        return QUAR_ERROR_NONE;
    }
    if (errno != EXDEV) {
        const int error = errno;
        Discard(*location, row.id);
        return error == EEXIST ? QUAR_ERROR_IO : ErrorFromErrno(error);
    }

    // Another file system: copy, then take the original away only while its entry still is the file copied.
    result = store(status);
    if (result != QUAR_ERROR_NONE) {
        Discard(*location, row.id);
        return result;
    }
    struct stat entry {};
    if (::fstatat(parent, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(entry, status)) {
        result = QUAR_ERROR_NOT_FOUND;
    } else if (::unlinkat(parent, name.c_str(), 0) != 0) {
        result = errno == ENOENT ? QUAR_ERROR_NOT_FOUND : QUAR_ERROR_CANNOT_DELETE;
    }
    if (result != QUAR_ERROR_NONE) {
        IndexCall([&] { location->index->Remove(row.id, RecordRow::Stored); });
        ::unlinkat(items, row.id.c_str(), 0);
        return result;
    }
    id = row.id;
    return QUAR_ERROR_NONE;
}

std::int32_t Store::AddForCaller(Location& location, int parent, const std::string& name, int file,
                                 const struct stat& status, const std::string& recordId, const QuarCaller& caller,
                                 const std::function<std::int32_t(const struct stat&)>& store, std::string& id) {
    const int items = location.items.Get();
    const std::string staged = recordId + OriginalSuffix;
    // The store's own link to the file keeps it whatever comes next, as a move into the store would: a crash from
    // here on finishes the add from it at the next opening.
    if (::linkat(file, "", items, staged.c_str(), AT_EMPTY_PATH) == 0) {
        std::int32_t result = RemoveEntryAs(caller, parent, name, status);
        if (result != QUAR_ERROR_NONE) {
            ::unlinkat(items, staged.c_str(), 0);
            Discard(location, recordId);
            return result;
        }
        result = store(status);
        if (result != QUAR_ERROR_NONE) {
            // Back where the user had it.
            if (MoveWithoutReplacing(items, staged.c_str(), parent, name.c_str())) Discard(location, recordId);
            return result;
        }
        ::unlinkat(items, staged.c_str(), 0);
        id = recordId;
        return QUAR_ERROR_NONE;
    }
    // No link here (another file system, or one without them): a copy, then the entry.
    std::int32_t result = store(status);
    if (result != QUAR_ERROR_NONE) {
        Discard(location, recordId);
        return result;
    }
    result = RemoveEntryAs(caller, parent, name, status);
    if (result != QUAR_ERROR_NONE) {
        IndexCall([&] { location.index->Remove(recordId, RecordRow::Stored); });
        ::unlinkat(items, recordId.c_str(), 0);
        return result;
    }
    id = recordId;
    return QUAR_ERROR_NONE;
}

std::int32_t Store::AddPath(const std::u16string& path, const std::u16string& threatName, std::int32_t objectStatus,
                            bool keepOriginal, std::string& id) {
    std::vector<std::string> folders;
    std::string name;
    if (!SplitAbsolutePath(ToBytes(path), folders, name)) return QUAR_ERROR_INVALID_PARAMETER;
    if (!CurrentLocation()) return QUAR_ERROR_FOLDER_NOT_SET;
    std::int32_t result = QUAR_ERROR_NONE;
    const UniqueFd folder = OpenFolderChain(folders, result);
    if (!folder.Valid()) return result;
    // Looked at, and opened only when it is a regular file, through the very descriptor looked at: a FIFO put at the
    // name is never opened.
    FileSystemHelper::OpenedObject entry =
        FileSystemHelper::OpenObjectBelow(folder.Get(), name, FileSystemHelper::Opening::File);
    if (!entry.looked) return ErrorFromErrno(entry.error);
    if (entry.kind == FileSystemHelper::ObjectKind::Link) return QUAR_ERROR_ACCESS_DENIED;
    if (entry.kind != FileSystemHelper::ObjectKind::RegularFile) return QUAR_ERROR_INVALID_PARAMETER;
    if (!entry.descriptor.Valid()) return ErrorFromErrno(entry.error);
    const UniqueFd file(entry.descriptor.Release());
    return Add(folder.Get(), name, file.Get(), path, threatName, objectStatus, keepOriginal, id);
}

bool Store::Claim(const std::string& id) {
    std::lock_guard<std::mutex> lock(mutex_);
    return claimed_.insert(id).second;
}

void Store::Unclaim(const std::string& id) {
    std::lock_guard<std::mutex> lock(mutex_);
    claimed_.erase(id);
}

std::int32_t Store::Restore(const std::string& id, const std::u16string& destination, const QuarCaller* given,
                            bool checkOnly) {
    if (!IsRecordId(id)) return QUAR_ERROR_INVALID_PARAMETER;
    std::vector<gid_t> groups;
    // Copied, so that a caller of the older, shorter layout is read no further than it reaches.
    QuarCaller copy{};
    const QuarCaller* caller = nullptr;
    if (given) {
        if (given->size < offsetof(QuarCaller, flags) || given->groupCount > Store::MostCallerGroups ||
            (given->groupCount > 0 && !given->groups))
            return QUAR_ERROR_INVALID_PARAMETER;
        copy.size = sizeof(copy);
        copy.uid = given->uid;
        copy.gid = given->gid;
        copy.groupCount = given->groupCount;
        copy.groups = given->groups;
        copy.flags = given->size >= sizeof(QuarCaller) ? given->flags : 0;
        caller = &copy;
        groups.assign(given->groups, given->groups + given->groupCount);
    }
    const std::shared_ptr<Location> location = CurrentLocation();
    if (!location) return QUAR_ERROR_FOLDER_NOT_SET;
    // A check writes nothing, so a restore of the same record under way does not hide the record from it.
    const bool claimed = !checkOnly && Claim(id);
    if (!checkOnly && !claimed) return QUAR_ERROR_NOT_FOUND;
    struct Release {
        Store& store;
        const std::string& id;
        bool claimed;
        ~Release() {
            if (claimed) store.Unclaim(id);
        }
    } release{*this, id, claimed};

    std::optional<RecordRow> row;
    std::int32_t result = IndexCall([&] { row = location->index->FindStored(id); });
    if (result != QUAR_ERROR_NONE) return result;
    if (!row) return QUAR_ERROR_NOT_FOUND;
    if (!row->Restorable()) return QUAR_ERROR_CACHE_DB;

    RestorePlan plan;
    if (!SplitAbsolutePath(destination.empty() ? row->originalPath : ToBytes(destination), plan.folders, plan.name))
        return QUAR_ERROR_INVALID_PARAMETER;
    plan.owner = static_cast<std::uint32_t>(row->owner);
    plan.group = static_cast<std::uint32_t>(row->group);
    plan.mode = static_cast<mode_t>(row->mode);
    plan.modified.tv_sec = static_cast<time_t>(row->modifiedSeconds);
    plan.modified.tv_nsec = static_cast<long>(row->modifiedNanoseconds);
    if (caller && !CouldHaveRead(*caller, groups, *row)) return QUAR_ERROR_ACCESS_DENIED;
    if (checkOnly) return caller ? CheckDestinationAsCaller(plan, *caller, groups) : CheckDestination(plan);

    result = OpenContentFile(location->items.Get(), id, plan.content, plan.header);
    if (result != QUAR_ERROR_NONE) return result;
    const UniqueFd content(plan.content);
    plan.buffer.resize(RestoreBufferSize);
    result = caller ? RestoreAsCaller(plan, *caller, groups) : WriteRestoredFile(plan);
    if (result != QUAR_ERROR_NONE) return result;

    // The file is back; only now may the record go. Should the index fail here, the record stays: a second
    // restore then finds the file there, which loses nothing.
    result = IndexCall([&] { location->index->Remove(id, RecordRow::Stored); });
    if (result != QUAR_ERROR_NONE) return result;
    ::unlinkat(location->items.Get(), id.c_str(), 0);
    return QUAR_ERROR_NONE;
}

std::int32_t Store::Delete(const std::string& id) {
    if (!IsRecordId(id)) return QUAR_ERROR_INVALID_PARAMETER;
    const std::shared_ptr<Location> location = CurrentLocation();
    if (!location) return QUAR_ERROR_FOLDER_NOT_SET;
    if (!Claim(id)) return QUAR_ERROR_NOT_FOUND;
    bool removed = false;
    const std::int32_t result = IndexCall([&] { removed = location->index->Remove(id, RecordRow::Stored); });
    if (removed) ::unlinkat(location->items.Get(), id.c_str(), 0);
    Unclaim(id);
    if (result != QUAR_ERROR_NONE) return result;
    return removed ? QUAR_ERROR_NONE : QUAR_ERROR_NOT_FOUND;
}

std::int32_t Store::DeleteAll() {
    const std::shared_ptr<Location> location = CurrentLocation();
    if (!location) return QUAR_ERROR_FOLDER_NOT_SET;
    std::vector<std::string> ids;
    const std::int32_t result = IndexCall([&] { ids = location->index->RemoveAllStored(); });
    if (result != QUAR_ERROR_NONE) return result;
    if (ids.empty()) return QUAR_ERROR_NO_MORE_FILES;
    for (const std::string& id : ids)
        if (IsRecordId(id)) ::unlinkat(location->items.Get(), id.c_str(), 0);
    return QUAR_ERROR_NONE;
}

QuarData* Store::KeepLoose(std::unique_ptr<DataBlock> block) {
    std::lock_guard<std::mutex> lock(mutex_);
    loose_.push_back(std::move(block));
    return &loose_.back()->data;
}

bool Store::ReleaseLoose(QuarData* data) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = std::find_if(loose_.begin(), loose_.end(),
                                    [&](const std::unique_ptr<DataBlock>& block) { return &block->data == data; });
    if (found == loose_.end()) return false;
    loose_.erase(found);
    return true;
}

}  // namespace QuarantineStore
