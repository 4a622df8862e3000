#include "CompiledEngine.h"

#include "EngineLog.h"
#include "ScanSession.h"
#include "VendorSdk/ThreatScanner.h"

#include <boost/filesystem/operations.hpp>

#include <clamav.h>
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

bool EndsWith(const std::string& text, const char* suffix) {
    const std::size_t length = std::strlen(suffix);
    return text.size() > length && text.compare(text.size() - length, length, suffix) == 0;
}

bool IsContainerDatabase(const std::string& name) { return EndsWith(name, ".cvd") || EndsWith(name, ".cld"); }

// The signature files libclamav reads from a folder, bytecode (.cbc) left out as it is never loaded.
bool IsSignatureDatabase(const std::string& name) {
    static const char* const extensions[] = {".cvd", ".cld", ".cud",  ".db",  ".hdb",  ".hsb",  ".hdu", ".hsu",
                                             ".mdb", ".msb", ".mdu",  ".msu", ".ndb",  ".ndu",  ".ldb", ".ldu",
                                             ".idb", ".cdb", ".crb",  ".pdb", ".gdb",  ".wdb",  ".ftm", ".fp",
                                             ".sfp", ".ign", ".ign2", ".yar", ".yara", ".pwdb", ".imp"};
    for (const char* extension : extensions)
        if (EndsWith(name, extension)) return true;
    return false;
}

// When the definitions were released: the newest build time of the signed containers, or else the newest
// modification time of the signature files.
std::uint32_t ReleaseTimeOf(const std::string& folder) {
    DIR* directory = ::opendir(folder.c_str());
    if (!directory) return 0;
    std::uint32_t built = 0;
    std::uint32_t modified = 0;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (!IsSignatureDatabase(name)) continue;
        const std::string path = folder + "/" + name;
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        modified = std::max(modified, static_cast<std::uint32_t>(status.st_mtime));
        if (IsContainerDatabase(name)) {
            if (cl_cvd* header = cl_cvdhead(path.c_str())) {
                built = std::max(built, static_cast<std::uint32_t>(header->stime));
                cl_cvdfree(header);
            }
        }
    }
    ::closedir(directory);
    return built ? built : modified;
}

const char* const FolderPrefix = "engine-";

// A real folder (not a link) of the engine's own user that no one else may enter.
bool IsOwnPrivateFolder(const boost::filesystem::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
           (status.st_mode & 077) == 0;
}

// The folder opened without following a link, with its exclusive lock taken; invalid when either fails (the lock
// without waiting: a held lock means a live engine).
UniqueFd LockFolder(const boost::filesystem::path& path) {
    UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.Valid() && ::flock(folder.Get(), LOCK_EX | LOCK_NB) != 0) folder.Reset();
    return folder;
}

bool SetNumber(cl_engine* engine, cl_engine_field field, long long value) {
    return cl_engine_set_num(engine, field, value) == CL_SUCCESS;
}

}  // namespace

std::atomic<int> CompiledEngine::liveCount_{0};

CompiledEngine::CompiledEngine(cl_engine* engine, boost::filesystem::path temporaryFolder, UniqueFd folderLock)
    : engine_(engine), temporaryFolder_(std::move(temporaryFolder)), folderLock_(std::move(folderLock)) {
    ++liveCount_;
}

bool CompiledEngine::PrepareTemporaryRoot(const boost::filesystem::path& root) {
    boost::system::error_code ignored;
    boost::filesystem::create_directories(root.parent_path(), ignored);
    if (::mkdir(root.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return IsOwnPrivateFolder(root);
}

void CompiledEngine::RemoveAbandonedFolders(const boost::filesystem::path& root) {
    DIR* directory = ::opendir(root.c_str());
    if (!directory) return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (name.rfind(FolderPrefix, 0) == 0) names.push_back(name);
    }
    ::closedir(directory);
    for (const std::string& name : names) {
        const boost::filesystem::path folder = root / name;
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
    if (IsOwnPrivateFolder(temporaryFolder_)) return true;
    struct stat status {};
    if (::lstat(temporaryFolder_.c_str(), &status) == 0 || errno != ENOENT ||
        !PrepareTemporaryRoot(temporaryFolder_.parent_path()) ||
        (::mkdir(temporaryFolder_.c_str(), 0700) != 0 && errno != EEXIST) || !IsOwnPrivateFolder(temporaryFolder_)) {
        EngineLog::Get().Write(
            EngineLog::Error, "the temporary folder is not the engine's own folder. path=" + temporaryFolder_.string());
        return false;
    }
    folderLock_ = LockFolder(temporaryFolder_);
    EngineLog::Get().Write(EngineLog::Warning,
                           "the temporary folder was gone and has been made again. path=" + temporaryFolder_.string());
    return true;
}

CompiledEngine::~CompiledEngine() {
    cl_engine_free(engine_);
    boost::system::error_code ignored;
    boost::filesystem::remove_all(temporaryFolder_, ignored);
    --liveCount_;
}

std::int32_t CompiledEngine::Build(const std::string& definitionsFolder, const boost::filesystem::path& temporaryRoot,
                                   std::shared_ptr<const CompiledEngine>& engine) {
    struct stat status {};
    if (::stat(definitionsFolder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return THREAT_SCANNER_PATH_ERROR;

    std::string pattern = (temporaryRoot / (std::string(FolderPrefix) + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) return THREAT_SCANNER_TMP_PATH;
    const boost::filesystem::path temporaryFolder = pattern;
    UniqueFd folderLock = LockFolder(temporaryFolder);

    cl_engine* handle = folderLock.Valid() ? cl_engine_new() : nullptr;
    if (!handle) {
        boost::system::error_code ignored;
        boost::filesystem::remove(temporaryFolder, ignored);
        return folderLock.Valid() ? THREAT_SCANNER_ALLOCATING_ENGINE : THREAT_SCANNER_TMP_PATH;
    }
    // From here the engine object owns the handle and the folder, whatever happens next.
    std::shared_ptr<CompiledEngine> built(new CompiledEngine(handle, temporaryFolder, std::move(folderLock)));

    if (cl_engine_set_str(handle, CL_ENGINE_TMPDIR, temporaryFolder.c_str()) != CL_SUCCESS)
        return THREAT_SCANNER_TMP_PATH;
    // libclamav's own defaults would let one archive make it extract 400 MiB; these bound every scan call. What
    // a limit keeps from being scanned is reported, never taken for clean (ScanSession).
    if (!SetNumber(handle, CL_ENGINE_MAX_SCANSIZE, MaxScanSize) ||
        !SetNumber(handle, CL_ENGINE_MAX_FILESIZE, MaxFileSize) ||
        !SetNumber(handle, CL_ENGINE_MAX_RECURSION, MaxRecursion) ||
        !SetNumber(handle, CL_ENGINE_MAX_FILES, MaxFiles) ||
        !SetNumber(handle, CL_ENGINE_MAX_SCANTIME, MaxScanTimeMilliseconds))
        return THREAT_SCANNER_LOADING_ENGINE;
    // libclamav's cache of clean content stays on: identical inner copies (the members of a nested archive) are
    // then scanned once. It is keyed by content alone, so only a scan that looked at everything may add to it;
    // the others keep their verdicts out of it (ScanSession). It goes with the engine, so a reload starts afresh.

    unsigned int signatures = 0;
    if (cl_load(definitionsFolder.c_str(), handle, &signatures, CL_DB_STDOPT & ~CL_DB_BYTECODE) != CL_SUCCESS ||
        signatures == 0)
        return THREAT_SCANNER_LOADING_ENGINE;
    ScanSession::InstallCallbacks(handle);
    const cl_error_t compiled = cl_engine_compile(handle);
    if (compiled == CL_EMEM) return THREAT_SCANNER_NO_MEMORY;
    if (compiled != CL_SUCCESS) return THREAT_SCANNER_LOADING_ENGINE;

    built->signatureCount_ = signatures;
    built->releaseTime_ = ReleaseTimeOf(definitionsFolder);
    engine = std::move(built);
    return THREAT_SCANNER_SUCCESS;
}

}  // namespace ScanEngine
