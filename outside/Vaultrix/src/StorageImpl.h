#pragma once

#include "StorageCommon/IStorage.h"

#include <boost/filesystem/path.hpp>

#include <optional>
#include <string>
#include <vector>

namespace Vaultrix {
namespace Detail {

// A skin served from a folder. The folder is fixed at creation; files are read afresh on every call, so
// nothing is cached and the object holds no lock. Only regular files reached without a link below the folder are
// served: a folder link inside the skin could lead anywhere (the folder itself may be a link, the installation's
// choice).
class StorageImpl : public StorageCommon::IStorage {
  public:
    StorageImpl(std::wstring name, boost::filesystem::path folder);

    std::wstring Name() override;
    bool Exists(const std::wstring& path) override;
    std::string Read(const std::wstring& path) override;

    // The largest file the skin hands out; a page or catalogue is far smaller.
    static constexpr std::uint64_t MaximumFileSize = 16u * 1024u * 1024u;

  private:
    // The names leading to the file inside the folder, or nothing when the path is empty, absolute or climbs out
    // with "..".
    std::optional<std::vector<std::string>> Resolve(const std::wstring& path) const;
    // The folder that holds the file, opened name by name without following a link; -1 with errno set when one
    // of them is missing, a link or no folder.
    int OpenParent(const std::vector<std::string>& names) const;

    std::wstring name_;
    boost::filesystem::path folder_;
};

// The folder of a skin the suite names "X.dll": the folder "X" beside this library, or, for a name with a
// folder part, "X" in that folder. A name without the ".dll" ending names the folder itself.
boost::filesystem::path SkinFolder(const std::wstring& name);

}  // namespace Detail
}  // namespace Vaultrix
