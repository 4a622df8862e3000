#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A record's content file: a 64-byte header of the store's own, then the quarantined bytes transformed with the
// record's key, so the file neither runs nor opens as what it was. The header (little-endian):
//
//   0  8 bytes  magic 7F 'Q' 'R' 'N' 0D 0A 1A 0A (no program loader or interpreter takes it)
//   8  u32      format version, 1
//  12  u32      header size, 64
//  16  u64      content length
//  24  u64      key
//  32  u64      FNV-1a 64 of the original bytes, checked on the way out
//  40  24 bytes zero
//
// Byte i of the content is XOR-ed with byte (i mod 8) of splitmix64(key + i / 8): any part can be turned back
// on its own, and the result shows no repeating pattern of the key.
namespace QuarantineStore {

constexpr std::size_t ContentHeaderSize = 64;

struct ContentHeader {
    std::uint64_t length = 0;
    std::uint64_t key = 0;
    std::uint64_t hash = 0;
};

void EncodeHeader(const ContentHeader& header, unsigned char* out);
// False when the bytes are not a header of this format (fork-safe).
bool DecodeHeader(const unsigned char* in, ContentHeader& header);

// Turns `size` bytes at content offset `offset` over, in place; the same call turns them back (fork-safe).
void Transform(std::uint64_t key, std::uint64_t offset, unsigned char* data, std::size_t size);

constexpr std::uint64_t Fnv1aStart = 0xcbf29ce484222325ULL;
std::uint64_t Fnv1a(std::uint64_t hash, const unsigned char* data, std::size_t size);

// Writes the content file `name` in the folder `items` from the `size` bytes `source` holds (read with pread from
// offset 0, so the source's own offset is not moved): first as `name`.partial (0600, never replacing
// anything), flushed to disk, then renamed to `name`. The copy takes no byte past `size`, the size the add checked
// against the owner's share and the disk's reserve: a source that holds more or fewer bytes by the end of the copy
// (its owner grew or cut it meanwhile, through a descriptor of its own) is refused with QUAR_ERROR_NOT_FOUND. Returns
// a QUAR_ERROR value; `length` is the number of bytes taken. Nothing is left behind on failure.
std::int32_t WriteContentFile(int items, const std::string& name, int source, std::uint64_t size,
                              std::uint64_t& length);

// Opens the content file `name` and checks its header against its size. QUAR_ERROR_IO for a damaged or
// missing file.
std::int32_t OpenContentFile(int items, const std::string& name, int& file, ContentHeader& header);

// A random 64-bit value from the kernel.
std::uint64_t RandomKey();

}  // namespace QuarantineStore
