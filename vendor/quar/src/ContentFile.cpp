/*
 * Copies a source descriptor into a scrambled content file and opens such a file again.
 * WriteContentFile reads the source in chunks, passes each through Fnv1a and then Transform, and
 * writes the header last, once length and hash are known; the final name is given only to a
 * finished, flushed file. OpenContentFile accepts a file only when its header decodes and agrees
 * with the file's size. EncodeHeader and DecodeHeader share one fixed layout, so a change to
 * either needs the same change in the other.
 */
#include "ContentFile.h"

#include "FileSystem.h"
#include "RecordId.h"
#include "UniqueFd.h"
#include "VendorSdk/Quarantine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace QuarantineStore {

namespace {

constexpr unsigned char Magic[8] = {0x7F, 'Q', 'R', 'N', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint32_t FormatVersion = 1;
constexpr std::size_t ChunkSize = 64 * 1024;

// Going byte by byte gives the same layout on any host byte order and at any alignment: 64 is
// stored as the hex bytes 40 00 00 00.
void PutU32(unsigned char* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}
void PutU64(unsigned char* out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}
// Starts at the highest byte, so that each shift makes room for the next lower one.
std::uint32_t GetU32(const unsigned char* in) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | in[i];
    return value;
}
std::uint64_t GetU64(const unsigned char* in) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | in[i];
    return value;
}

// The sums and products wrap modulo 2^64. The constants and shifts belong to the file format: with
// others, content already stored would not turn back.
std::uint64_t SplitMix64(std::uint64_t value) {
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

// Carries on after a short write from where it stopped. False comes with errno set.
bool WriteAll(int file, const unsigned char* data, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t written = ::pwrite(file, data, size, offset);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A zero-byte write sets no errno, so one is supplied here; trying again might never end.
        if (written == 0) {
            errno = EIO;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
        offset += written;
    }
    return true;
}

}  // namespace

void EncodeHeader(const ContentHeader& header, unsigned char* out) {
    // This also clears bytes 40 to 63, which no field below fills.
    std::memset(out, 0, ContentHeaderSize);
    std::memcpy(out, Magic, sizeof(Magic));
    PutU32(out + 8, FormatVersion);
    PutU32(out + 12, static_cast<std::uint32_t>(ContentHeaderSize));
    PutU64(out + 16, header.length);
    PutU64(out + 24, header.key);
    PutU64(out + 32, header.hash);
}

bool DecodeHeader(const unsigned char* in, ContentHeader& header) {
    for (std::size_t i = 0; i < sizeof(Magic); ++i)
        if (in[i] != Magic[i]) return false;
    // `header` stays untouched until magic, version and header size have all matched.
    if (GetU32(in + 8) != FormatVersion || GetU32(in + 12) != ContentHeaderSize) return false;
    header.length = GetU64(in + 16);
    header.key = GetU64(in + 24);
    header.hash = GetU64(in + 32);
    return true;
}

void Transform(std::uint64_t key, std::uint64_t offset, unsigned char* data, std::size_t size) {
    for (std::size_t i = 0; i < size;) {
        const std::uint64_t position = offset + i;
        // One word covers eight content bytes. At offset 10 the first word is number 1, used from
        // its byte 2 for six bytes; the next pass takes word 2 from byte 0. Chunks may therefore
        // be split anywhere, as a short read does.
        const std::uint64_t word = SplitMix64(key + position / 8);
        for (unsigned byte = static_cast<unsigned>(position % 8); byte < 8 && i < size; ++byte, ++i)
            data[i] ^= static_cast<unsigned char>(word >> (8 * byte));
    }
}

// Takes the running hash, so content can be fed in pieces: begin with Fnv1aStart and pass each
// result to the next call, in content order.
std::uint64_t Fnv1a(std::uint64_t hash, const unsigned char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::int32_t WriteContentFile(int items, const std::string& name, int source, std::uint64_t size,
                              std::uint64_t& length) {
    const std::string partial = name + ".partial";
    // With O_EXCL a leftover partial file of this name fails the add with
    // QUAR_ERROR_ALREADY_EXISTS.
    UniqueFd file(
        ::openat(items, partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));
    if (!file.Valid()) return ErrorFromErrno(errno);
    // The error is passed by value because closing and unlinking may change errno before it is
    // translated.
    const auto fail = [&](int error) {
        file.Reset();
        ::unlinkat(items, partial.c_str(), 0);
        return ErrorFromErrno(error);
    };
    // The umask may have taken bits away, never added them; the mode is set outright all the same.
    if (::fchmod(file.Get(), 0600) != 0) return fail(errno);

    ContentHeader header;
    header.key = RandomKey();
    header.hash = Fnv1aStart;
    std::vector<unsigned char> buffer(ChunkSize);
    std::uint64_t offset = 0;
    while (offset < size) {
        // A size of 100000 is read as 65536 and then 34464 bytes, if no read falls short.
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - offset));
        const ssize_t read = ::pread(source, buffer.data(), want, static_cast<off_t>(offset));
        if (read < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        if (read == 0) break;
        const auto taken = static_cast<std::size_t>(read);
        // The hash must come first: it is of the original bytes, and Transform changes the buffer
        // in place.
        header.hash = Fnv1a(header.hash, buffer.data(), taken);
        Transform(header.key, offset, buffer.data(), taken);
        if (!WriteAll(file.Get(), buffer.data(), taken, static_cast<off_t>(ContentHeaderSize + offset)))
            return fail(errno);
        offset += taken;
    }
    // The file is taken as it was checked or not at all: one byte past the checked size, or a size that moved, is a
    // file its owner changed while it was copied (a file grown into what the share and the reserve never counted).
    unsigned char past = 0;
    ssize_t more = 0;
    do {
        more = ::pread(source, &past, 1, static_cast<off_t>(offset));
    } while (more < 0 && errno == EINTR);
    if (more < 0) return fail(errno);
    struct stat now {};
    if (::fstat(source, &now) != 0) return fail(errno);
    if (offset != size || more != 0 || static_cast<std::uint64_t>(now.st_size) != size) {
        return fail(ENOENT);
    }
    header.length = offset;
    unsigned char encoded[ContentHeaderSize];
    EncodeHeader(header, encoded);
    if (!WriteAll(file.Get(), encoded, sizeof(encoded), 0)) return fail(errno);
    if (::fsync(file.Get()) != 0) return fail(errno);
    // Release gives up ownership before the close, so UniqueFd cannot close the same number a
    // second time.
    if (::close(file.Release()) != 0) {
        const int error = errno;
        ::unlinkat(items, partial.c_str(), 0);
        return ErrorFromErrno(error);
    }
    if (!MoveWithoutReplacing(items, partial.c_str(), items, name.c_str())) {
        const int error = errno;
        ::unlinkat(items, partial.c_str(), 0);
        return ErrorFromErrno(error);
    }
    // The new name must survive a crash as surely as the bytes do: the index will point at it.
    ::fsync(items);
    length = offset;
    return QUAR_ERROR_NONE;
}

std::int32_t OpenContentFile(int items, const std::string& name, int& file, ContentHeader& header) {
    UniqueFd opened(::openat(items, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    if (!opened.Valid()) return QUAR_ERROR_IO;
    struct stat status {};
    unsigned char encoded[ContentHeaderSize];
    ssize_t read;
    do {
        read = ::pread(opened.Get(), encoded, sizeof(encoded), 0);
    } while (read < 0 && errno == EINTR);
    // The header size is taken from the file size, not added to the stored length, since a damaged
    // length could make that sum wrap. The content hash is not compared here, and `header` may be
    // filled in even when the call fails.
    if (::fstat(opened.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        read != static_cast<ssize_t>(sizeof(encoded)) || !DecodeHeader(encoded, header) ||
        status.st_size < static_cast<off_t>(ContentHeaderSize) ||
        static_cast<std::uint64_t>(status.st_size) - ContentHeaderSize != header.length)
        return QUAR_ERROR_IO;
    file = opened.Release();
    return QUAR_ERROR_NONE;
}

std::uint64_t RandomKey() {
    unsigned char bytes[8];
    RandomBytes(bytes, sizeof(bytes));
    return GetU64(bytes);
}

}  // namespace QuarantineStore
