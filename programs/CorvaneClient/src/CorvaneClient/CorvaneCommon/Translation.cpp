/*
 * Looks message texts up in the global locale's catalogue and returns them as wide strings. A
 * default-made std::locale copies the global one as it is at that moment, so a change of language
 * shows from the next call.
 */
#include "CorvaneClient/CorvaneCommon/Translation.h"

#include "StringHelper/StringHelper.h"

#include <boost/locale/format.hpp>
#include <boost/locale/message.hpp>

#include <locale>

namespace CorvaneCommon {

std::wstring Translate(const char* text) {
    return StringHelper::ToWide(boost::locale::translate(text).str(std::locale()));
}

std::wstring TranslatePlural(const char* singular, const char* plural, std::uint64_t number) {
    // One copy serves both lookup and formatting, so the two agree even if the global locale
    // changes in between.
    const std::locale locale;
    const std::string pattern = boost::locale::translate(singular, plural, number).str(locale);
    boost::locale::format format(pattern);
    return StringHelper::ToWide((format % number).str(locale));
}

std::wstring TranslatePlural(const char* singular, const char* plural, std::uint64_t number,
                             const std::wstring& second) {
    const std::locale locale;
    const std::string pattern = boost::locale::translate(singular, plural, number).str(locale);
    boost::locale::format format(pattern);
    // The pattern is narrow, so `second` is narrowed before it is put in.
    return StringHelper::ToWide((format % number % StringHelper::ToNarrow(second)).str(locale));
}

}  // namespace CorvaneCommon
