/*
 * Writes the program's version and interface language to the console without calling the service.
 * ProductInfo takes the version from a build macro and the language from Language, which looks the
 * stored locale id up in a fixed table and falls back to English.
 */
#include "Logger/Log.h"
#include "PlatformHelpers/CorvaneCommon/LocalizationOptions.h"
#include "Slave.h"
#include "StringHelper/StringHelper.h"

#include <boost/algorithm/string/replace.hpp>

#include <exception>

#ifndef CORVANE_VERSION_TEXT
#error "CORVANE_VERSION_TEXT gives the program's version as four comma-separated numbers"
#endif

namespace CorvaneCommandLine::Slave {

namespace {

// By locale id; the index is the id.
const wchar_t* const Languages[] = {
    L"English",    L"German",     L"French",   L"Spanish",       L"Italian",          L"Chinese",
    L"Georgian",   L"Russian",    L"Polish",   L"Portuguese",    L"Ukrainian",        L"Hungarian",
    L"Dutch",      L"Japanese",   L"Armenian", L"Serbian Latin", L"Serbian Cyrillic", L"Croatian",
    L"Indonesian", L"Belarusian", L"Turkish",  L"Thai"};

}  // namespace

boost::filesystem::path LanguageDatabasePath() { return CorvaneCommon::LocalizationOptions::LanguageFile(); }

std::wstring Language() {
    // Zero is the index of English, so an id that ReadLocale leaves untouched still gives a valid
    // name.
    std::int64_t localeId = 0;
    try {
        // A file without row 1 is a language nobody chose yet: English, and nothing to log.
        CorvaneCommon::LocalizationOptions::ReadLocale(localeId);
    } catch (const std::exception& failure) {
        CORVANE_LOG(L"CorvaneCommandLine", Logger::LevelInfo, StringHelper::ToWide(failure.what()));
    }
    // Signed like the id, so a negative id compares correctly. With 22 entries, 21 gives Thai,
    // while 22 or -1 gives English.
    const std::int64_t count = sizeof Languages / sizeof Languages[0];
    return localeId >= 0 && localeId < count ? Languages[localeId] : L"English";
}

void ProductInfo(Console& console) {
    console.Narrow("Product Info:\n");
    // The macro separates its numbers with commas, so 1,2,3,4 is written as 1.2.3.4.
    console.Narrow("\tVersion: ")
        .Narrow(boost::replace_all_copy(StringHelper::ToNarrow(CORVANE_VERSION_TEXT), ",", "."))
        .EndLine();
    console.Wide(L"\tLanguage: ").Wide(Language()).EndLine();
}

}  // namespace CorvaneCommandLine::Slave
