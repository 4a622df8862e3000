#pragma once

#include <cstdint>
#include <string>

namespace RootkitScanner {

// What the checks report to the scan that runs them; called on the scan's thread.
class ScanSink {
  public:
    virtual ~ScanSink() = default;

    // Waits while the scan is paused; false once it is to stop.
    virtual bool Continue() = 0;
    // What the check works on now (bytes).
    virtual void Working(const std::string& object) = 0;
    virtual void CountedProcesses(std::uint32_t count) = 0;
    virtual void CountedFolder(std::uint64_t entries) = 0;
    virtual void FoundProcess(std::uint32_t pid, const std::string& imagePath, const std::string& imageLink) = 0;
    // Once per path, however often the walk comes across it.
    virtual void FoundFile(const std::string& path) = 0;
};

}  // namespace RootkitScanner
