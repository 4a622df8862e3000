#pragma once

#include <cstddef>

namespace ProcessHelper {

// For a child forked without exec, before it touches a file: closes every descriptor from 3 up except those
// named. A descriptor the child inherits keeps its object alive as long as the child runs; an inherited
// fanotify group would outlive a dead service, and the child's own opens would then wait on it forever.
// Uses only system calls, so a forked child of a threaded process may call it.
void CloseDescriptorsExcept(const int* keep, std::size_t count) noexcept;

}  // namespace ProcessHelper
