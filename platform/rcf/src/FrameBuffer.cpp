#include "FrameBuffer.h"

#include <sys/mman.h>

namespace RCF::Detail {

FrameBuffer::~FrameBuffer() { Clear(); }

bool FrameBuffer::Grow(std::size_t size) {
    if (size <= size_) return true;
    void* grown = data_ ? ::mremap(data_, size_, size, MREMAP_MAYMOVE)
                        : ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (grown == MAP_FAILED) return false;
    data_ = static_cast<char*>(grown);
    size_ = size;
    return true;
}

void FrameBuffer::Clear() {
    if (data_) ::munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
}

}  // namespace RCF::Detail
