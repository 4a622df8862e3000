#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

// Every fake module library is loaded with RTLD_LOCAL and has statics of its own, so the fakes report to the
// test through one file that they all append to: the file named by CORVANE_FAKE_JOURNAL. Each line is written
// with one append, so lines from different libraries never interleave.
namespace Fake {

inline void Record(const std::string& line) {
    const char* path = std::getenv("CORVANE_FAKE_JOURNAL");
    if (!path || !*path) return;
    const std::string text = std::string(CORVANE_FAKE_MODULE_NAME) + ": " + line + "\n";
    const int file = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0) return;
    const ssize_t ignored = ::write(file, text.data(), text.size());
    (void)ignored;
    ::close(file);
}

}  // namespace Fake
