#pragma once

#include <cstdint>

namespace CorvaneCommon {
namespace LocalizationOptions {

// The program's reading of the stored interface language: row 1 of Language.db through the format's one reader,
// passed on unchanged (a negative stored value reads as a large number). 0, English, when the file, the table or
// the row is missing; a failure other than a missing row is logged at 2000 with its text, under the program's component. Never throws; the file is only read, never made.
std::uint64_t LoadLocale();

}  // namespace LocalizationOptions
}  // namespace CorvaneCommon
