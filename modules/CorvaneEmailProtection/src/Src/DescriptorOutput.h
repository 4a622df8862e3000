#pragma once

#include <boost/filesystem/path.hpp>

#include <array>
#include <cstddef>
#include <streambuf>

namespace CorvaneEmailProtection {

// An output stream buffer over a descriptor the caller owns, so that a message is written into the file it was
// created as, in large writes, without a second open or a copy of the whole message in memory. A flush of the
// stream writes nothing: only a full buffer and Finish do.
//
// Threads: one at a time, like the message it writes.
class DescriptorOutput : public std::streambuf {
  public:
    DescriptorOutput(int descriptor, boost::filesystem::path name);
    DescriptorOutput(const DescriptorOutput&) = delete;
    DescriptorOutput& operator=(const DescriptorOutput&) = delete;

    // Writes what is buffered; throws ExceptionHelper::Windows "Couldn't write file <name>" when a write fails
    // (also a failure the stream that used this buffer met earlier).
    void Finish();

    // Writes all the bytes, retrying interrupted and short writes; throws as Finish.
    static void WriteAll(int descriptor, const char* data, std::size_t size, const boost::filesystem::path& name);

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int sync() override;

  private:
    bool Flush();

    int descriptor_;
    boost::filesystem::path name_;
    // The errno of the first write that failed; nothing is written after it.
    int error_ = 0;
    std::array<char, 64 * 1024> buffer_;
};

}  // namespace CorvaneEmailProtection
