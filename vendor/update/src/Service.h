#pragma once

#include "Manifest.h"
#include "VendorSdk/UpdateService.h"

#include "FileSystemHelper/Descriptor.h"

#include <boost/filesystem/path.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace UpdateService {

// One update service object: downloads a database into "<local folder>/.partial" after checking its signed
// manifest, then installs it so that the local folder holds every file of the manifest, the manifest and its
// signature, all synced. The local folder is the caller's fresh target; the original folder (the definitions in
// use) is only read, never written.
//
// Threads: SetOption, Download and Install are called by one thread at a time (the updater's worker). Stop may
// come from any thread at any time; it only sets a flag that the transfer's progress function and the steps
// between files read, so it never waits for them.
class Service final : public BDUpdateServiceInterface {
  public:
    std::int32_t SetOption(std::int32_t option, const void* value) override;
    std::int32_t Download() override;
    std::int32_t Install() override;
    std::int32_t Stop() override;

    ~Service() override = default;

  private:
    // What a download leaves for the install.
    struct Pending {
        std::string manifestText;
        std::string signature;
        std::vector<ManifestFile> downloaded;  // in .partial, checked and synced
        std::vector<ManifestFile> unchanged;   // to be copied from the original folder
    };

    std::int32_t Callback(std::int32_t event, void* data);
    std::int32_t DownloadFiles(class Transfer& transfer, int partial, Pending& pending);
    std::int32_t DownloadFile(class Transfer& transfer, int partial, const ManifestFile& file,
                              std::uint64_t& downloaded);
    bool IsUnchanged(int original, const ManifestFile& file) const;
    std::int32_t CheckOriginalSequence(const Manifest& manifest) const;

    std::string server_;
    boost::filesystem::path localFolder_;
    boost::filesystem::path originalFolder_;
    std::int32_t connectTimeout_ = 60;
    std::int32_t ioTimeout_ = 60;
    bool usePatches_ = true;
    BDUpdateCallbackFunction callback_ = nullptr;
    void* context_ = nullptr;

    std::atomic<bool> stop_{false};
    // Set by a download that found files to install, taken by the install.
    std::unique_ptr<Pending> pending_;
};

}  // namespace UpdateService
