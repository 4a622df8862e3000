#pragma once

#include "VendorSdk/Minifilter.h"

#include "CompiledEngine.h"
#include "VendorSdk/QuarantineStoreHandle.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace ScanEngine {

// The engine of the process: the compiled engine that new scans use, its replacement on reload, and the
// quarantine store given at start. One lock guards the current engine and the store, and is held only to read
// or swap them; starts run one at a time under a second lock and build the new engine outside the first, so
// scans keep starting on the current engine while a new one compiles.
class EngineHost {
  public:
    static EngineHost& Get();

    // Builds the engine of a definitions folder and makes it current. The engine it replaces stays alive for
    // the scans that hold it. At most two engines exist at once: while an engine retired by an earlier start
    // is still held by a scan, THREAT_SCANNER_BUSY. On failure the current engine stays. The engine extracts
    // below the temporary root given (bytes of its path), or below TemporaryRoot() when it is empty.
    std::int32_t Initialize(const std::string& definitionsFolder, void* quarantineHandle,
                            const std::string& temporaryRoot);
    // Retires the current engine; it goes when its last scan ends.
    std::int32_t Uninitialize();

    // The minifilter whose verdicts rest on the engine's definitions: after every successful start the engine
    // clears its verdict cache (option 4), so new definitions judge every file again. Null forgets it. The table
    // must stay valid until it is forgotten.
    void MinifilterIntegration(_GZFLT_FUNCTIONS* functions);

    // The engine a scan starting now uses; empty when there is none.
    std::shared_ptr<const CompiledEngine> Current() const;
    // The quarantine store given at the last successful start, or null.
    const QuarantineStoreHandle* QuarantineStore() const;

    // The folder below the suite's data folder that holds the engines' extraction folders when the host names
    // none.
    static boost::filesystem::path TemporaryRoot();

  private:
    EngineHost() = default;
    std::int32_t PrepareTemporaryRoot(const boost::filesystem::path& root);

    mutable std::mutex mutex_;
    std::mutex startMutex_;
    std::shared_ptr<const CompiledEngine> current_;
    const QuarantineStoreHandle* quarantine_ = nullptr;
    std::set<boost::filesystem::path> cleanedRoots_;  // guarded by startMutex_
    _GZFLT_FUNCTIONS* minifilter_ = nullptr;          // guarded by startMutex_
};

}  // namespace ScanEngine
