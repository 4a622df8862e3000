#pragma once

#include <string>

namespace CorvaneCommon {

// The address of the maker's home page with the programs' campaign values.
class MakerSiteUrl {
  public:
    // The home page (CORVANE_MAKER_SITE, or the suite's own when unset) followed by the query
    // "?utm_source=<source>&utm_medium=med0001&utm_campaign=cam00001"; an empty source leaves its value empty.
    static std::wstring Create(const std::wstring& source);
    // Another of the maker's pages with the same query.
    static std::wstring Create(const std::wstring& page, const std::wstring& source);
    static std::wstring HomePage();
};

}  // namespace CorvaneCommon
