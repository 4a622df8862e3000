#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Text matching shared by the two rule-list engines (anti-spam and online threats). Everything a message or a page
// brings is matched in time linear in its length, whatever its content: no patterns, no backtracking.
namespace VendorRuleText {

char LowerAscii(char c);
std::string LowerAscii(std::string_view text);

// One rule text, found as a case-insensitive ASCII substring (Knuth-Morris-Pratt, so a hostile haystack cannot make
// a search slow).
class Needle {
  public:
    explicit Needle(std::string_view text);

    // The first occurrence at or after `from`, or npos.
    std::size_t Find(std::string_view haystack, std::size_t from = 0) const;
    bool In(std::string_view haystack) const { return Find(haystack) != std::string_view::npos; }
    const std::string& Text() const { return text_; }

  private:
    std::string text_;
    std::vector<std::size_t> failure_;
};

// True when the host is the domain or lies below it: "a.phish.example" and "phish.example" lie in "phish.example",
// "notphish.example" does not. Both are compared without regard to ASCII case; a trailing dot is ignored.
bool HostInDomain(std::string_view host, std::string_view domain);

// The URL's host in lower case, without user info and port; empty when the URL has none.
std::string UrlHost(std::string_view url);

// Appends the http and https links of the text, in order, each once, until `links` holds `limit`.
void FindLinks(std::string_view text, std::size_t limit, std::vector<std::string>& links);

}  // namespace VendorRuleText
