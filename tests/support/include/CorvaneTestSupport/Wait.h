#pragma once

#include <boost/filesystem/path.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace CorvaneTestSupport {

// How a test waits for what it cannot be told of: it polls the thing it depends on itself (a file's complete lines,
// the count a server keeps), never a fixed sleep and never a sign that comes before it (a file's creation before its
// content, a server's answer before the work it does on its own thread afterwards).

// Polls the condition until it holds; false when the limit passed first (the condition is asked once more then).
bool PollUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(20));

// The file's text once it holds at least `lines` complete lines (each ended by a line feed); nullopt when it did not
// within the limit. A writer creates a file before it writes to it (a shell's `echo > file` does), so the file's
// being there says nothing of its content. Text after the last line feed (a line being written) is left out.
std::optional<std::string> WaitForLines(const boost::filesystem::path& file, std::size_t lines = 1,
                                        std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace CorvaneTestSupport
