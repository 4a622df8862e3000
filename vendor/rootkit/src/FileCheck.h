#pragma once

#include "ScanSink.h"
#include "Views.h"

#include <sys/types.h>

#include <set>
#include <string>
#include <utility>

namespace RootkitScanner {

// Looks for folder entries that the raw entries hold but the readdir listing leaves out, below the scan paths.
// A folder is walked without following any link, staying on the file system of its scan path, and visited
// once per scan however many scan paths lead to it; a scan path that is no folder is looked for in its own
// folder. An entry counts only when a second listing leaves it out as well and it still exists, so entries
// made or removed during the check are not taken for hidden.
//
// One object per scan; not for several threads.
class FileCheck {
  public:
    FileCheck(ScanSink& sink, const Views& views) : sink_(sink), views_(views) {}

    // False once the scan is to stop.
    bool CheckPath(const std::string& path);

  private:
    bool Walk(int folder, const std::string& path);
    // Compares the two views of one folder (all of it, or only `only`) and reports what only the raw one holds.
    void Compare(int folder, const std::string& path, const std::vector<RawEntry>& raw, const std::string* only);

    ScanSink& sink_;
    const Views& views_;
    std::set<std::pair<dev_t, ino_t>> visited_;
};

}  // namespace RootkitScanner
