#include "EngineHost.h"

#include "CorvaneCommon/ProductFolder.h"
#include "ScanSession.h"
#include "VendorSdk/ThreatScanner.h"

#include <boost/filesystem/operations.hpp>

#include <clamav.h>
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace ScanEngine {

namespace {

// The engine stays silent; its verdicts travel through the scan calls.
void DropMessage(enum cl_msg, const char*, const char*, void*) {}

std::int32_t InitializeLibrary() {
    static std::once_flag once;
    static cl_error_t result = CL_SUCCESS;
    std::call_once(once, [] {
        cl_set_clcb_msg(DropMessage);
        result = cl_init(CL_INIT_DEFAULT);
    });
    return result == CL_SUCCESS ? THREAT_SCANNER_SUCCESS : THREAT_SCANNER_COULD_NOT_INITIALIZE;
}

const QuarantineStoreHandle* UsableStore(void* handle) {
    const auto* store = static_cast<const QuarantineStoreHandle*>(handle);
    if (!store || store->size < sizeof(QuarantineStoreHandle) || !store->AddFileAt || !store->AddFileCopy)
        return nullptr;
    return store;
}

// Extraction folders left behind by a process that ended without freeing its engines ("engine-<pid>-...").
void RemoveAbandonedFolders(const boost::filesystem::path& root) {
    DIR* directory = ::opendir(root.c_str());
    if (!directory) return;
    std::vector<std::string> abandoned;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (name.rfind("engine-", 0) != 0) continue;
        const long pid = std::strtol(name.c_str() + 7, nullptr, 10);
        if (pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            abandoned.push_back(name);
    }
    ::closedir(directory);
    for (const std::string& name : abandoned) {
        boost::system::error_code ignored;
        boost::filesystem::remove_all(root / name, ignored);
    }
}

}  // namespace

EngineHost& EngineHost::Get() {
    static EngineHost host;
    return host;
}

boost::filesystem::path EngineHost::TemporaryRoot() { return CorvaneCommon::DataFolder() / "ScanEngineTemp"; }

std::int32_t EngineHost::PrepareTemporaryRoot() {
    const boost::filesystem::path root = TemporaryRoot();
    boost::system::error_code error;
    boost::filesystem::create_directories(root.parent_path(), error);
    if (::mkdir(root.c_str(), 0700) != 0 && errno != EEXIST) return THREAT_SCANNER_TMP_PATH;
    // Extracted archive members are malware: only the engine's own user may reach them, and the folder must be
    // a real folder of that user, not a link someone planted. Checked at every start, before anything is made
    // in it.
    struct stat status {};
    if (::lstat(root.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        return THREAT_SCANNER_TMP_PATH;
    if ((status.st_mode & 07777) != 0700 && ::chmod(root.c_str(), 0700) != 0) return THREAT_SCANNER_TMP_PATH;
    if (!abandonedFoldersRemoved_) {
        RemoveAbandonedFolders(root);
        abandonedFoldersRemoved_ = true;
    }
    return THREAT_SCANNER_SUCCESS;
}

std::int32_t EngineHost::Initialize(const std::string& definitionsFolder, void* quarantineHandle) {
    std::lock_guard<std::mutex> start(startMutex_);
    if (const std::int32_t result = InitializeLibrary(); result != THREAT_SCANNER_SUCCESS) return result;
    if (const std::int32_t result = PrepareTemporaryRoot(); result != THREAT_SCANNER_SUCCESS) return result;
    {
        // A full signature set costs over a gigabyte once compiled: never build a third engine beside the
        // current one and one that a scan still holds.
        std::lock_guard<std::mutex> lock(mutex_);
        if (CompiledEngine::LiveCount() >= 2) return THREAT_SCANNER_BUSY;
    }
    std::shared_ptr<const CompiledEngine> engine;
    if (const std::int32_t result = CompiledEngine::Build(definitionsFolder, TemporaryRoot(), engine);
        result != THREAT_SCANNER_SUCCESS)
        return result;
    std::shared_ptr<const CompiledEngine> replaced;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        replaced = std::move(current_);
        current_ = std::move(engine);
        quarantine_ = UsableStore(quarantineHandle);
    }
    // The replaced engine goes here unless a scan still holds it; never under the lock.
    return THREAT_SCANNER_SUCCESS;
}

std::int32_t EngineHost::Uninitialize() {
    std::lock_guard<std::mutex> start(startMutex_);
    std::shared_ptr<const CompiledEngine> retired;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!current_) return THREAT_SCANNER_INIT_REQUIRED;
        retired = std::move(current_);
        quarantine_ = nullptr;
    }
    return THREAT_SCANNER_SUCCESS;
}

std::shared_ptr<const CompiledEngine> EngineHost::Current() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return current_;
}

const QuarantineStoreHandle* EngineHost::QuarantineStore() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return quarantine_;
}

}  // namespace ScanEngine
