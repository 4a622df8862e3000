#pragma once

namespace ProcessHelper {

// The nice value of the threads that work in the background (scans, cleaning), so that they do not slow the
// machine down: the system's lowest thread priority. The thread's own value (Linux keeps one per thread) is
// raised, never lowered: a service started niced stays as nice.
constexpr int LowestThreadNice = 10;

// Gives the calling thread that priority. 0, or the errno of the refusal (the thread then runs on at its
// priority); the caller logs it in its own words.
int SetLowestThreadPriority();

}  // namespace ProcessHelper
