/*
 * Holds a growing buffer on the heap up to HeapLimit and in an anonymous mapping beyond it; a set
 * heap_ tells that data_ is on the heap. When Grow fails, the old content and size stay as they
 * were.
 */
#include "FrameBuffer.h"

#include <cstring>
#include <new>

#include <sys/mman.h>

namespace RCF::Detail {

FrameBuffer::~FrameBuffer() { Clear(); }

bool FrameBuffer::Grow(std::size_t size) {
    if (size <= size_) return true;
    if (size <= HeapLimit) {
        std::unique_ptr<char[]> grown(new (std::nothrow) char[size]);
        if (!grown) return false;
        if (size_) std::memcpy(grown.get(), data_, size_);
        heap_ = std::move(grown);
        data_ = heap_.get();
        size_ = size;
        return true;
    }
    // The first step to a mapping, from the heap or from nothing; the content is copied before
    // heap_ frees it.
    if (heap_ || !data_) {
        void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) return false;
        if (size_) std::memcpy(mapped, data_, size_);
        heap_.reset();
        data_ = static_cast<char*>(mapped);
        size_ = size;
        return true;
    }
    // The mapping may move, so pointers taken from data() earlier are stale afterwards.
    void* grown = ::mremap(data_, size_, size, MREMAP_MAYMOVE);
    if (grown == MAP_FAILED) return false;
    data_ = static_cast<char*>(grown);
    size_ = size;
    return true;
}

void FrameBuffer::Clear() {
    if (heap_)
        heap_.reset();
    else if (data_)
        ::munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
}

}  // namespace RCF::Detail
