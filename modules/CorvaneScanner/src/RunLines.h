#pragma once

#include "Logger/LinesOnBehalf.h"

#include <cstdint>
#include <optional>

namespace CorvaneScanner {
namespace Detail {

// Made first thing on each thread of a run (scan or clean): what the thread writes, the engine's lines of the
// files it scans included, is written on behalf of the user who started the run and counts in that user's log
// budget. The service's own runs (ServiceOwner: the scheduler's) write the service's own lines.
class RunLines {
  public:
    RunLines(std::uint32_t owner, std::uint32_t processId);

  private:
    std::optional<Logger::LinesOnBehalf> onBehalf_;
};

}  // namespace Detail
}  // namespace CorvaneScanner
