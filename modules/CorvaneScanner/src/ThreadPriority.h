#pragma once

namespace CorvaneScanner {
namespace Detail {

// Gives the calling thread the lowest scan priority (ProcessHelper::SetLowestThreadPriority). A failure is logged
// ("Couldn't set thread priority. Error: " and the errno) and the thread runs on at its priority.
void SetThreadPriority();

}  // namespace Detail
}  // namespace CorvaneScanner
