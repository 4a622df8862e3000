#pragma once

#include "CorvaneParentalControl/IPreset.h"

#include <boost/filesystem/path.hpp>

#include <ctime>
#include <map>
#include <mutex>
#include <string>

namespace CorvaneParentalControl {
namespace Detail {

// The categories of hosts, from the text file Options/ParentalControlHosts.txt that tests and users fill: one line
// per host suffix, then its category numbers (0 to 99), separated by blanks or commas; blank lines and lines
// starting with '#' are skipped. A line that does not parse is skipped and logged, once per reading of the file.
//
// The file is read at the first question and again only when its modification time or size changes, so a question
// costs one stat and map lookups. Threads: one mutex guards the table and its reload.
class HostCategories {
  public:
    explicit HostCategories(boost::filesystem::path file);

    static boost::filesystem::path DefaultPath();
    // The host an address or host text names: lower case, without scheme, user information, port or path.
    static std::string HostOf(const std::wstring& address);

    // The categories of the host (lower-cased, without a port) and of each of its parent domains, together.
    CorvaneParentalControl::Categories Of(const std::string& host);

  private:
    void Refresh();
    void Load();

    const boost::filesystem::path file_;
    std::mutex mutex_;
    bool read_ = false;
    std::timespec modified_{};
    std::uintmax_t size_ = 0;
    std::map<std::string, CorvaneParentalControl::Categories> hosts_;
};

}  // namespace Detail
}  // namespace CorvaneParentalControl
