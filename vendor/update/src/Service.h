#pragma once

#include "Manifest.h"
#include "VendorSdk/UpdateService.h"

#include "FileSystemHelper/Descriptor.h"

#include <boost/filesystem/path.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace UpdateService {

// One update service object: downloads a database into "<local folder>/.partial" after checking its signed
// manifest, then installs it so that the local folder holds every file of the manifest, the manifest and its
// signature, all synced. The local folder is the caller's fresh target; the original folder (the definitions in
// use) is only read, never written.
//
// Threads: SetOption, Download and Install are called by one thread at a time (the updater's worker). Stop may
// come from any thread at any time; it only sets a flag that the transfers' progress functions and the steps
// between files read, so it never waits for them. A download runs up to four transfers on threads of its own
// (joined before it returns); they call the callback one at a time under callbackLock_, so events 40, 70 and 80
// may come from any of them.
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
    std::int32_t DownloadFiles(const std::vector<ManifestFile>& missing, int partial, Pending& pending);
    std::int32_t DownloadFile(class Transfer& transfer, int partial, const ManifestFile& file, std::uint64_t& received);
    // Adds to the bytes downloaded so far and reports the sum (event 70), under the callback lock, so that the
    // sums reach the callback in increasing order whichever transfer received the bytes.
    void Received(std::uint64_t bytes);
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
    // The callback is called by one transfer at a time; downloaded_ is the sum event 70 reports.
    std::mutex callbackLock_;
    std::uint64_t downloaded_ = 0;
    // Set by a download that found files to install, taken by the install.
    std::unique_ptr<Pending> pending_;
};

}  // namespace UpdateService
