#pragma once

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace CorvaneTestSupport {

// The lines a child process reports through a pipe, one at a time. The descriptor stays the caller's.
class LineReader {
  public:
    explicit LineReader(int descriptor = -1) : descriptor_(descriptor) {}

    void Reset(int descriptor) {
        descriptor_ = descriptor;
        buffer_.clear();
    }

    // The next line without its line feed; empty when none came within the patience or the pipe closed.
    std::string NextLine(std::chrono::milliseconds patience) {
        for (;;) {
            const std::size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                const std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            pollfd waiting{descriptor_, POLLIN, 0};
            if (::poll(&waiting, 1, static_cast<int>(patience.count())) <= 0) return std::string();
            char chunk[4096];
            const ssize_t length = ::read(descriptor_, chunk, sizeof chunk);
            if (length <= 0) return std::string();
            buffer_.append(chunk, static_cast<std::size_t>(length));
        }
    }

  private:
    int descriptor_;
    std::string buffer_;
};

}  // namespace CorvaneTestSupport
