#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <string>
#include <vector>

namespace CorvaneAntiRootkitEngine {

// What a rootkit scan covers. Both switches must be set before the scan runs; no lock: the user sets them on the
// thread that then runs the scan.
class CORVANE_VISIBLE IOptions : public DllHelper::IDllObject {
  public:
    // Throws ExceptionHelper::Exception "No scan files" while never set.
    virtual bool ScanFiles() const = 0;
    virtual void ScanFiles(bool scan) = 0;
    // Throws ExceptionHelper::Exception "No scan processes" while never set.
    virtual bool ScanProcesses() const = 0;
    virtual void ScanProcesses(bool scan) = 0;
    // The folders (or files) whose hidden entries the file check looks for, in order; empty at first.
    virtual const std::vector<std::wstring>& ScanPaths() const = 0;
    virtual void ScanPaths(const std::vector<std::wstring>& paths) = 0;
};

}  // namespace CorvaneAntiRootkitEngine
