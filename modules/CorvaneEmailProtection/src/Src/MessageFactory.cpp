/*
 * Turns a message body handed over as a buffer, a path or a descriptor into a message object.
 * Files and handles are first reduced to one readable descriptor, and the size behind it then
 * decides between parsing the whole content from a mapping and keeping the descriptor inside a
 * file-backed message. Failures to open, map or name the source are thrown, while an unknown body
 * type gives an empty pointer.
 */
#include "MessageFactory.h"

#include "ExceptionHelper/Exception.h"
#include "FileSystemHelper/File.h"
#include "Log.h"
#include "MessageFromBuffer.h"
#include "MessageFromFile.h"
#include "StringHelper/StringHelper.h"

#include <boost/make_shared.hpp>

#include <climits>
#include <cstdint>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace CorvaneEmailProtection {

namespace {

// A read-only private mapping, unmapped on every path out.
class Mapping {
  public:
    // A failed mmap gives MAP_FAILED, not null, so IsOpen and the destructor compare with that
    // value. Check IsOpen before using Data.
    Mapping(int fd, std::size_t size) : size_(size) { data_ = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0); }
    ~Mapping() {
        if (data_ != MAP_FAILED) ::munmap(data_, size_);
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    bool IsOpen() const { return data_ != MAP_FAILED; }
    const char* Data() const { return static_cast<const char*>(data_); }

  private:
    void* data_;
    std::size_t size_;
};

}  // namespace

boost::shared_ptr<IMessage> MessageFactory::CreateMessage(const BdpMessageBody* body) {
    switch (body->type) {
        case BdpMessageBody::Buffer:
            return boost::make_shared<MessageFromBuffer>(static_cast<const char*>(body->data),
                                                         static_cast<std::size_t>(body->size));
        case BdpMessageBody::File:
        case BdpMessageBody::Handle:
            return CreateMessageFromFile(body);
        default:
            return boost::shared_ptr<IMessage>();
    }
}

boost::shared_ptr<IMessage> MessageFactory::CreateMessageFromFile(const BdpMessageBody* body) {
    // Stays empty for a handle, so returning does not close the proxy's descriptor. For a path it
    // holds the opened file until the function ends or the descriptor moves into the message.
    FileSystemHelper::Descriptor owned;
    int fd = -1;
    std::wstring path;
    if (body->type == BdpMessageBody::Handle) {
        // For a handle the pointer field carries the descriptor number itself and must not be
        // dereferenced; for a file it points to a UTF-16 path.
        fd = static_cast<int>(reinterpret_cast<std::intptr_t>(body->data));
        path = GetPathFromHandle(fd);
    } else if (body->data) {
        path = StringHelper::FromUtf16(static_cast<const char16_t*>(body->data));
    }
    // Applies to both kinds: a handle whose path cannot be read is refused here, just like a file
    // body with null data.
    if (path.empty())
        BOOST_THROW_EXCEPTION(
            ExceptionHelper::Exception("Couldn't get file path. Body type = " + std::to_string(body->type)));
    const boost::filesystem::path file(StringHelper::ToNarrow(path));
    if (body->type == BdpMessageBody::File) {
        owned = FileSystemHelper::Descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
        if (owned.Get() < 0) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't open file " + file.string()));
        fd = owned.Get();
    }
    const std::int64_t size = FileSystemHelper::File::GetSize(fd);
    CORVANE_EMAIL_PROTECTION_LOG("CorvaneEmailProtection::MessageFactory::CreateMessageFromFile", Logger::LevelDebug,
                                 L"Creating message from file. path = " << path << L" size = " << size);
    // The limit itself still counts as in memory: 52428800 bytes are mapped and parsed whole,
    // 52428801 bytes stay in the file. If the duplication fails, the negative descriptor makes the
    // MessageFromFile constructor throw.
    if (static_cast<std::uint64_t>(size) > InMemoryLimit) {
        // The proxy's handle stays the proxy's: the message reads through its own duplicate.
        if (owned.Get() < 0) owned = FileSystemHelper::Descriptor(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
        return boost::make_shared<MessageFromFile>(std::move(owned), file);
    }
    return CreateMessageInBuffer(fd, file);
}

boost::shared_ptr<IMessage> MessageFactory::CreateMessageInBuffer(int fd, const boost::filesystem::path& path) {
    const std::int64_t size = FileSystemHelper::File::GetSize(fd);
    // mmap refuses a length of zero, so an empty file is turned away first with a message of its
    // own.
    if (size <= 0) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Cannot map a file with a length of zero."));
    const Mapping mapping(fd, static_cast<std::size_t>(size));
    if (!mapping.IsOpen()) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't open file " + path.string()));
    return boost::make_shared<MessageFromBuffer>(mapping.Data(), static_cast<std::size_t>(size));
}

std::wstring MessageFactory::GetPathFromHandle(int fd) {
    if (FileSystemHelper::File::GetSize(fd) == 0)
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Cannot map a file with a length of zero."));
    char target[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    // readlink neither ends the text with a zero nor reports truncation. A result that fills the
    // whole array may be cut short, so it counts as unreadable, and the string is built from the
    // returned length.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return std::wstring();
    return StringHelper::ToWide(std::string(target, static_cast<std::size_t>(length)));
}

}  // namespace CorvaneEmailProtection
