/*
 * Waits for something to become true by asking again every few milliseconds until a time limit.
 * WaitForLines builds on PollUntil, reading the whole file afresh at each attempt.
 */
#include "CorvaneTestSupport/Wait.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <thread>

namespace CorvaneTestSupport {

bool PollUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition()) return true;
        // Asked once more after the deadline, so a condition met during the last sleep still
        // counts. Even a limit of zero asks at least once.
        if (std::chrono::steady_clock::now() > deadline) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::optional<std::string> WaitForLines(const boost::filesystem::path& file, std::size_t lines,
                                        std::chrono::milliseconds limit) {
    std::string complete;
    const bool found = PollUntil(
        [&] {
            std::ifstream in(file.string(), std::ios::binary);
            if (!in) return false;
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // A last line still being written is left out: "a\nb" yields "a\n". A file without a
            // newline fails even when zero lines are wanted.
            const std::string::size_type end = text.rfind('\n');
            if (end == std::string::npos) return false;
            complete = text.substr(0, end + 1);
            return static_cast<std::size_t>(std::count(complete.begin(), complete.end(), '\n')) >= lines;
        },
        limit);
    if (!found) return std::nullopt;
    return complete;
}

}  // namespace CorvaneTestSupport
