#pragma once

#include <cstdint>
#include <string>

namespace CorvaneCommon {

// The texts the programs' pages write themselves, translated in the process's global locale at the moment they are
// shown (the source text itself under a locale without the program's catalogue).
std::wstring Translate(const char* text);
// The plural form for the number, with the number written for "{1}" (and `second` for "{2}").
std::wstring TranslatePlural(const char* singular, const char* plural, std::uint64_t number);
std::wstring TranslatePlural(const char* singular, const char* plural, std::uint64_t number,
                             const std::wstring& second);

}  // namespace CorvaneCommon
