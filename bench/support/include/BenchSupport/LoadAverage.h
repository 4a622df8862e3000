#pragma once

#include <fstream>
#include <string>

namespace BenchSupport {

// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them: printed beside every figure,
// since the benchmarks run on a machine others load too.
inline std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

}  // namespace BenchSupport
