/*
 * Builds an engine in a new private folder and ties folder, lock and processes to one object's
 * life. Build makes the folder, locks it and then starts the processes, removing the folder again
 * when a later step fails. The lock marks the folder as in use, which is how
 * RemoveAbandonedFolders tells a live engine's folder from a leftover. Destruction ends the
 * processes before it removes the folder.
 */
#include "CompiledEngine.h"

#include "EngineLog.h"
#include "ScanSession.h"
#include "VendorSdk/ThreatScanner.h"

#include <boost/filesystem/operations.hpp>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ScanEngine {

namespace {

// Build names its folders with this and RemoveAbandonedFolders looks at no others, so anything
// else in the root stays.
const char* const FolderPrefix = "engine-";

// A real folder (not a link) of the engine's own user that no one else may enter.
bool IsOwnPrivateFolder(const boost::filesystem::path& path) {
    struct stat status {};
    // No permission bit for group or others may be set: 0700 & 077 is 0 and passes, 0750 leaves
    // 050 and is refused.
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
           (status.st_mode & 077) == 0;
}

// The folder opened without following a link, with its exclusive lock taken; invalid when either fails (the lock
// without waiting: a held lock means a live engine).
UniqueFd LockFolder(const boost::filesystem::path& path) {
    UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // An flock belongs to the opening, not to the process, so a second open of a live engine's
    // folder fails here even in the process that holds the lock.
    if (folder.Valid() && ::flock(folder.Get(), LOCK_EX | LOCK_NB) != 0) folder.Reset();
    return folder;
}

}  // namespace

std::atomic<int> CompiledEngine::liveCount_{0};

CompiledEngine::CompiledEngine(std::unique_ptr<EngineProcesses> processes, boost::filesystem::path temporaryFolder,
                               UniqueFd folderLock)
    : processes_(std::move(processes)),
      owner_(::getpid()),
      temporaryFolder_(std::move(temporaryFolder)),
      folderLock_(std::move(folderLock)) {
    ++liveCount_;
}

bool CompiledEngine::PrepareTemporaryRoot(const boost::filesystem::path& root) {
    boost::system::error_code ignored;
    boost::filesystem::create_directories(root.parent_path(), ignored);
    // mkdir gives the mode as it creates the folder, so it is at no moment open to others. One
    // that exists already is left as it is and judged by the check below.
    if (::mkdir(root.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return IsOwnPrivateFolder(root);
}

void CompiledEngine::RemoveAbandonedFolders(const boost::filesystem::path& root) {
    DIR* directory = ::opendir(root.c_str());
    if (!directory) return;
    // The names are gathered first, so that nothing is removed from the root while readdir still
    // walks it.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (name.rfind(FolderPrefix, 0) == 0) names.push_back(name);
    }
    ::closedir(directory);
    for (const std::string& name : names) {
        const boost::filesystem::path folder = root / name;
        // Held until the end of this pass, and so during the whole removal.
        const UniqueFd lock = LockFolder(folder);
        if (!lock.Valid()) continue;  // a live engine's, or not a folder
        boost::system::error_code error;
        const auto removed = boost::filesystem::remove_all(folder, error);
        EngineLog::Get().Write(error ? EngineLog::Error : EngineLog::Information,
                               "removed what an ended engine left in its temporary folder. path=" + folder.string() +
                                   ". entries=" + std::to_string(error ? 0 : removed) +
                                   (error ? ". error: " + error.message() : std::string()));
    }
}

bool CompiledEngine::PrepareTemporaryFolder() const {
    if (IsOwnPrivateFolder(temporaryFolder_)) return true;
    std::lock_guard<std::mutex> lock(folderMutex_);
    // Asked again under the mutex: another thread may have made the folder while this one waited.
    if (IsOwnPrivateFolder(temporaryFolder_)) return true;
    struct stat status {};
    // Only a folder that is missing (ENOENT) is made again. Whatever else stands at the path is
    // left alone, and the answer is false.
    if (::lstat(temporaryFolder_.c_str(), &status) == 0 || errno != ENOENT ||
        !PrepareTemporaryRoot(temporaryFolder_.parent_path()) ||
        (::mkdir(temporaryFolder_.c_str(), 0700) != 0 && errno != EEXIST) || !IsOwnPrivateFolder(temporaryFolder_)) {
        EngineLog::Get().Write(
            EngineLog::Error, "the temporary folder is not the engine's own folder. path=" + temporaryFolder_.string());
        return false;
    }
    // The old descriptor locks the folder that was removed; the new one at the same path needs a
    // lock of its own, or a later start would take it for abandoned.
    folderLock_ = LockFolder(temporaryFolder_);
    EngineLog::Get().Write(EngineLog::Warning,
                           "the temporary folder was gone and has been made again. path=" + temporaryFolder_.string());
    return true;
}

CompiledEngine::~CompiledEngine() {
    // The processes go first: nothing extracts into the folder once it is removed.
    processes_.reset();
    // A forked copy of the process that made the folder leaves it to that process.
    if (::getpid() == owner_) {
        boost::system::error_code ignored;
        // folderLock_ is a member and outlives this body, so the lock is still held while the
        // folder is emptied.
        boost::filesystem::remove_all(temporaryFolder_, ignored);
    }
    --liveCount_;
}

std::int32_t CompiledEngine::Build(const std::string& definitionsFolder, const boost::filesystem::path& temporaryRoot,
                                   std::shared_ptr<const CompiledEngine>& engine) {
    struct stat status {};
    if (::stat(definitionsFolder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return THREAT_SCANNER_PATH_ERROR;

    std::string pattern = (temporaryRoot / (std::string(FolderPrefix) + "XXXXXX")).string();
    // mkdtemp writes the name it chose over the X's in pattern and creates the folder with mode
    // 0700.
    if (!::mkdtemp(pattern.data())) return THREAT_SCANNER_TMP_PATH;
    const boost::filesystem::path temporaryFolder = pattern;
    UniqueFd folderLock = LockFolder(temporaryFolder);

    const auto removeFolder = [&] {
        boost::system::error_code ignored;
        boost::filesystem::remove_all(temporaryFolder, ignored);
    };
    if (!folderLock.Valid()) {
        removeFolder();
        return THREAT_SCANNER_TMP_PATH;
    }
    std::unique_ptr<EngineProcesses> processes;
    if (const std::int32_t result = EngineProcesses::Start(definitionsFolder, temporaryFolder.string(), processes);
        result != THREAT_SCANNER_SUCCESS) {
        removeFolder();
        return result;
    }
    // Both numbers are read before processes is moved into the engine, which leaves this pointer
    // null.
    const std::uint32_t signatures = processes->SignatureCount();
    const std::uint32_t released = processes->ReleaseTime();
    // The constructor is private, out of reach for std::make_shared, hence the plain new.
    std::shared_ptr<CompiledEngine> built(new CompiledEngine(std::move(processes), temporaryFolder, std::move(folderLock)));
    built->signatureCount_ = signatures;
    built->releaseTime_ = released;
    // Set only once everything has succeeded: after a failure the caller's pointer is as it was.
    engine = std::move(built);
    return THREAT_SCANNER_SUCCESS;
}

}  // namespace ScanEngine
