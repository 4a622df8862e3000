#pragma once

#include "GzfltFunctions.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <memory>

namespace CorvaneRealTimeProtection {

// Asks the minifilter to protect the service's process and the product's folder against tampering. It holds the
// minifilter's table for its own life. A refused option is logged and the other options are still set.
//
// Threads: only the thread that makes and ends the director uses it; it takes no lock.
class SelfProtection {
  public:
    explicit SelfProtection(Detail::GzfltFunctionsPtr functions);

    void ProtectProcess(std::uint32_t processId, bool protect);
    // The folder goes to the minifilter as its path followed by one "/", with its terminating NUL.
    void ProtectFilesystem(const boost::filesystem::path& folder, bool protect);

  private:
    const Detail::GzfltFunctionsPtr functions_;
};

namespace Detail {

// The director's step: protects (or stops protecting) the running process and, when the installer product is
// installed, the folder three steps above its install location. A folder that is "/" or a mount point is never
// handed to the minifilter (logged): only the process is protected then. `selfProtection` is made on the first
// call with the table.
void ProtectItself(bool protect, const GzfltFunctionsPtr& functions, std::unique_ptr<SelfProtection>& selfProtection);

}  // namespace Detail
}  // namespace CorvaneRealTimeProtection
