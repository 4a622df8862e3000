#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace Ntdll {

// The views the process holds, each a private anonymous copy of a part of a file. Used from every scanning
// thread at once: the lock guards the map of view addresses to lengths and the spare buffers, never the reading,
// so threads copy their files in parallel.
//
// A released view of up to SpareCapacity bytes is kept as a spare buffer for the next view that fits: on-access
// scanning maps one view per opened file, and a fresh mapping for each cost its zeroed pages' faults and a TLB
// flush on every processor running the service at its unmapping, more than the copy itself.
class Views {
  public:
    // Unmaps the spare buffers when the library is unloaded.
    ~Views();

    // Copies length bytes (0: the rest of the file) from offset of the file open as descriptor into a new view.
    // Returns an NT status.
    std::int32_t Map(int descriptor, std::int64_t offset, std::uint64_t* length, void** view);
    std::int32_t Unmap(void* view);

    static constexpr std::size_t SpareCapacity = 1 << 20;
    static constexpr std::size_t MostSpares = 16;

  private:
    struct Buffer {
        void* base = nullptr;
        std::size_t capacity = 0;
    };
    // A buffer of at least `length` bytes, a spare when one fits; base null when none can be made.
    Buffer Take(std::size_t length);

    std::mutex lock_;
    std::map<void*, Buffer> views_;
    std::vector<Buffer> spares_;
};

// The one instance of the library.
Views& TheViews();

}  // namespace Ntdll
