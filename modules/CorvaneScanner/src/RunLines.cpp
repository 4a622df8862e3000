/*
 * Opens the on-behalf logging for a thread unless the owner is ServiceOwner, when onBehalf_ stays
 * empty.
 */
#include "RunLines.h"

#include "CorvaneScanner/State.h"

namespace CorvaneScanner {
namespace Detail {

RunLines::RunLines(std::uint32_t owner, std::uint32_t processId) {
    if (owner != ServiceOwner) onBehalf_.emplace(Logger::LineOwner{owner, static_cast<std::int32_t>(processId)});
}

}  // namespace Detail
}  // namespace CorvaneScanner
