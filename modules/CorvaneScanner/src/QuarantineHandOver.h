#pragma once

#include "CorvaneQuarantine/IDirector.h"
#include "HeldObject.h"

#include <cstdint>
#include <string>

namespace CorvaneScanner {
namespace Detail {

// Moves a file the cleaner holds into the quarantine store. The store is given the held folder, the entry's name
// and the open file, as the scan engine gives them, and takes the entry only while it still is that file: the path
// is never resolved again, so nothing but the object the cleaner opened and checked can end up in the store.
// originalPath is what the record shows and what a restore brings the file back to. False when the quarantine has
// no store or the store refused the file, which then stays where it was.
bool MoveToQuarantine(CorvaneQuarantine::IDirector& quarantine, const HeldObject& object,
                      const std::wstring& originalPath, const std::wstring& threatName, std::int32_t objectStatus);

}  // namespace Detail
}  // namespace CorvaneScanner
