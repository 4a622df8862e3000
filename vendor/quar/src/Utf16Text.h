#pragma once

#include <string>

// UTF-16 texts of the store's C interface to the bytes of Linux file names and back, through the suite's own
// lossless conversion (StringHelper): a byte that is not part of valid UTF-8 travels as the lone code unit
// U+DC80-U+DCFF and comes back as the same byte. Nothing here throws for bad input.
namespace QuarantineStore {

// A null text is empty.
std::string ToBytes(const char16_t* text);
std::string ToBytes(const std::u16string& text);
std::u16string ToUtf16(const std::string& bytes);

}  // namespace QuarantineStore
