/*
 * Walks the stored records in sequence order, refilling a queue from the index whenever it runs
 * empty and lending the caller one record at a time.
 */
#include "Enumeration.h"

namespace QuarantineStore {

namespace {

constexpr std::int64_t PageSize = 64;

}  // namespace

Enumeration::Enumeration(const void* store, std::shared_ptr<Index> index, std::int64_t upTo)
    : store_(store), index_(std::move(index)), upTo_(upTo) {}

std::int32_t Enumeration::Next(QuarData** data) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The record handed out before is freed first, so its pointer is dead even when this call
    // fails or finds no more.
    current_.reset();
    if (page_.empty()) {
        try {
            std::vector<RecordRow> rows = index_->StoredPage(after_, upTo_, PageSize);
            page_.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        } catch (const sqlitepp::exception&) {
            // The position has not moved, so a later call asks for the same page again.
            return QUAR_ERROR_CACHE_DB;
        }
        if (page_.empty()) return QUAR_ERROR_NO_MORE_FILES;
    }
    RecordRow row = std::move(page_.front());
    page_.pop_front();
    after_ = row.sequence;
    current_ = std::make_unique<DataBlock>(row);
    *data = &current_->data;
    return QUAR_ERROR_NONE;
}

bool Enumeration::Release(QuarData* data) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!current_ || &current_->data != data) return false;
    current_.reset();
    return true;
}

}  // namespace QuarantineStore
