/*
 * Runs a scan on a background thread and keeps its settings, progress and findings. Start moves
 * the queued paths into the thread, where Run does the process check and then the file check. The
 * checks report back through the ScanSink overrides, which take mutex_ for each report, so status
 * and statistics can be read meanwhile. Findings gather in working vectors and are published as
 * shared read-only ones when Run ends; FileList and ProcessList open walks over those. Stop and
 * Pause set flags that a check obeys at its next Continue.
 */
#include "ScanContext.h"

#include "FileCheck.h"
#include "ProcessCheck.h"
#include "Utf16Text.h"

#include <algorithm>
#include <iterator>

namespace RootkitScanner {

namespace {

// However much a machine hides, a scan keeps at most this many findings of each kind.
constexpr std::size_t MostFindings = 100000;
constexpr std::uint32_t KnownOptions =
    RKAPI_SCAN_OPTION_STANDARD | RKAPI_SCAN_OPTION_FILES | RKAPI_SCAN_OPTION_PROCESSES;

}  // namespace

// Stop also wakes a paused scan, which would otherwise never end and leave the join hanging. The
// join happens without mutex_, because Run needs it to finish.
ScanContext::~ScanContext() {
    Stop();
    std::lock_guard<std::mutex> start(startMutex_);
    if (thread_.joinable()) thread_.join();
}

// One unknown bit rejects the whole value and leaves the previous options in place. A running scan
// works on its own copy, so a change counts from the next Start.
std::int32_t ScanContext::SetOptions(std::uint32_t options) {
    if ((options & ~KnownOptions) != 0) return RKAPI_ERROR_INVALID_ARGUMENT;
    std::lock_guard<std::mutex> lock(mutex_);
    options_ = options;
    return RKAPI_SUCCESS;
}

// A path queued during a scan waits for the next one, since Start has already taken the list.
std::int32_t ScanContext::AddPath(const std::string& path) {
    if (path.empty() || path.front() != '/') return RKAPI_ERROR_INVALID_ARGUMENT;
    std::lock_guard<std::mutex> lock(mutex_);
    paths_.push_back(path);
    return RKAPI_SUCCESS;
}

std::int32_t ScanContext::Start(const Views& views) {
    std::lock_guard<std::mutex> start(startMutex_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (running_) return RKAPI_ERROR_BUSY;
    }
    // The previous Run has cleared running_, but its thread object stays joinable until joined,
    // and assigning over a joinable std::thread terminates the program.
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    const bool files = (options_ & RKAPI_SCAN_OPTION_FILES) != 0;
    const bool processes = (options_ & RKAPI_SCAN_OPTION_PROCESSES) != 0;
    fileStatus_ = files ? RKAPI_STATUS_WAITING : RKAPI_STATUS_NOT_SELECTED;
    processStatus_ = processes ? RKAPI_STATUS_WAITING : RKAPI_STATUS_NOT_SELECTED;
    statistics_ = RKAPI_SCAN_STATISTICS{};
    files_.clear();
    processes_.clear();
    reportedFiles_.clear();
    finishedFiles_.reset();
    finishedProcesses_.reset();
    stopping_ = false;
    paused_ = false;
    running_ = true;
    // The paths belong to this scan; the next one is configured afresh.
    std::vector<std::string> paths = std::move(paths_);
    paths_.clear();
    try {
        // Start still holds mutex_ here, so the new thread waits at its first lock until the state
        // above is complete.
        thread_ = std::thread(&ScanContext::Run, this, options_, std::move(paths), views);
    } catch (...) {
        running_ = false;
        fileStatus_ = processStatus_ = RKAPI_STATUS_NOT_STARTED;
        return RKAPI_ERROR_NO_MEMORY;
    }
    return RKAPI_SUCCESS;
}

void ScanContext::Run(std::uint32_t options, std::vector<std::string> paths, Views views) {
    // Takes one check from waiting to its final status. The lock is dropped before check() because
    // the check's reports take mutex_ themselves and it is not recursive. A stop requested during
    // the process check turns the file check straight to STOPPED without running it.
    const auto phase = [&](bool selected, std::int32_t& status, std::int32_t scanning, auto check) {
        if (!selected) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) {
                status = RKAPI_STATUS_STOPPED;
                return;
            }
            status = scanning;
        }
        check();
        std::lock_guard<std::mutex> lock(mutex_);
        status = stopping_ ? RKAPI_STATUS_STOPPED : RKAPI_STATUS_FINISHED;
    };
    try {
        phase((options & RKAPI_SCAN_OPTION_PROCESSES) != 0, processStatus_, RKAPI_STATUS_SCANNING_PROCESSES,
              [&] { CheckProcesses(*this, views); });
        phase((options & RKAPI_SCAN_OPTION_FILES) != 0, fileStatus_, RKAPI_STATUS_SCANNING_FILES, [&] {
            FileCheck check(*this, views);
            for (const std::string& path : paths)
                if (!check.CheckPath(path)) break;
        });
    } catch (...) {
        // Memory ran out: the scan ends with what it found so far.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // An exception skips the last status update in phase: if the process check throws, its status
    // is still SCANNING_PROCESSES and a selected file check is still WAITING, so both become
    // STOPPED. NOT_SELECTED and FINISHED are kept.
    for (std::int32_t* status : {&processStatus_, &fileStatus_})
        if (*status == RKAPI_STATUS_WAITING || *status == RKAPI_STATUS_SCANNING_PROCESSES ||
            *status == RKAPI_STATUS_SCANNING_FILES)
            *status = RKAPI_STATUS_STOPPED;
    finishedFiles_ = std::make_shared<const std::vector<HiddenFile>>(std::move(files_));
    finishedProcesses_ = std::make_shared<const std::vector<HiddenProcess>>(std::move(processes_));
    files_.clear();
    processes_.clear();
    running_ = false;
    paused_ = false;
}

// Also true before the first scan.
bool ScanContext::Finished() {
    std::lock_guard<std::mutex> lock(mutex_);
    return !running_;
}

std::int32_t ScanContext::FileStatus() {
    std::lock_guard<std::mutex> lock(mutex_);
    return fileStatus_;
}

std::int32_t ScanContext::ProcessStatus() {
    std::lock_guard<std::mutex> lock(mutex_);
    return processStatus_;
}

void ScanContext::Statistics(RKAPI_SCAN_STATISTICS& statistics) {
    std::lock_guard<std::mutex> lock(mutex_);
    statistics = statistics_;
}

void ScanContext::Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_) stopping_ = true;
    changed_.notify_all();
}

std::int32_t ScanContext::Pause(bool pause) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) return RKAPI_ERROR_NOT_RUNNING;
    paused_ = pause;
    changed_.notify_all();
    return RKAPI_SUCCESS;
}

// Each call opens a new walk from the first entry over the same shared vector, which survives a
// later Start while a walk holds it. The null process list makes NextProcess refuse this walk.
std::shared_ptr<HiddenList> ScanContext::FileList() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_ || !finishedFiles_) return nullptr;
    return std::make_shared<HiddenList>(finishedFiles_, nullptr);
}

std::shared_ptr<HiddenList> ScanContext::ProcessList() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_ || !finishedProcesses_) return nullptr;
    return std::make_shared<HiddenList>(nullptr, finishedProcesses_);
}

bool ScanContext::Continue() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The wait releases mutex_, so Pause and Stop can get in to change the flags.
    changed_.wait(lock, [&] { return !paused_ || stopping_; });
    return !stopping_;
}

void ScanContext::Working(const std::string& object) {
    const std::u16string text = ToUtf16(object);
    std::lock_guard<std::mutex> lock(mutex_);
    // One unit is kept for the NUL: an array of N units takes at most N - 1 of text. Clearing the
    // rest removes the tail of a longer previous name.
    const std::size_t units = std::min(text.size(), std::size(statistics_.currentObject) - 1);
    std::copy_n(text.data(), units, statistics_.currentObject);
    std::fill(statistics_.currentObject + units, std::end(statistics_.currentObject), u'\0');
}

void ScanContext::CountedProcesses(std::uint32_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    statistics_.processesScanned += count;
}

void ScanContext::CountedFolder(std::uint64_t entries) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++statistics_.foldersScanned;
    statistics_.filesScanned += entries;
}

void ScanContext::FoundProcess(std::uint32_t pid, const std::string& imagePath, const std::string& imageLink) {
    HiddenProcess process;
    process.pid = pid;
    process.imagePath = ToUtf16(imagePath);
    process.imageLink = ToUtf16(imageLink);
    std::lock_guard<std::mutex> lock(mutex_);
    // With 100000 entries held, further processes are dropped and not counted, so hiddenProcesses
    // matches the length of the list.
    if (processes_.size() >= MostFindings) return;
    processes_.push_back(std::move(process));
    ++statistics_.hiddenProcesses;
}

void ScanContext::FoundFile(const std::string& path) {
    HiddenFile file;
    file.path = ToUtf16(path);
    std::lock_guard<std::mutex> lock(mutex_);
    // Tested before the insert below, so that reportedFiles_ stops growing at the limit too.
    if (files_.size() >= MostFindings) return;
    if (!reportedFiles_.insert(path).second) return;
    files_.push_back(std::move(file));
    ++statistics_.hiddenFiles;
}

}  // namespace RootkitScanner
