#pragma once

#include <string>

// UTF-16 texts of the engine's C interface to the bytes of Linux file names and back, by the suite's lossless
// rule: a byte that is not part of valid UTF-8 travels as the lone code unit U+DC80-U+DCFF and comes back as
// the same byte, so every file name survives the round trip. Other lone surrogates have no byte form and become
// U+FFFD. Nothing here throws for bad input.
namespace ScanEngine {

std::string ToUtf8(const std::u16string& text);
// A null text is empty.
std::string ToUtf8(const char16_t* text);
std::u16string FromUtf8(const std::string& text);
// A null text is empty.
std::u16string CopyText(const char16_t* text);

}  // namespace ScanEngine
