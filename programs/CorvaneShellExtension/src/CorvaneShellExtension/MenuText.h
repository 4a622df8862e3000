#pragma once

#include <cstdint>
#include <string>

namespace CorvaneShellExtension {

// The scan entry's label in the suite's 22 interface languages, by the locale id the service stores.
// "Scan with Corvane" for an id outside 0-21.
std::wstring MenuText(std::uint64_t localeId);
// The label in the language stored in Language.db, read as the tray and the desktop read it (only read, never
// made); "Scan with Corvane" when there is no database or no row.
std::wstring MenuText();

}  // namespace CorvaneShellExtension
