#include "CorvaneTestSupport/BlockedWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace CorvaneTestSupport {

BlockedWriter::BlockedWriter(boost::filesystem::path fifo)
    : fifo_(std::move(fifo)), thread_([this] {
          const int descriptor = ::open(fifo_.c_str(), O_WRONLY | O_CLOEXEC);
          released_ = true;
          if (descriptor >= 0) ::close(descriptor);
      }) {}

BlockedWriter::~BlockedWriter() {
    if (!released_) ::close(::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    thread_.join();
}

}  // namespace CorvaneTestSupport
