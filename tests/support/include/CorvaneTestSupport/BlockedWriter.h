#pragma once

#include <boost/filesystem/path.hpp>

#include <atomic>
#include <thread>

namespace CorvaneTestSupport {

// A writer blocked in its open of a FIFO, released only by a reader's open: what shows that nothing under test
// opened the FIFO. Its thread is started by the constructor and joined by the destructor, which first opens the FIFO
// for reading itself when nothing did, so the writer always ends.
class BlockedWriter {
  public:
    explicit BlockedWriter(boost::filesystem::path fifo);
    ~BlockedWriter();
    BlockedWriter(const BlockedWriter&) = delete;
    BlockedWriter& operator=(const BlockedWriter&) = delete;

    bool Released() const { return released_; }

  private:
    boost::filesystem::path fifo_;
    std::atomic<bool> released_{false};
    std::thread thread_;
};

}  // namespace CorvaneTestSupport
