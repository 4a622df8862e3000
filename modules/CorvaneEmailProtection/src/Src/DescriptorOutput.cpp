#include "DescriptorOutput.h"

#include "ExceptionHelper/Exception.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace CorvaneEmailProtection {

namespace {

// Zero when every byte went out, else the errno of the write that failed.
int WriteEvery(int descriptor, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(descriptor, data, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return put < 0 ? errno : EIO;
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return 0;
}

}  // namespace

DescriptorOutput::DescriptorOutput(int descriptor, boost::filesystem::path name)
    : descriptor_(descriptor), name_(std::move(name)) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

void DescriptorOutput::WriteAll(int descriptor, const char* data, std::size_t size,
                                const boost::filesystem::path& name) {
    const int error = WriteEvery(descriptor, data, size);
    if (error != 0) BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't write file " + name.string(), error));
}

bool DescriptorOutput::Flush() {
    if (error_ == 0) error_ = WriteEvery(descriptor_, pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_ == 0;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
    if (!Flush()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize DescriptorOutput::xsputn(const char* data, std::streamsize size) {
    const std::size_t count = static_cast<std::size_t>(size);
    if (count <= static_cast<std::size_t>(epptr() - pptr())) {
        std::memcpy(pptr(), data, count);
        pbump(static_cast<int>(count));
        return size;
    }
    // More than the room left: what is buffered goes first, then the bytes straight from where they lie.
    if (!Flush()) return 0;
    error_ = WriteEvery(descriptor_, data, count);
    return error_ == 0 ? size : 0;
}

// The MIME writer flushes its stream after every entity: the bytes stay here all the same, so that a copy that
// fits the buffer leaves in one write. Finish writes what is left.
int DescriptorOutput::sync() { return error_ == 0 ? 0 : -1; }

void DescriptorOutput::Finish() {
    if (!Flush()) BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't write file " + name_.string(), error_));
}

}  // namespace CorvaneEmailProtection
