#pragma once

#include "HiddenList.h"
#include "ScanSink.h"
#include "VendorSdk/RootkitScanner.h"
#include "Views.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace RootkitScanner {

// One scan context (what rkAPI_InitScanEngines hands out): the options and paths of the next scan, and the
// state, statistics and findings of the last one.
//
// Threads: a scan runs on a thread of the context, started by Start. The context joins it at the next Start and
// in its destructor, after asking it to stop; so whoever frees the context (rkAPI_UninitScanEngines, the last
// rkAPI_UninitAPI, the library's unloading) ends the thread. `startMutex_` guards the thread object and is held
// through a whole Start; `mutex_` guards every other member and is never held while waiting for the thread;
// `changed_` wakes a paused scan.
class ScanContext : private ScanSink {
  public:
    ScanContext() = default;
    ~ScanContext() override;
    ScanContext(const ScanContext&) = delete;
    ScanContext& operator=(const ScanContext&) = delete;

    std::int32_t SetOptions(std::uint32_t options);
    std::int32_t AddPath(const std::string& path);
    std::int32_t Start(const Views& views);
    bool Finished();
    std::int32_t FileStatus();
    std::int32_t ProcessStatus();
    void Statistics(RKAPI_SCAN_STATISTICS& statistics);
    void Stop();
    std::int32_t Pause(bool pause);
    // The lists of the last finished scan; null while a scan runs or before the first.
    std::shared_ptr<HiddenList> FileList();
    std::shared_ptr<HiddenList> ProcessList();

  private:
    void Run(std::uint32_t options, std::vector<std::string> paths, Views views);

    bool Continue() override;
    void Working(const std::string& object) override;
    void CountedProcesses(std::uint32_t count) override;
    void CountedFolder(std::uint64_t entries) override;
    void FoundProcess(std::uint32_t pid, const std::string& imagePath, const std::string& imageLink) override;
    void FoundFile(const std::string& path) override;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint32_t options_ = RKAPI_SCAN_OPTION_STANDARD | RKAPI_SCAN_OPTION_FILES | RKAPI_SCAN_OPTION_PROCESSES;
    std::vector<std::string> paths_;
    bool running_ = false;
    bool stopping_ = false;
    bool paused_ = false;
    std::int32_t fileStatus_ = RKAPI_STATUS_NOT_STARTED;
    std::int32_t processStatus_ = RKAPI_STATUS_NOT_STARTED;
    RKAPI_SCAN_STATISTICS statistics_{};
    std::vector<HiddenFile> files_;
    std::vector<HiddenProcess> processes_;
    std::set<std::string> reportedFiles_;
    std::shared_ptr<const std::vector<HiddenFile>> finishedFiles_;
    std::shared_ptr<const std::vector<HiddenProcess>> finishedProcesses_;
    std::mutex startMutex_;
    std::thread thread_;
};

}  // namespace RootkitScanner
