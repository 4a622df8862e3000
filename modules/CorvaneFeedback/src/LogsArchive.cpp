/*
 * Builds a zip of log files straight into the caller's byte vector. CreateLogsAttach gives minizip
 * a set of callbacks over a MemoryFile, then Walk adds the folder's logs, the sender's program
 * logs and finally the notes gathered on the way. A false from any step means the whole archive is
 * refused and travels up to CreateLogsAttach, while a file or folder that is merely skipped
 * returns true and the walk goes on. The cancel and overflow flags then tell why an archive was
 * refused.
 */
#include "LogsArchive.h"

#include "FileSystemHelper/Descriptor.h"
#include "FileSystemHelper/LogFiles.h"
#include "FileSystemHelper/OpenObject.h"
#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"

#include <minizip/zip.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace CorvaneFeedback {
namespace Detail {

namespace {

constexpr const wchar_t* Component = L"CorvaneFeedback";
constexpr int DepthLimit = 8;

// The archive's bytes, written by the zip library through the callbacks below. A write that would pass the cap
// fails, which makes the zip library fail the entry at once.
struct MemoryFile {
    std::vector<unsigned char>& bytes;
    std::size_t cap;
    std::size_t position = 0;
    // Kept apart from the zip library's error code so that CreateLogsAttach can tell a full
    // archive from another failure.
    bool overflow = false;
};

// The file name is ignored: the MemoryFile passed as `opaque` becomes the stream the other
// callbacks receive.
voidpf Open(voidpf opaque, const void*, int) { return opaque; }

uLong Write(voidpf, voidpf stream, const void* data, uLong size) {
    auto& file = *static_cast<MemoryFile*>(stream);
    // With a cap of 100 and position 90, a write of 10 bytes fits and one of 11 is refused whole.
    if (file.position + size > file.cap) {
        file.overflow = true;
        return 0;
    }
    // Grows only when writing past the end. The zip library seeks back to fill in an entry's
    // checksum and sizes, and those writes must overwrite in place.
    if (file.position + size > file.bytes.size()) file.bytes.resize(file.position + size);
    std::memcpy(file.bytes.data() + file.position, data, size);
    file.position += size;
    return size;
}

uLong Read(voidpf, voidpf, void*, uLong) { return 0; }

ZPOS64_T Tell(voidpf, voidpf stream) { return static_cast<MemoryFile*>(stream)->position; }

// Any origin other than current or end counts from the start. A target past the bytes written
// gives -1, so the vector never has a gap.
long Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto& file = *static_cast<MemoryFile*>(stream);
    ZPOS64_T base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = file.position;
    if (origin == ZLIB_FILEFUNC_SEEK_END) base = file.bytes.size();
    if (base + offset > file.bytes.size()) return -1;
    file.position = static_cast<std::size_t>(base + offset);
    return 0;
}

int Close(voidpf, voidpf) { return 0; }

int Error(voidpf, voidpf) { return 0; }

// A name from the folder made fit for the log.
std::wstring LogName(const std::string& name) {
    std::string safe;
    // Control characters such as a newline are dropped so that a file name cannot start a log line
    // of its own. Bytes from 0x80 up stay, which keeps UTF-8 names whole; the cast matters where
    // char is signed.
    for (const char c : name)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) safe += c;
    return StringHelper::ToWide(safe);
}

class Walk {
  public:
    Walk(zipFile zip, const Sender& sender, const LogsArchiveLimits& limits)
        : zip_(zip), sender_(sender), limits_(limits) {}

    bool AddNotes() {
        // No limits hit means no notes.txt at all.
        if (notes_.empty()) return true;
        if (!Begin("notes.txt")) return false;
        const bool written = zipWriteInFileInZip(zip_, notes_.data(), static_cast<unsigned>(notes_.size())) == ZIP_OK;
        return zipCloseFileInZip(zip_) == ZIP_OK && written;
    }

    bool Cancelled() const { return cancelled_; }
    // What was cut or left out for the limits, one line each.
    const std::string& Notes() const { return notes_; }

    // False when the archive must be refused (it would pass the cap, or the zip library failed).
    bool Folder(int folder, const std::string& prefix, int depth) {
        // closedir also closes the descriptor behind the listing, so a duplicate is listed and
        // `folder` stays open for the Entry calls below. A folder that cannot be listed is
        // skipped.
        const int listing = ::dup(folder);
        if (listing < 0) return true;
        DIR* const directory = ::fdopendir(listing);
        if (!directory) {
            ::close(listing);
            return true;
        }
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(directory)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(directory);
        // readdir gives no fixed order; sorting makes the entry order, and which files get the
        // read budget first, repeatable.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            if (!Entry(folder, prefix, name, depth)) return false;
        return true;
    }

    // The sender's own program logs, which the sender's program read as that user and sent with the form: each an
    // entry below "programs\", and a note for one the program cut. False when the archive must be refused.
    bool ProgramLogs(const std::vector<ProgramLog>& logs) {
        for (const ProgramLog& log : logs) {
            const std::string entry = "programs\\" + log.name;
            if (!Begin(entry)) return false;
            // Asked once per log. A cancel skips the write, closes the entry and returns false,
            // with cancelled_ marking it as a stop and not a failure.
            if (limits_.cancelled && limits_.cancelled()) cancelled_ = true;
            const bool written =
                !cancelled_ &&
                zipWriteInFileInZip(zip_, log.content.data(), static_cast<unsigned>(log.content.size())) == ZIP_OK;
            if (zipCloseFileInZip(zip_) != ZIP_OK || !written) return false;
            // With 1000 bytes of content and a size of 5000, the note reads "the last 1000 of 5000
            // bytes".
            if (log.content.size() < log.size)
                notes_ += entry + ": the last " + std::to_string(log.content.size()) + " of " +
                          std::to_string(log.size) + " bytes\n";
        }
        return true;
    }

  private:
    bool Entry(int folder, const std::string& prefix, const std::string& name, int depth) {
        struct stat status {};
        // A link is described as itself, not as its target, so it fails the regular-file test
        // below. A name that has vanished since the listing is skipped.
        if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return true;
        if (S_ISDIR(status.st_mode)) {
            // The logs folder is depth 1, so files in a folder at depth 8 are still taken, but its
            // subfolders are not.
            if (depth >= DepthLimit) {
                CORVANE_LOG(Component, Logger::LevelInfo, L"left out, too deep: " << LogName(prefix + name));
                return true;
            }
            const FileSystemHelper::OpenedObject child =
                FileSystemHelper::OpenObjectBelow(folder, name, FileSystemHelper::Opening::Folder);
            // `child` keeps the descriptor open for the whole recursion. One that could not be
            // opened is skipped; only a refusal from inside passes on false.
            return !child.descriptor.Valid() || Folder(child.descriptor.Get(), prefix + name + "\\", depth + 1);
        }
        // A second hard link would let a name here stand for a file that also lives outside this
        // folder.
        if (!S_ISREG(status.st_mode) || status.st_nlink != 1) {
            CORVANE_LOG(Component, Logger::LevelInfo, L"left out: " << LogName(prefix + name));
            return true;
        }
        if (!FileSystemHelper::IsLogName(name) || !MayGo(status.st_uid)) return true;
        struct stat opened {};
        const FileSystemHelper::Descriptor file = FileSystemHelper::OpenLogFile(folder, name, opened);
        // The name may have been given to another file between the status call and the opening; a
        // different inode number shows that.
        if (file.Get() < 0 || opened.st_ino != status.st_ino) {
            CORVANE_LOG(Component, Logger::LevelInfo, L"left out, changed while read: " << LogName(prefix + name));
            return true;
        }
        const std::string entry = prefix + name;
        if (FileSystemHelper::IsSparse(opened)) {
            // st_blocks counts units of 512 bytes, so 8 blocks are reported as 4096 occupied.
            notes_ += entry + ": left out, sparse (" + std::to_string(opened.st_size) + " bytes, " +
                      std::to_string(static_cast<std::uint64_t>(opened.st_blocks) * 512) + " occupied)\n";
            CORVANE_LOG(Component, Logger::LevelInfo, L"left out, sparse: " << LogName(entry));
            return true;
        }
        // Checked before the entry is begun, so files after the budget is spent leave a note and
        // not an empty entry.
        if (read_ >= limits_.readBudget) {
            notes_ += entry + ": left out, the archive read " + std::to_string(read_) + " bytes already\n";
            return true;
        }
        return Add(file.Get(), entry, static_cast<std::uint64_t>(opened.st_size));
    }

    // The service's own logs name other users' files: they go for root and administrators only. Nothing else of the
    // service's folder is any user's.
    bool MayGo(uid_t owner) const { return owner == ::geteuid() && sender_.serviceLogs; }

  private:
    bool Begin(const std::string& name) {
        zip_fileinfo info{};  // no time, no attributes
        // Negative window bits give raw deflate data without a zlib header, as the zip format
        // needs.
        return zipOpenNewFileInZip3_64(zip_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                       Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0,
                                       0) == ZIP_OK;
    }

    bool Add(int file, const std::string& name, std::uint64_t size) {
        if (!Begin(name)) return false;
        char buffer[65536];
        bool written = true;
        std::size_t taken = 0;
        bool cut = false;
        for (;;) {
            if (limits_.cancelled && limits_.cancelled()) {
                cancelled_ = true;
                written = false;
                break;
            }
            // The inner min calls keep the unsigned subtractions from wrapping below zero. With a
            // cap of 10485760, 10450000 bytes taken and enough budget left, 35760 bytes are
            // allowed; once those are read, the next round allows 0 and marks the file cut.
            const std::size_t allowed = std::min({sizeof buffer, limits_.cap - std::min(limits_.cap, taken),
                                                  limits_.readBudget - std::min(limits_.readBudget, read_)});
            if (allowed == 0) {
                cut = true;
                break;
            }
            const ssize_t got = ::read(file, buffer, allowed);
            if (got < 0 && errno == EINTR) continue;
            // End of file and a read error both stop here with `written` still true, so the entry
            // keeps what was read.
            if (got <= 0) break;
            taken += static_cast<std::size_t>(got);
            read_ += static_cast<std::size_t>(got);
            if (limits_.afterReadForTesting) limits_.afterReadForTesting(static_cast<std::size_t>(got));
            if (zipWriteInFileInZip(zip_, buffer, static_cast<unsigned>(got)) != ZIP_OK) {
                written = false;
                break;
            }
        }
        // A file that ends exactly at the limit is whole.
        if (cut && taken >= size) cut = false;
        if (cut) notes_ += name + ": cut after " + std::to_string(taken) + " of " + std::to_string(size) + " bytes\n";
        // The entry is closed even after a failed write or a cancel, so that none is open when
        // zipClose runs.
        return zipCloseFileInZip(zip_) == ZIP_OK && written;
    }

    zipFile zip_;
    const Sender& sender_;
    const LogsArchiveLimits& limits_;
    // Bytes read over all folder files, unlike `taken` in Add, which starts at zero for each file.
    std::size_t read_ = 0;
    bool cancelled_ = false;
    std::string notes_;
};

}  // namespace

bool CreateLogsAttach(const boost::filesystem::path& logs, const Sender& sender,
                      const std::vector<ProgramLog>& programs, std::vector<unsigned char>& archive,
                      const LogsArchiveLimits& limits) {
    const std::size_t cap = limits.cap;
    archive.clear();
    const FileSystemHelper::Descriptor folder(::open(logs.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.Get() < 0) {
        CORVANE_LOG(
            Component, Logger::LevelError,
            L"couldn't open the logs folder " << logs.wstring() << L": " << StringHelper::ToWide(std::strerror(errno)));
        return false;
    }
    // Refers to the caller's vector, so the zip grows there directly. This object must live until
    // zipClose, which still writes through it.
    MemoryFile file{archive, cap};
    zlib_filefunc64_def functions{};
    functions.zopen64_file = &Open;
    functions.zread_file = &Read;
    functions.zwrite_file = &Write;
    functions.ztell64_file = &Tell;
    functions.zseek64_file = &Seek;
    functions.zclose_file = &Close;
    functions.zerror_file = &Error;
    functions.opaque = &file;
    const zipFile zip = zipOpen2_64("logs.zip", APPEND_STATUS_CREATE, nullptr, &functions);
    if (!zip) {
        CORVANE_LOG(Component, Logger::LevelError, L"Could not create logs zip file.");
        return false;
    }
    Walk walk(zip, sender, limits);
    // The notes go last because both earlier steps add to them; the first refusal skips the rest.
    const bool walked = walk.Folder(folder.Get(), std::string(), 1) && walk.ProgramLogs(programs) && walk.AddNotes();
    // Runs even after a refused walk, to free the zip handle. It also writes the central
    // directory, which can itself pass the cap, so the checks come after it.
    const bool closed = zipClose(zip, nullptr) == ZIP_OK;
    // A cancel and an overflow also leave `walked` or `closed` false, so they are tested before
    // the general failure to log the real reason.
    if (walk.Cancelled()) {
        CORVANE_LOG(Component, Logger::LevelInfo, L"The logs zip file was stopped.");
        archive.clear();
        return false;
    }
    if (file.overflow) {
        CORVANE_LOG(Component, Logger::LevelInfo,
                    L"Logs zip file size is too big. It would pass " << cap << L" bytes; the form goes without logs.");
        archive.clear();
        return false;
    }
    if (!walked || !closed) {
        CORVANE_LOG(Component, Logger::LevelError, L"Could not create logs zip file.");
        archive.clear();
        return false;
    }
    // With nothing to add this is still true, and the archive is a valid zip without entries.
    return true;
}

}  // namespace Detail
}  // namespace CorvaneFeedback
