#include "HiddenList.h"

#include <algorithm>

namespace RootkitScanner {

namespace {

// 1 MiB of UTF-16, its NUL included.
constexpr std::size_t MostTextUnits = 512 * 1024;

std::int32_t SizeOf(const std::u16string& text) {
    return static_cast<std::int32_t>(std::min(text.size() + 1, MostTextUnits) * sizeof(char16_t));
}

// Writes as much of the text as the buffer's size allows, NUL-terminated when there is room for it, and leaves
// the number of bytes written in `size`. A negative size is no room at all.
void Fill(const std::u16string& text, char16_t* buffer, std::int32_t& size) {
    if (!buffer) {
        size = 0;
        return;
    }
    const std::size_t capacity = size > 0 ? static_cast<std::size_t>(size) / sizeof(char16_t) : 0;
    if (capacity == 0) {
        size = 0;
        return;
    }
    const std::size_t units = std::min({text.size(), capacity - 1, MostTextUnits - 1});
    std::copy_n(text.data(), units, buffer);
    buffer[units] = u'\0';
    size = static_cast<std::int32_t>((units + 1) * sizeof(char16_t));
}

}  // namespace

std::int32_t HiddenList::NextFile(RKAPI_HIDDEN_FILE_DATA& data) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!files_) return RKAPI_ERROR_INVALID_ARGUMENT;
    if (next_ >= files_->size()) return RKAPI_ERROR_NO_MORE_ENTRIES;
    const HiddenFile& entry = (*files_)[next_];
    if (!data.name && !data.path) {
        data.nameSize = SizeOf(entry.path);
        data.pathSize = SizeOf(entry.path);
        return RKAPI_MORE_DATA;
    }
    Fill(entry.path, data.name, data.nameSize);
    Fill(entry.path, data.path, data.pathSize);
    ++next_;
    return RKAPI_SUCCESS;
}

std::int32_t HiddenList::NextProcess(RKAPI_HIDDEN_PROCESS_DATA& data) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!processes_) return RKAPI_ERROR_INVALID_ARGUMENT;
    if (next_ >= processes_->size()) return RKAPI_ERROR_NO_MORE_ENTRIES;
    const HiddenProcess& entry = (*processes_)[next_];
    data.processId = entry.pid;
    if (!data.imagePath && !data.imageLink) {
        data.imagePathSize = SizeOf(entry.imagePath);
        data.imageLinkSize = SizeOf(entry.imageLink);
        return RKAPI_MORE_DATA;
    }
    Fill(entry.imagePath, data.imagePath, data.imagePathSize);
    Fill(entry.imageLink, data.imageLink, data.imageLinkSize);
    ++next_;
    return RKAPI_SUCCESS;
}

}  // namespace RootkitScanner
