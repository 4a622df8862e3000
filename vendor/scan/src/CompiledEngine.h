#pragma once

#include <boost/filesystem/path.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

struct cl_engine;

namespace ScanEngine {

// One libclamav engine compiled from the signature databases of a definitions folder. Scans share it read-only
// from any number of threads; each scan holds a reference, so an engine retired by a reload lives until its last
// scan ends. Freeing it also removes the folder where it extracted archive members.
class CompiledEngine {
  public:
    // Builds the engine of a definitions folder (bytes of its path); its extracted files go to a new folder
    // below temporaryRoot. A THREAT_SCANNER_* result; on 0 the engine is set.
    static std::int32_t Build(const std::string& definitionsFolder, const boost::filesystem::path& temporaryRoot,
                              std::shared_ptr<const CompiledEngine>& engine);

    ~CompiledEngine();
    CompiledEngine(const CompiledEngine&) = delete;
    CompiledEngine& operator=(const CompiledEngine&) = delete;

    const cl_engine* Handle() const { return engine_; }
    std::uint32_t SignatureCount() const { return signatureCount_; }
    std::uint32_t ReleaseTime() const { return releaseTime_; }

    // How many engines exist in the process right now (built and not yet freed).
    static int LiveCount() { return liveCount_.load(); }

  private:
    CompiledEngine(cl_engine* engine, boost::filesystem::path temporaryFolder);

    cl_engine* engine_;
    boost::filesystem::path temporaryFolder_;
    std::uint32_t signatureCount_ = 0;
    std::uint32_t releaseTime_ = 0;

    static std::atomic<int> liveCount_;
};

}  // namespace ScanEngine
