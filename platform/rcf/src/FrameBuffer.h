#pragma once

#include <cstddef>
#include <memory>

namespace RCF::Detail {

// The bytes a connection has read. Up to 16 KiB (what every connection needs for its small frames) come from the
// heap; a larger buffer is memory mapped for it alone: its pages become resident only as bytes arrive, growing
// moves pages instead of copying them, and what is given back returns to the system at once, so a server's
// resident memory follows what its connections hold now, not the most they ever held. Small buffers stay on the
// heap so that idle connections cost no mapping each.
//
// Threads: used by one thread at a time (the connection's receiving thread).
class FrameBuffer {
  public:
    static constexpr std::size_t HeapLimit = 16 * 1024;

    FrameBuffer() = default;
    ~FrameBuffer();
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    char* data() { return data_; }
    const char* data() const { return data_; }
    std::size_t size() const { return size_; }

    // Grows to `size` bytes, keeping the content; false when the system has no memory for it.
    bool Grow(std::size_t size);
    // Gives every byte back.
    void Clear();

  private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::unique_ptr<char[]> heap_;  // data_ when the buffer is on the heap
};

}  // namespace RCF::Detail
