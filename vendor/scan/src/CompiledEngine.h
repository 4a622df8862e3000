#pragma once

#include "EngineLimits.h"
#include "EngineProcesses.h"
#include "UniqueFd.h"

#include <boost/filesystem/path.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace ScanEngine {

// One libclamav engine compiled from the signature databases of a definitions folder, in processes of its own
// (EngineProcesses): scans from any number of threads each take one of its workers. Each scan holds a reference,
// so an engine retired by a reload lives (with its processes) until its last scan ends. Freeing it ends its
// processes and removes the folder where they extracted archive members.
//
// The engine holds an exclusive flock on its extraction folder for its whole life: a folder whose lock can be
// taken belongs to no live engine (its process ended, even by kill -9), so a later start may remove it.
// Threads: folderMutex_ guards the folder's lock descriptor, replaced when the folder is made again.
class CompiledEngine {
  public:
    // The limits of one scan call, the same for every instance (instance options can only narrow them). They
    // bound what a bomb can make the engine extract into its temporary folder: at most MaxScanSize per scan.
    static constexpr std::uint64_t MaxScanSize = EngineLimits::MaxScanSize;
    static constexpr std::uint64_t MaxFileSize = EngineLimits::MaxFileSize;

    // Builds the engine of a definitions folder (bytes of its path); its extracted files go to a new folder
    // below temporaryRoot. A THREAT_SCANNER_* result; on 0 the engine is set.
    static std::int32_t Build(const std::string& definitionsFolder, const boost::filesystem::path& temporaryRoot,
                              std::shared_ptr<const CompiledEngine>& engine);

    ~CompiledEngine();
    CompiledEngine(const CompiledEngine&) = delete;
    CompiledEngine& operator=(const CompiledEngine&) = delete;

    EngineProcesses& Processes() const { return *processes_; }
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
    CompiledEngine(std::unique_ptr<EngineProcesses> processes, boost::filesystem::path temporaryFolder,
                   UniqueFd folderLock);

    std::unique_ptr<EngineProcesses> processes_;
    const pid_t owner_;
    boost::filesystem::path temporaryFolder_;
    mutable std::mutex folderMutex_;
    mutable UniqueFd folderLock_;
    std::uint32_t signatureCount_ = 0;
    std::uint32_t releaseTime_ = 0;

    static std::atomic<int> liveCount_;
};

}  // namespace ScanEngine
