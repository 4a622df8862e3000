#pragma once

#include <cstddef>
#include <string>

namespace QuarantineStore {

// A record's id: a random UUID in its lower-case text form ("0f8fad5b-d9cb-469f-a165-70867728950e"). The id also
// names the record's content file, so an id from outside is only used once IsRecordId accepted it.
std::string NewRecordId();
// Fills the bytes from the kernel's random source; throws std::runtime_error when it cannot.
void RandomBytes(unsigned char* bytes, std::size_t size);
bool IsRecordId(const std::string& text);

}  // namespace QuarantineStore
