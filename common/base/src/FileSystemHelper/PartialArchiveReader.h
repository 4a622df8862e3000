#pragma once

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace FileSystemHelper {

// Reads one member of a zip archive piece by piece, so that a large member is never unpacked whole. The member
// counts as read only when Read answered false: its stored CRC is compared then, and a mismatch is a read error,
// so a caller that keeps what it read until that moment never keeps a damaged member. Copies share the archive.
// Every failure throws ExceptionHelper::Exception with the message of the failing step; nothing is logged here.
class PartialArchiveReader {
  public:
    // Opens the archive and positions it on the member (names compare case-sensitively). `sizeLimit` bounds the
    // member's unpacked size: a member that grows beyond it fails in Read.
    PartialArchiveReader(const boost::filesystem::path& archive, const std::string& member,
                         std::uint64_t sizeLimit = std::numeric_limits<std::uint64_t>::max());

    // Fills `buffer` with the next at most `size` bytes of the member; every piece but the last has `size`
    // bytes. False at the end of the member, once its CRC matched.
    bool Read(std::vector<unsigned char>* buffer, std::uint64_t size);

  private:
    boost::shared_ptr<void> archive_;
    std::string member_;
    std::uint64_t sizeLimit_;
    std::uint64_t read_ = 0;
    bool ended_ = false;
};

}  // namespace FileSystemHelper
