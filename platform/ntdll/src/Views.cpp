#include "Views.h"

#include "Ntdll/Ntdll.h"

#include <cerrno>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ntdll {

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

    void* base = ::mmap(nullptr, wanted, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return NTDLL_STATUS_NO_MEMORY;
    // A file that shrinks while it is read leaves the rest of the view zero, as a fresh anonymous page is.
    std::uint64_t done = 0;
    while (done < wanted) {
        const ssize_t got = ::pread(descriptor, static_cast<char*>(base) + done, wanted - done,
                                    static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::munmap(base, wanted);
            return NTDLL_STATUS_IN_PAGE_ERROR;
        }
        if (got == 0) break;
        done += static_cast<std::uint64_t>(got);
    }
    // The module only reads the view.
    ::mprotect(base, wanted, PROT_READ);
    {
        std::lock_guard<std::mutex> guard(lock_);
        lengths_[base] = wanted;
    }
    *length = wanted;
    *view = base;
    return NTDLL_STATUS_SUCCESS;
}

std::int32_t Views::Unmap(void* view) {
    std::size_t length = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        const auto found = lengths_.find(view);
        if (found == lengths_.end()) return NTDLL_STATUS_INVALID_PARAMETER;
        length = found->second;
        lengths_.erase(found);
    }
    ::munmap(view, length);
    return NTDLL_STATUS_SUCCESS;
}

Views& TheViews() {
    static Views views;
    return views;
}

}  // namespace Ntdll
