#pragma once

#include <boost/filesystem/path.hpp>

#include <mutex>

namespace CorvaneScannerHistory {
namespace Detail {

// Room kept on the history's disk for the last writes of a scan that failed because the disk filled: a file of
// Bytes allocated beside the database, given back (removed) when those writes need it, made again while there is
// room. A scan that ends on a full disk can so still say why it failed and close its report. The mutex guards the
// file's making and removal, which the scanner's run threads and the module's start may ask for at once.
class Reserve {
  public:
    static constexpr long long Bytes = 256 * 1024;

    explicit Reserve(boost::filesystem::path file) : file_(std::move(file)) {}

    // Makes the file when it is missing; false when there is no room for it (nothing is left half made).
    bool Keep();
    // Removes the file; false when there was none.
    bool Release();

  private:
    const boost::filesystem::path file_;
    std::mutex mutex_;
};

}  // namespace Detail
}  // namespace CorvaneScannerHistory
