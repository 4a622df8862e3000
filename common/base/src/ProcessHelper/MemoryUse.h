#pragma once

#include <cstddef>

// How the suite's long-running servers use the C library's allocator, set in one place. A server that serves each
// connection on a thread of its own, with values of every size decoded from what its users send, would otherwise
// keep one arena per thread that ever ran and the freed memory of each: a burst of calls left the service at
// gigabytes long after the callers had gone, though the live heap was a few megabytes
// (service/CorvaneService/README.md, "Memory given back"). The settings bound the arenas, map large blocks of their
// own so that freeing one returns it at once, and let a server give back what is free after a connection that held
// much.
namespace ProcessHelper {

// The arena count and the fixed mapping threshold. Called first thing in main, before any thread starts.
void LimitRetainedMemory();

// What counts as much for one connection: a connection whose frames, values and replies held more gives back what
// is free when it ends.
constexpr std::size_t LargeConnectionBytes = 1024 * 1024;

// Returns the free pages of every arena to the system (a few milliseconds for a heap of some hundred megabytes).
void ReturnFreedMemory();

}  // namespace ProcessHelper
