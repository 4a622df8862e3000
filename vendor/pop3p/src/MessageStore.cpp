/*
 * Holds one message in memory while the limit and the shared budget allow, and otherwise in a
 * private file. Append moves the content to the file when memory is refused, and it stays there
 * until Clear or a replacement. Both replacing methods fill a second store first and let Take swap
 * it in. The reserved counts record what this store owes each budget, so every path that drops
 * content must release them.
 */
#include "MessageStore.h"

#include "MemoryBudget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace Pop3Proxy {

namespace {

// Numbers the files within this process; the process ID in the name keeps those of other processes
// apart.
std::atomic<std::uint64_t> fileNumber{0};

bool WriteAll(int descriptor, const char* data, std::size_t size) {
    // A write may take only part of the data, so it goes on from where the last one ended.
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

MessageStore::MessageStore(MemoryBudget& budget, std::uint64_t memoryLimit, boost::filesystem::path folder,
                           MemoryBudget* disk)
    : budget_(budget), memoryLimit_(memoryLimit), folder_(std::move(folder)), disk_(disk) {}

MessageStore::~MessageStore() { Clear(); }

void MessageStore::Clear() {
    if (file_.Get() >= 0) {
        file_ = FileSystemHelper::Descriptor();
        ::unlink(path_.c_str());
        path_.clear();
    }
    // Swapping with an empty string frees the buffer, which clear() need not do, before its bytes
    // return to the budget.
    std::string().swap(memory_);
    budget_.Release(reserved_);
    reserved_ = 0;
    if (disk_) disk_->Release(diskReserved_);
    diskReserved_ = 0;
    size_ = 0;
    last_ = 0;
    beforeLast_ = 0;
}

bool MessageStore::ReserveDisk(std::uint64_t total) {
    // `total` is the whole size wanted, not an addition: with 100 reserved, a total of 250
    // reserves 150 more. Without a disk budget nothing is counted.
    if (!disk_ || total <= diskReserved_) return true;
    if (!disk_->TryReserve(total - diskReserved_)) {
        errno = ENOSPC;
        return false;
    }
    diskReserved_ = total;
    return true;
}

bool MessageStore::Reserve(std::uint64_t more) {
    const std::uint64_t end = size_ + more;
    if (!InFile() && end <= memoryLimit_) {
        if (end <= reserved_) return true;
        if (budget_.TryReserve(end - reserved_)) {
            reserved_ = end;
            return true;
        }
    }
    // Content that memory refuses goes to the file as a whole, so the disk must have room for all
    // of it, not just for `more`.
    return ReserveDisk(end);
}

bool MessageStore::Spill() {
    if (!ReserveDisk(memory_.size())) return false;
    path_ = folder_ / ("message-" + std::to_string(::getpid()) + "-" + std::to_string(++fileNumber) + ".eml");
    // O_EXCL makes a name that already exists an error instead of writing into that file.
    file_ =
        FileSystemHelper::Descriptor(::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file_.Get() < 0) {
        path_.clear();
        return false;
    }
    if (!WriteAll(file_.Get(), memory_.data(), memory_.size())) return false;
    std::string().swap(memory_);
    budget_.Release(reserved_);
    reserved_ = 0;
    return true;
}

// Only a hint for an empty store: if it is refused, Append reserves piece by piece instead.
void MessageStore::Expect(std::uint64_t octets) {
    // A message said to pass the limit goes to its file when it does, as any other.
    if (InFile() || size_ > 0 || reserved_ > 0 || octets == 0 || octets > memoryLimit_) return;
    if (!budget_.TryReserve(octets)) return;
    reserved_ = octets;
    memory_.reserve(octets);
}

void MessageStore::Trim() {
    if (InFile() || reserved_ <= size_) return;
    // With 16000 bytes of content the margin is 4096 + 1000 = 5096, so a reservation of 20000 is
    // kept and one of 30000 is cut back to 16000.
    const std::uint64_t unused = reserved_ - size_;
    // A count a little above the content (the server counted its stuffed dots) is not worth a copy of the message.
    if (unused <= 4096 + size_ / 16) return;
    memory_.shrink_to_fit();
    budget_.Release(unused);
    reserved_ = size_;
}

bool MessageStore::Append(const char* data, std::size_t size) {
    if (size == 0) return true;
    if (!InFile()) {
        const std::uint64_t end = size_ + size;
        // Only what goes beyond the earlier reservation is asked for: with 900 bytes held, 1000
        // reserved and 200 to add, that is 100.
        const std::uint64_t more = end > reserved_ ? end - reserved_ : 0;
        if (end <= memoryLimit_ && (more == 0 || budget_.TryReserve(more))) {
            reserved_ += more;
            memory_.append(data, size);
            size_ += size;
            Remember(data, size);
            return true;
        }
        // What memory held is written first, so the new piece follows it in the file.
        if (!Spill()) return false;
    }
    if (!ReserveDisk(size_ + size) || !WriteAll(file_.Get(), data, size)) return false;
    size_ += size;
    Remember(data, size);
    return true;
}

void MessageStore::Remember(const char* data, std::size_t size) {
    // `size` must be at least 1. A one-byte piece moves the old last byte back: "\r" followed by
    // "\n" leaves '\r' and '\n'.
    beforeLast_ = size >= 2 ? data[size - 2] : last_;
    last_ = data[size - 1];
}

bool MessageStore::ReadFrom(int source, std::uint64_t expected) {
    Expect(expected);
    if (reserved_ > 0) {
        // Straight into the room the size made; a file that grew since goes on below.
        memory_.resize(reserved_);
        std::size_t got = 0;
        while (got < memory_.size()) {
            const ssize_t read = ::read(source, &memory_[got], memory_.size() - got);
            if (read < 0 && errno == EINTR) continue;
            if (read < 0) return false;
            if (read == 0) break;
            got += static_cast<std::size_t>(read);
        }
        memory_.resize(got);
        size_ = got;
        if (got > 0) Remember(memory_.data(), got);
        // Fewer bytes than reserved means the source has ended. An exact fit proves nothing, so
        // reading goes on below until a read returns 0.
        if (got < reserved_) {
            Trim();
            return true;
        }
    }
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(source, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (!Append(chunk, static_cast<std::size_t>(got))) return false;
    }
}

bool MessageStore::ReplaceWithCopyOf(const boost::filesystem::path& path) {
    FileSystemHelper::Descriptor source(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (source.Get() < 0) return false;
    struct stat status {};
    // Anything but a regular file counts as size 0, so nothing is reserved ahead and it is read in
    // chunks.
    const std::uint64_t expected =
        ::fstat(source.Get(), &status) == 0 && S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0;
    // Copied aside first, so a failure leaves the message as it was.
    MessageStore copy(budget_, memoryLimit_, folder_, disk_);
    if (!copy.ReadFrom(source.Get(), expected)) return false;
    Take(copy);
    return true;
}

bool MessageStore::ReplaceWith(const char* data, std::size_t size) {
    // `data` may point into this store's own memory, as GetBody hands it out, because it is copied
    // before Take clears it. Until then both copies count against the budgets.
    MessageStore copy(budget_, memoryLimit_, folder_, disk_);
    copy.Expect(size);
    if (!copy.Append(data, size)) return false;
    Take(copy);
    return true;
}

void MessageStore::Take(MessageStore& copy) {
    Clear();
    memory_.swap(copy.memory_);
    reserved_ = copy.reserved_;
    // The reservations pass to this store; left in `copy`, its destructor would release them a
    // second time.
    copy.reserved_ = 0;
    diskReserved_ = copy.diskReserved_;
    copy.diskReserved_ = 0;
    file_ = std::move(copy.file_);
    path_.swap(copy.path_);
    size_ = copy.size_;
    last_ = copy.last_;
    beforeLast_ = copy.beforeLast_;
    copy.size_ = 0;
}

bool MessageStore::ReadAt(std::uint64_t offset, std::size_t most,
                          const std::function<void(const char*, std::size_t)>& sink) const {
    if (offset >= size_) return true;
    // Limiting `most` to what is left keeps the sum from overflowing and the read within the
    // content.
    const std::uint64_t end = offset + std::min<std::uint64_t>(most, size_ - offset);
    if (!InFile()) {
        sink(memory_.data() + offset, static_cast<std::size_t>(end - offset));
        return true;
    }
    char chunk[65536];
    while (offset < end) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof chunk, end - offset));
        // pread leaves the file position alone, so a later Append still writes at the end.
        const ssize_t got = ::pread(file_.Get(), chunk, want, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        // An end of file before `end` is a failure too, though the sink may already have received
        // earlier chunks.
        if (got <= 0) return false;
        sink(chunk, static_cast<std::size_t>(got));
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

}  // namespace Pop3Proxy
