#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// What the OEM uninstall library detects: the products of the description file whose tests hold on this machine.
namespace OemUninstall {

// A file the library refuses to read: a link at its name, no regular file, too large, unreadable or malformed.
class BadFile : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The description file does not exist.
class MissingFile : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Product {
    std::u16string text1;
    std::u16string text2;
    std::u16string text3;
    std::int32_t number = 0;
};

// The description file holds 1 MiB at most; a status line 64 KiB.
constexpr std::size_t MaxDescriptionSize = 1024 * 1024;
constexpr std::size_t MaxStatusLine = 64 * 1024;

// The detected products of `descriptionFile`, in its order. The dpkg status file is $CORVANE_DPKG_STATUS or
// /var/lib/dpkg/status. Throws MissingFile or BadFile.
std::vector<Product> Detect(const std::string& descriptionFile);

// The installed packages the status file at `statusFile` lists (empty when it does not exist). Throws BadFile.
std::vector<std::string> InstalledPackages(const std::string& statusFile);

}  // namespace OemUninstall
