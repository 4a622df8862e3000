#pragma once

#include <cstdint>

namespace CorvaneScannerHistory {

// The file a detection was found in, as the file system told it apart from every other: device and inode, and
// the time it was made (its change time where the file system keeps no birth time), since a freed inode number
// goes to the next new file at once. All zero when unknown (a detection recorded before identities were kept, or
// an object that is no file); inode 0 names no file.
struct FileIdentity {
    enum StampKind : std::int32_t { BirthTime = 0, ChangeTime = 1 };

    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    StampKind Kind = BirthTime;
    // Nanoseconds since the epoch.
    std::int64_t Stamp = 0;

    bool Known() const { return Inode != 0; }
    bool operator==(const FileIdentity& other) const {
        return Device == other.Device && Inode == other.Inode && Kind == other.Kind && Stamp == other.Stamp;
    }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

}  // namespace CorvaneScannerHistory
