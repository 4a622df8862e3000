#include "ItemRules.h"

#include <boost/algorithm/string/replace.hpp>

#include <cwctype>

namespace CorvaneNotice {
namespace Detail {

namespace {

bool IsWebUrl(const std::wstring& url) {
    if (url.size() > 2048) return false;
    if (url.compare(0, 7, L"http://") != 0 && url.compare(0, 8, L"https://") != 0) return false;
    const std::size_t host = url.find(L"://") + 3;
    if (host >= url.size() || url[host] == L'/') return false;
    for (const wchar_t c : url)
        if (c <= 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || std::iswspace(c)) return false;
    return true;
}

}  // namespace

bool IsComplete(const std::wstring& id, const std::wstring& title, const std::wstring& shortText,
                const std::wstring& detailUrl) {
    return !id.empty() && id.size() <= 64 && !title.empty() && title.size() <= 1024 && !shortText.empty() &&
           shortText.size() <= 1024 && IsWebUrl(detailUrl);
}

std::wstring LogSafe(const std::wstring& text) {
    std::wstring safe;
    for (const wchar_t c : text) {
        if (safe.size() >= 200) break;
        if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0x9F)) safe += c;
    }
    return safe;
}

int ProductOf(int product) {
    switch (product) {
        case 2:
            return 3;  // Home
        case 3:
            return 0;  // Plus
        case 4:
            return 2;  // Max
        default:
            return 1;  // Lite
    }
}

std::wstring ProductVersion() { return boost::replace_all_copy(std::wstring(L"11,12,945,9202"), L",", L"."); }

}  // namespace Detail
}  // namespace CorvaneNotice
