#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Localization {

// One interface language a program offers. The program builds the table; the library copies it.
struct LanguageEntry {
    // The locale id: the value the language choice is stored as.
    std::uint64_t id = 0;
    // The program's language code ("en", "ru", "src"); the skin's message catalogues are kept per code.
    std::string code;
    // The language's name as shown to the user.
    std::wstring nativeName;
    std::string englishName;
};

typedef std::vector<LanguageEntry> LanguageTable;

}  // namespace Localization
