#pragma once

#include "UniqueFd.h"

#include <boost/filesystem/path.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

struct cl_engine;

namespace ScanEngine {

// One libclamav engine compiled from the signature databases of a definitions folder. Scans share it read-only
// from any number of threads; each scan holds a reference, so an engine retired by a reload lives until its last
// scan ends. Freeing it also removes the folder where it extracted archive members.
//
// The engine holds an exclusive flock on its extraction folder for its whole life: a folder whose lock can be
// taken belongs to no live engine (its process ended, even by kill -9), so a later start may remove it.
// Threads: folderMutex_ guards the folder's lock descriptor, replaced when the folder is made again.
class CompiledEngine {
  public:
    // The limits of one scan call, the same for every instance (instance options can only narrow them). They
    // bound what a bomb can make the engine extract into its temporary folder: at most MaxScanSize per scan.
    static constexpr std::uint64_t MaxScanSize = 40ull << 20;
    static constexpr std::uint64_t MaxFileSize = 32ull << 20;
    static constexpr std::uint32_t MaxRecursion = 16;
    static constexpr std::uint32_t MaxFiles = 10000;
    static constexpr std::uint32_t MaxScanTimeMilliseconds = 120000;

    // Builds the engine of a definitions folder (bytes of its path); its extracted files go to a new folder
    // below temporaryRoot. A THREAT_SCANNER_* result; on 0 the engine is set.
    static std::int32_t Build(const std::string& definitionsFolder, const boost::filesystem::path& temporaryRoot,
                              std::shared_ptr<const CompiledEngine>& engine);

    ~CompiledEngine();
    CompiledEngine(const CompiledEngine&) = delete;
    CompiledEngine& operator=(const CompiledEngine&) = delete;

    const cl_engine* Handle() const { return engine_; }
    const boost::filesystem::path& TemporaryFolder() const { return temporaryFolder_; }

    // Makes sure the extraction folder is there and is still the engine's own 0700 folder, making it (and its
    // root) again when it was removed. False when it is not usable: libclamav would then scan nothing and
    // answer clean.
    bool PrepareTemporaryFolder() const;

    // Makes a temporary root (and its parents) when it is missing. False when the root is not a real folder of
    // the engine's own user closed to everyone else: extracted archive members are malware, and a root someone
    // else planted or may enter is not used (nor changed).
    static bool PrepareTemporaryRoot(const boost::filesystem::path& root);

    // Removes from a temporary root every folder no live engine holds. Folders being made right now are not
    // locked yet; callers run it before their own first engine exists, at the process's first start.
    static void RemoveAbandonedFolders(const boost::filesystem::path& root);
    std::uint32_t SignatureCount() const { return signatureCount_; }
    std::uint32_t ReleaseTime() const { return releaseTime_; }

    // How many engines exist in the process right now (built and not yet freed).
    static int LiveCount() { return liveCount_.load(); }

  private:
    CompiledEngine(cl_engine* engine, boost::filesystem::path temporaryFolder, UniqueFd folderLock);

    cl_engine* engine_;
    boost::filesystem::path temporaryFolder_;
    mutable std::mutex folderMutex_;
    mutable UniqueFd folderLock_;
    std::uint32_t signatureCount_ = 0;
    std::uint32_t releaseTime_ = 0;

    static std::atomic<int> liveCount_;
};

}  // namespace ScanEngine
