/*
 * Writes each line to one shared descriptor, which is standard error (2) until Open succeeds and
 * again after Close; only descriptors above 2 are ever closed here.
 */
#include "Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <mutex>

namespace Pop3Proxy {

namespace {
std::mutex mutex;
int descriptor = 2;  // mutex
}  // namespace

void Log::Open(const std::string& file) {
    std::lock_guard<std::mutex> lock(mutex);
    if (descriptor > 2) ::close(descriptor);
    descriptor = 2;
    if (file.empty()) return;
    const int opened = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (opened >= 0) descriptor = opened;
}

void Log::Close() {
    std::lock_guard<std::mutex> lock(mutex);
    if (descriptor > 2) ::close(descriptor);
    descriptor = 2;
}

void Log::Write(const std::string& line) {
    // Built whole beforehand, so the line and its newline go out in a single write.
    const std::string text = "pop3 proxy: " + line + "\n";
    std::lock_guard<std::mutex> lock(mutex);
    if (::write(descriptor, text.data(), text.size()) < 0) {
        // Nowhere left to report it.
    }
}

}  // namespace Pop3Proxy
