#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneTestSupport {

// A zip archive written by hand, so members can carry content compressed once and stored many times (what an
// archive bomb is made of) without compressing gigabytes at run time.
class ZipWriter {
  public:
    // A member compressed here.
    void Add(const std::string& name, const std::string& content);
    // A member whose raw deflate data, CRC-32 and size are given.
    void AddDeflated(const std::string& name, const std::string& deflated, std::uint32_t crc, std::uint32_t size);
    // The whole archive; the writer is done.
    std::string Finish();

  private:
    struct Entry {
        std::string name;
        std::uint32_t crc;
        std::uint32_t compressedSize;
        std::uint32_t size;
        std::uint32_t offset;
    };
    std::string archive_;
    std::vector<Entry> entries_;
};

// Raw deflate data of `count` mebibytes of zeros and their CRC-32, made from one compressed mebibyte repeated
// (each copy ends with a full flush, so none refers to another).
std::pair<std::string, std::uint32_t> DeflatedZeros(std::uint32_t mebibytes);

// The archive of a nested-archive bomb, well under a megabyte: `outer` copies of a zip that holds `inner`
// copies of `mebibytes` of zeros, and then the given member last at the top level.
std::string NestedArchiveBomb(const std::string& lastName, const std::string& lastContent, int outer = 16,
                              int inner = 16, std::uint32_t mebibytes = 1024);

}  // namespace CorvaneTestSupport
