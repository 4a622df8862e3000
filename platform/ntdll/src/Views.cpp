#include "Views.h"

#include "Ntdll/Ntdll.h"

#include <cerrno>
#include <cstring>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ntdll {

namespace {

constexpr std::size_t MinimumCapacity = 64 * 1024;

// Buffers come in powers of two from 64 KiB, so a spare fits the next views of files of about its size.
std::size_t CapacityFor(std::size_t length) {
    if (length > Views::SpareCapacity) return length;
    std::size_t capacity = MinimumCapacity;
    while (capacity < length) capacity *= 2;
    return capacity;
}

}  // namespace

Views::~Views() {
    // Views still held stay mapped: a thread may still read one while the process ends.
    for (const Buffer& spare : spares_) ::munmap(spare.base, spare.capacity);
}

Views::Buffer Views::Take(std::size_t length) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The smallest spare that fits.
        auto best = spares_.end();
        for (auto spare = spares_.begin(); spare != spares_.end(); ++spare)
            if (spare->capacity >= length && (best == spares_.end() || spare->capacity < best->capacity)) best = spare;
        if (best != spares_.end()) {
            const Buffer taken = *best;
            spares_.erase(best);
            return taken;
        }
    }
    Buffer made;
    made.capacity = CapacityFor(length);
    void* base = ::mmap(nullptr, made.capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    made.base = base == MAP_FAILED ? nullptr : base;
    return made;
}

std::int32_t Views::Map(int descriptor, std::int64_t offset, std::uint64_t* length, void** view) {
    struct stat status {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0) return NTDLL_STATUS_INVALID_HANDLE;
    if (!S_ISREG(status.st_mode)) return NTDLL_STATUS_INVALID_HANDLE;
    if (offset < 0) return NTDLL_STATUS_INVALID_PARAMETER;
    if (status.st_size == 0) return NTDLL_STATUS_MAPPED_FILE_SIZE_ZERO;
    if (offset >= status.st_size) return NTDLL_STATUS_INVALID_VIEW_SIZE;
    const std::uint64_t rest = static_cast<std::uint64_t>(status.st_size - offset);
    const std::uint64_t wanted = *length == 0 ? rest : *length;
    if (wanted > rest) return NTDLL_STATUS_INVALID_VIEW_SIZE;

    const Buffer buffer = Take(wanted);
    if (!buffer.base) return NTDLL_STATUS_NO_MEMORY;
    char* const base = static_cast<char*>(buffer.base);
    std::uint64_t done = 0;
    while (done < wanted) {
        const ssize_t got = ::pread(descriptor, base + done, wanted - done,
                                    static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            {
                std::lock_guard<std::mutex> guard(lock_);
                views_.emplace(base, buffer);
            }
            Unmap(base);
            return NTDLL_STATUS_IN_PAGE_ERROR;
        }
        if (got == 0) break;
        done += static_cast<std::uint64_t>(got);
    }
    // A file that shrinks while it is read leaves the rest of the view zero, never bytes of an earlier view.
    std::memset(base + done, 0, wanted - done);
    {
        std::lock_guard<std::mutex> guard(lock_);
        views_.emplace(base, buffer);
    }
    *length = wanted;
    *view = base;
    return NTDLL_STATUS_SUCCESS;
}

std::int32_t Views::Unmap(void* view) {
    Buffer buffer;
    {
        std::lock_guard<std::mutex> guard(lock_);
        const auto found = views_.find(view);
        if (found == views_.end()) return NTDLL_STATUS_INVALID_PARAMETER;
        buffer = found->second;
        views_.erase(found);
        if (buffer.capacity <= SpareCapacity && spares_.size() < MostSpares) {
            spares_.push_back(buffer);
            return NTDLL_STATUS_SUCCESS;
        }
    }
    ::munmap(buffer.base, buffer.capacity);
    return NTDLL_STATUS_SUCCESS;
}

Views& TheViews() {
    static Views views;
    return views;
}

}  // namespace Ntdll
