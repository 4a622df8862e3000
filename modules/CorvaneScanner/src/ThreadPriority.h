#pragma once

namespace CorvaneScanner {
namespace Detail {

// The nice value every scan thread runs at, so that a scan does not slow the machine down. The thread's own
// value (Linux keeps one per thread) is raised, never lowered: a service started niced stays as nice.
constexpr int LowestThreadNice = 10;

// Gives the calling thread the lowest scan priority. A failure is logged ("Couldn't set thread priority. Error: "
// and the errno) and the thread runs on at its priority.
void SetThreadPriority();

}  // namespace Detail
}  // namespace CorvaneScanner
