#pragma once

#include "VendorSdk/RootkitScanner.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace RootkitScanner {

struct HiddenFile {
    std::u16string path;
};

struct HiddenProcess {
    std::uint32_t pid = 0;
    std::u16string imagePath;
    std::u16string imageLink;
};

// A walk over one hidden list of a finished scan (what rkAPI_GetHandleToHidden*List hands out). The texts go
// out in two steps: the sizes first, then the texts into the caller's buffers, bounded by the sizes the caller
// left in the record, so no call ever writes past a buffer the caller sized from them. Every entry is handed
// out once; after the last, and for every call after that, the answer is negative, so a walk always ends.
//
// Threads: `mutex_` guards the position.
class HiddenList {
  public:
    HiddenList(std::shared_ptr<const std::vector<HiddenFile>> files,
               std::shared_ptr<const std::vector<HiddenProcess>> processes)
        : files_(std::move(files)), processes_(std::move(processes)) {}

    std::int32_t NextFile(RKAPI_HIDDEN_FILE_DATA& data);
    std::int32_t NextProcess(RKAPI_HIDDEN_PROCESS_DATA& data);

  private:
    std::mutex mutex_;
    std::shared_ptr<const std::vector<HiddenFile>> files_;         // null for a process list
    std::shared_ptr<const std::vector<HiddenProcess>> processes_;  // null for a file list
    std::size_t next_ = 0;
};

}  // namespace RootkitScanner
