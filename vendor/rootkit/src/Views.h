#pragma once

#include "VendorSdk/RootkitScanner.h"

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

// The two views of each check. The ordinary views are what every program sees through the C library (the /proc
// listing, readdir), which is what a rootkit that hides things falsifies; the probes and the raw folder entries
// go to the kernel directly. Tests may filter the ordinary views (rkAPI_SetViewsForTesting); the probes and the
// raw entries are always the real ones.
namespace RootkitScanner {

class Views {
  public:
    Views() = default;
    explicit Views(const RKAPI_VIEWS_FOR_TESTING& hooks) : hooks_(hooks) {}

    // The process ids the /proc listing shows. False when /proc cannot be read.
    bool ListedProcesses(std::unordered_set<std::uint32_t>& ids) const;
    // The names the readdir listing of a folder shows ("." and ".." left out). `path` names the folder for the
    // test hook only; the folder read is `folder`. False when the folder cannot be read.
    bool ListedEntries(int folder, const std::string& path, std::unordered_set<std::string>& names) const;

  private:
    RKAPI_VIEWS_FOR_TESTING hooks_{};
};

// One raw folder entry.
struct RawEntry {
    std::string name;
    unsigned char type = 0;  // DT_* as the kernel gave it
};

// The entries of a folder as the kernel's getdents64 gives them ("." and ".." left out). False when the folder
// cannot be read.
bool RawEntries(int folder, std::vector<RawEntry>& entries);

// Whether the kernel knows the process id (kill with signal 0 finds it) and its /proc folder can be reached.
bool ProcessAnswers(std::uint32_t pid);

}  // namespace RootkitScanner
