#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>

namespace Ntdll {

// The views the process holds, each a private anonymous copy of a part of a file. Used from every scanning
// thread at once: the lock guards the map of view addresses to lengths, never the reading, so threads copy
// their files in parallel.
class Views {
  public:
    // Copies length bytes (0: the rest of the file) from offset of the file open as descriptor into a new view.
    // Returns an NT status.
    std::int32_t Map(int descriptor, std::int64_t offset, std::uint64_t* length, void** view);
    std::int32_t Unmap(void* view);

  private:
    std::mutex lock_;
    std::map<void*, std::size_t> lengths_;
};

// The one instance of the library.
Views& TheViews();

}  // namespace Ntdll
