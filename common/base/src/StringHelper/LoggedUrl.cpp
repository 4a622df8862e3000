/*
 * Reduces a URL by text search alone, with one template for both widths: the user info goes first,
 * then everything from the first '?' or '#' on.
 */
#include "StringHelper/LoggedUrl.h"

#include <algorithm>

namespace StringHelper {

namespace {

template <class Text>
Text Logged(const Text& url) {
    typedef typename Text::value_type Char;
    const Char separator[] = {':', '/', '/', 0};
    const Char endOfAuthority[] = {'/', '?', '#', 0};
    const Char endOfPath[] = {'?', '#', 0};
    const std::size_t scheme = url.find(separator);
    const std::size_t start = scheme == Text::npos ? 0 : scheme + 3;
    const std::size_t authorityEnd = std::min(url.find_first_of(endOfAuthority, start), url.size());
    const std::size_t at = authorityEnd > start ? url.rfind(Char('@'), authorityEnd - 1) : Text::npos;
    Text logged = at == Text::npos || at < start ? url : url.substr(0, start) + url.substr(at + 1);
    const std::size_t query = logged.find_first_of(endOfPath, start);
    if (query != Text::npos) logged.erase(query);
    return logged;
}

}  // namespace

std::string LoggedUrl(const std::string& url) { return Logged(url); }

std::wstring LoggedUrl(const std::wstring& url) { return Logged(url); }

}  // namespace StringHelper
