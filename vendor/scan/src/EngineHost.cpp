#include "EngineHost.h"

#include "EngineLog.h"
#include "EngineProcesses.h"
#include "EngineState.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "ScanSession.h"
#include "VendorSdk/ThreatScanner.h"

#include <boost/filesystem/operations.hpp>

#include <sys/stat.h>
#include <unistd.h>

namespace ScanEngine {

namespace {

const QuarantineStoreHandle* UsableStore(void* handle) {
    const auto* store = static_cast<const QuarantineStoreHandle*>(handle);
    if (!store || store->size < sizeof(QuarantineStoreHandle) || !store->AddFileAt || !store->AddFileCopy ||
        !store->AddFileAtAs)
        return nullptr;
    return store;
}

}  // namespace

EngineHost& EngineHost::Get() {
    static EngineHost host;
    return host;
}

boost::filesystem::path EngineHost::TemporaryRoot() { return CorvaneCommon::DataFolder() / "ScanEngineTemp"; }

std::int32_t EngineHost::PrepareTemporaryRoot(const boost::filesystem::path& root) {
    // Checked at every start, before anything is made in it.
    if (!CompiledEngine::PrepareTemporaryRoot(root)) {
        EngineLog::Get().Write(EngineLog::Error,
                               "the temporary root is not a 0700 folder of the engine's own. path=" + root.string());
        return THREAT_SCANNER_TMP_PATH;
    }
    // A process's first start in a root finds there what earlier processes left, and no engine of its own yet.
    if (cleanedRoots_.insert(root).second) CompiledEngine::RemoveAbandonedFolders(root);
    // Engines that were given no root extracted below the data folder; what they left goes too.
    const boost::filesystem::path ownRoot = TemporaryRoot();
    struct stat status {};
    if (root != ownRoot && ::lstat(ownRoot.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
        status.st_uid == ::geteuid() && cleanedRoots_.insert(ownRoot).second)
        CompiledEngine::RemoveAbandonedFolders(ownRoot);
    return THREAT_SCANNER_SUCCESS;
}

std::int32_t EngineHost::Initialize(const std::string& definitionsFolder, void* quarantineHandle,
                                    const std::string& temporaryRoot) {
    std::lock_guard<std::mutex> start(startMutex_);
    const boost::filesystem::path root =
        temporaryRoot.empty() ? TemporaryRoot() : boost::filesystem::path(temporaryRoot);
    // libclamav resolves a relative folder against the working folder, which is no folder of the engine's.
    if (!root.is_absolute()) return THREAT_SCANNER_TMP_PATH;
    if (const std::int32_t result = PrepareTemporaryRoot(root); result != THREAT_SCANNER_SUCCESS) return result;
    {
        // A full signature set costs over a gigabyte once compiled: never build a third engine beside the
        // current one and one that a scan still holds.
        std::lock_guard<std::mutex> lock(mutex_);
        if (CompiledEngine::LiveCount() >= 2) return THREAT_SCANNER_BUSY;
    }
    std::shared_ptr<const CompiledEngine> engine;
    if (const std::int32_t result = CompiledEngine::Build(definitionsFolder, root, engine);
        result != THREAT_SCANNER_SUCCESS)
        return result;
    std::shared_ptr<const CompiledEngine> replaced;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        replaced = std::move(current_);
        current_ = std::move(engine);
        quarantine_ = UsableStore(quarantineHandle);
    }
    // Verdicts the minifilter keeps were given on the replaced definitions.
    if (minifilter_) minifilter_->SetOption(GZFLT_OPTION_CLEAR_SCAN_CACHE, 1);
    // A new engine's processes run: an engine that had failed judges again.
    EngineState::Get().Changed();
    // The replaced engine goes here unless a scan still holds it; never under the lock.
    return THREAT_SCANNER_SUCCESS;
}

void EngineHost::MinifilterIntegration(_GZFLT_FUNCTIONS* functions) {
    std::lock_guard<std::mutex> start(startMutex_);
    minifilter_ = functions;
    TrustedProcesses::Get().Minifilter(functions);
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
