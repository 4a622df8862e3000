#pragma once

#include "FileSystemHelper/Descriptor.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace Pop3Proxy {

class MemoryBudget;

// One message's bytes: in memory while it fits the per-message limit and the shared budget, else in a file of its
// own (0600, made exclusively) in the proxy's private folder, removed with the store.
//
// Threads: used by one session at a time.
class MessageStore {
  public:
    // `disk`, when given, bounds what the files of all stores hold together.
    MessageStore(MemoryBudget& budget, std::uint64_t memoryLimit, boost::filesystem::path folder,
                 MemoryBudget* disk = nullptr);
    ~MessageStore();
    MessageStore(const MessageStore&) = delete;
    MessageStore& operator=(const MessageStore&) = delete;

    // Makes room at once for a message said to have `octets` bytes, so that it is not copied as it grows: only when
    // that is within the per-message limit and the budget has room for all of it, else the store grows as it fills.
    // Only for an empty store. The room is counted in the budget until the store lets it go.
    void Expect(std::uint64_t octets);
    // The message is complete: room reserved by Expect that it did not fill goes back to the budget (a server that
    // said more than it sent), unless it is too little to be worth a copy of the message.
    void Trim();
    // Makes sure the next `more` bytes can be appended: room in memory, else room on disk for the whole content;
    // false (nothing reserved) when neither budget has it.
    bool Reserve(std::uint64_t more);
    // False when the file cannot be made or written, or the disk budget has no room (errno ENOSPC).
    bool Append(const char* data, std::size_t size);
    // Replaces the content with a copy of the file at `path`; false (content unchanged) when it cannot be read.
    bool ReplaceWithCopyOf(const boost::filesystem::path& path);
    // Replaces the content with a copy of `size` bytes; false (content unchanged) when they cannot be stored.
    bool ReplaceWith(const char* data, std::size_t size);

    std::uint64_t Size() const { return size_; }
    bool InFile() const { return file_.Get() >= 0; }
    const std::string& Memory() const { return memory_; }
    const boost::filesystem::path& FilePath() const { return path_; }
    // Whether the content ends with CR LF.
    bool EndsWithCrlf() const { return size_ >= 2 && beforeLast_ == '\r' && last_ == '\n'; }
    // Calls `sink` with the content from `offset` on, in order, about `most` bytes of it at the most (a whole
    // chunk of the file); false when the file cannot be read.
    bool ReadAt(std::uint64_t offset, std::size_t most,
                const std::function<void(const char*, std::size_t)>& sink) const;

  private:
    bool Spill();
    // Room in the disk budget for a file of `total` bytes.
    bool ReserveDisk(std::uint64_t total);
    // Reads `source` to its end into the (empty) store, `expected` bytes straight into its memory when it has room;
    // false when it cannot be read or kept.
    bool ReadFrom(int source, std::uint64_t expected);
    void Remember(const char* data, std::size_t size);
    void Clear();
    // This store's content becomes `copy`'s, which is left empty.
    void Take(MessageStore& copy);

    MemoryBudget& budget_;
    const std::uint64_t memoryLimit_;
    const boost::filesystem::path folder_;
    std::string memory_;
    // What memory_ holds in the budget: its size, or more after Expect.
    std::uint64_t reserved_ = 0;
    MemoryBudget* const disk_;
    // What the file holds in the disk budget: at least its size.
    std::uint64_t diskReserved_ = 0;
    FileSystemHelper::Descriptor file_;
    boost::filesystem::path path_;
    std::uint64_t size_ = 0;
    char last_ = 0;
    char beforeLast_ = 0;
};

}  // namespace Pop3Proxy
