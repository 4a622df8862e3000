#pragma once

#include "Index.h"
#include "Store.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace QuarantineStore {

// One enumeration of a store's records, as they were when it was made: the stored records up to the index's
// last sequence then, read a page at a time. It hands out one record at a time and frees the one it handed out
// before unless that was released already, so a caller that skips records costs nothing.
//
// Threads: `mutex_` guards the page, the position and the record handed out.
class Enumeration {
  public:
    Enumeration(const void* store, std::shared_ptr<Index> index, std::int64_t upTo);

    const void* Owner() const { return store_; }
    std::int32_t Next(QuarData** data);
    bool Release(QuarData* data);

  private:
    const void* store_;
    std::shared_ptr<Index> index_;
    std::int64_t upTo_;
    std::mutex mutex_;
    std::int64_t after_ = 0;
    std::deque<RecordRow> page_;
    std::unique_ptr<DataBlock> current_;
};

}  // namespace QuarantineStore
