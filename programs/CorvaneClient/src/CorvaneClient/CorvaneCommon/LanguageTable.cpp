/*
 * Builds the list of interface languages from a fixed array of rows and passes on the path of the
 * database that holds the user's choice. The table is built afresh by each call, so a caller may
 * change its copy without touching another's.
 */
#include "CorvaneClient/CorvaneCommon/LanguageTable.h"

#include "PlatformHelpers/CorvaneCommon/LocalizationOptions.h"

namespace CorvaneCommon {

// A row's place decides its id: English is 0, German 1 and Thai 21. A new language belongs at the
// end, since a row put in the middle shifts the ids after it and a number stored earlier would
// then name another language.
Localization::LanguageTable LanguageTable() {
    struct Row {
        const char* englishName;
        const wchar_t* nativeName;
        const char* code;
    };
    // The Turkish name is written decomposed (letter, then combining mark), as the table always had it.
    static const Row rows[] = {
        {"English", L"English", "en"},
        {"German", L"Deutsch", "de"},
        {"French", L"Fran\u00e7ais", "fr"},
        {"Spanish", L"Espa\u00f1ol", "es"},
        {"Italian", L"Italiano", "it"},
        {"Chinese", L"Chinese", "ch"},
        {"Georgian", L"\u10e1\u10d0\u10e5\u10d0\u10e0\u10d7\u10d5\u10d4\u10da\u10dd\u10e1", "ge"},
        {"Russian", L"\u0420\u0443\u0441\u0441\u043a\u0438\u0439", "ru"},
        {"Polish", L"Polski", "pl"},
        {"Portuguese", L"Portugu\u00eas", "pt"},
        {"Ukrainian", L"\u0423\u043a\u0440\u0430\u0457\u043d\u0441\u044c\u043a\u0430", "uk"},
        {"Hungarian", L"Magyar", "hu"},
        {"Dutch", L"Dutch", "nl"},
        {"Japanese", L"\u65e5\u672c\u8a9e", "ja"},
        {"Armenian", L"\u0570\u0561\u0575\u0565\u0580\u0565\u0576", "hy"},
        {"Serbian (Latin)", L"Srpski (latinica)", "sr"},
        {"Serbian (Cyrillic)", L"\u0421\u0440\u043f\u0441\u043a\u0438", "src"},
        {"Croatian", L"Hrvatski", "hr"},
        {"Indonesian", L"Bahasa Indonesia", "id"},
        {"Belarusian", L"\u0411\u0435\u043b\u0430\u0440\u0443\u0441\u043a\u0430\u044f", "be"},
        {"Turkish", L"Tu\u0308rkc\u0327e", "tr"},
        {"Thai", L"\u0e20\u0e32\u0e29\u0e32\u0e44\u0e17\u0e22", "th"},
    };
    Localization::LanguageTable table;
    table.reserve(sizeof(rows) / sizeof(rows[0]));
    for (const Row& row : rows) {
        Localization::LanguageEntry entry;
        // Taken before push_back, so the size is still the count of earlier entries, which is this
        // entry's position.
        entry.id = table.size();
        entry.code = row.code;
        entry.nativeName = row.nativeName;
        entry.englishName = row.englishName;
        table.push_back(entry);
    }
    return table;
}

boost::filesystem::path LanguageDatabasePath() { return CorvaneCommon::LocalizationOptions::LanguageFile(); }

}  // namespace CorvaneCommon
