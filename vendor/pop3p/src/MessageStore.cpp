#include "MessageStore.h"

#include "MemoryBudget.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace Pop3Proxy {

namespace {

std::atomic<std::uint64_t> fileNumber{0};

bool WriteAll(int descriptor, const char* data, std::size_t size) {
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

MessageStore::MessageStore(MemoryBudget& budget, std::uint64_t memoryLimit, boost::filesystem::path folder)
    : budget_(budget), memoryLimit_(memoryLimit), folder_(std::move(folder)) {}

MessageStore::~MessageStore() { Clear(); }

void MessageStore::Clear() {
    if (file_.Get() >= 0) {
        file_ = FileSystemHelper::Descriptor();
        ::unlink(path_.c_str());
        path_.clear();
    }
    std::string().swap(memory_);
    budget_.Release(reserved_);
    reserved_ = 0;
    size_ = 0;
    last_ = 0;
    beforeLast_ = 0;
}

bool MessageStore::Spill() {
    path_ = folder_ / ("message-" + std::to_string(::getpid()) + "-" + std::to_string(++fileNumber) + ".eml");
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

bool MessageStore::Append(const char* data, std::size_t size) {
    if (size == 0) return true;
    if (!InFile()) {
        if (size_ + size <= memoryLimit_ && budget_.TryReserve(size)) {
            reserved_ += size;
            memory_.append(data, size);
            size_ += size;
            Remember(data, size);
            return true;
        }
        if (!Spill()) return false;
    }
    if (!WriteAll(file_.Get(), data, size)) return false;
    size_ += size;
    Remember(data, size);
    return true;
}

void MessageStore::Remember(const char* data, std::size_t size) {
    beforeLast_ = size >= 2 ? data[size - 2] : last_;
    last_ = data[size - 1];
}

bool MessageStore::ReplaceWithCopyOf(const boost::filesystem::path& path) {
    FileSystemHelper::Descriptor source(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (source.Get() < 0) return false;
    // Copied aside first, so a failure leaves the message as it was.
    MessageStore copy(budget_, memoryLimit_, folder_);
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(source.Get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        if (!copy.Append(chunk, static_cast<std::size_t>(got))) return false;
    }
    Clear();
    memory_.swap(copy.memory_);
    reserved_ = copy.reserved_;
    copy.reserved_ = 0;
    file_ = std::move(copy.file_);
    path_.swap(copy.path_);
    size_ = copy.size_;
    last_ = copy.last_;
    beforeLast_ = copy.beforeLast_;
    copy.size_ = 0;
    return true;
}

bool MessageStore::ReadAt(std::uint64_t offset, std::size_t most,
                          const std::function<void(const char*, std::size_t)>& sink) const {
    if (offset >= size_) return true;
    const std::uint64_t end = offset + std::min<std::uint64_t>(most, size_ - offset);
    if (!InFile()) {
        sink(memory_.data() + offset, static_cast<std::size_t>(end - offset));
        return true;
    }
    char chunk[65536];
    while (offset < end) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof chunk, end - offset));
        const ssize_t got = ::pread(file_.Get(), chunk, want, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        sink(chunk, static_cast<std::size_t>(got));
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

}  // namespace Pop3Proxy
