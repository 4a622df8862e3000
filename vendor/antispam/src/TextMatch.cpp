/*
 * Finds lower-cased rule texts in linear time, pulls http and https links out of a message and
 * compares hosts with rule domains. A Needle lowers its text and builds a failure table once; Find
 * then walks the haystack with that table and lets NextOf skip ahead while no partial match is
 * open. FindLinks uses such a Needle to reach its candidates, and a link it returns can go through
 * UrlHost and then HostInDomain. Find keeps its progress in locals, so several threads may search
 * with one Needle at the same time.
 */
#include "TextMatch.h"

#include <algorithm>
#include <cctype>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace VendorRuleText {

namespace {

// The byte is compared as unsigned so that bytes from 0x80 up stay part of a link. As a signed
// char they would be negative, pass the test against the space, and cut a link at its first UTF-8
// character.
bool EndsLink(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte <= ' ' || c == '"' || c == '\'' || c == '<' || c == '>' || c == '`' || c == '{' || c == '}' ||
           c == '|' || c == '\\' || c == '^' || byte == 0x7f;
}

// The first position at or after `from` whose byte, lowered, is `lower` (itself lower case), or the haystack's size.
// A letter and its capital differ only in bit 0x20, so one comparison of the byte with that bit set finds both.
std::size_t NextOf(std::string_view haystack, std::size_t from, char lower) {
    // Bit 0x20 pairs other bytes than letters: '[' (0x5b) with it set becomes '{' (0x7b). Folding
    // is therefore limited to letters, or a search for '{' would stop at '[' and a search for '['
    // would never match.
    const bool letter = lower >= 'a' && lower <= 'z';
    const char fold = letter ? 0x20 : 0;
    const std::size_t size = haystack.size();
    const char* const data = haystack.data();
    std::size_t i = from;
#ifdef __SSE2__
    const __m128i folds = _mm_set1_epi8(fold);
    const __m128i wanted = _mm_set1_epi8(lower);
    // A block is read only when 16 whole bytes remain, so the load never runs past the haystack.
    // It needs no alignment, as the search may start at any offset.
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)), folds);
        const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted));
        // Bit n of the mask stands for byte n of the block, so the lowest set bit is the earliest
        // hit: a mask of binary 1000 gives i + 3. The zero test has to come first because
        // __builtin_ctz is undefined for 0.
        if (hits != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
    }
#endif
    // Takes the fewer than 16 bytes left after the blocks, or the whole range when SSE2 is not
    // available.
    for (; i < size; ++i)
        if (static_cast<char>(data[i] | fold) == lower) return i;
    return size;
}

}  // namespace

// Independent of the locale: bytes outside A to Z, including those above 0x7f, come back
// unchanged, and a text keeps its length, so offsets in the lowered text fit the original.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = LowerAscii(c);
    return lower;
}

// failure_[i] is the length of the longest proper prefix of text_ that also ends at position i,
// which is where a search goes on after a mismatch. For "aab" the table is 0, 1, 0. text_ must
// stay declared before failure_, because its size is used to build the table.
Needle::Needle(std::string_view text) : text_(LowerAscii(text)), failure_(text_.size(), 0) {
    for (std::size_t i = 1, k = 0; i < text_.size(); ++i) {
        while (k > 0 && text_[i] != text_[k]) k = failure_[k - 1];
        if (text_[i] == text_[k]) ++k;
        failure_[i] = k;
    }
}

std::size_t Needle::Find(std::string_view haystack, std::size_t from) const {
    // An empty needle matches right at `from`, as std::string::find does. Returning here also
    // keeps text_[0] and text_[k] below within the text.
    if (text_.empty()) return from <= haystack.size() ? from : std::string_view::npos;
    for (std::size_t i = from, k = 0; i < haystack.size(); ++i) {
        // Outside a partial match only the needle's first byte can start one: jump to it. The automaton is the
        // same, so the search stays linear and finds what the byte-by-byte walk found.
        if (k == 0) {
            i = NextOf(haystack, i, text_[0]);
            if (i == haystack.size()) break;
        }
        const char c = LowerAscii(haystack[i]);
        while (k > 0 && c != text_[k]) k = failure_[k - 1];
        if (c == text_[k]) ++k;
        // The match ends at i, so it began k - 1 bytes earlier. Searching "cat" in "cat cat cat"
        // from 1 completes at i = 6 with k = 3 and returns 4. Returning at once also keeps k from
        // ever indexing past the needle.
        if (k == text_.size()) return i + 1 - k;
    }
    return std::string_view::npos;
}

bool HostInDomain(std::string_view host, std::string_view domain) {
    if (!host.empty() && host.back() == '.') host.remove_suffix(1);
    if (!domain.empty() && domain.back() == '.') domain.remove_suffix(1);
    if (!domain.empty() && domain.front() == '.') domain.remove_prefix(1);
    // An empty domain, or one that was just a dot, matches no host. The length test also keeps the
    // subtraction below from wrapping around.
    if (domain.empty() || host.size() < domain.size()) return false;
    const std::string_view tail = host.substr(host.size() - domain.size());
    if (LowerAscii(tail) != LowerAscii(domain)) return false;
    // A longer host must have a dot right before the tail. For "notphish.example" (16 bytes) and
    // "phish.example" (13) the byte checked is host[2], a 't', so the answer is false.
    return host.size() == domain.size() || host[host.size() - domain.size() - 1] == '.';
}

std::string UrlHost(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return std::string();
    std::string_view rest = url.substr(scheme + 3);
    // The path, query and fragment go before the '@' is looked for, so an '@' in a path is not
    // taken for the end of user info.
    rest = rest.substr(0, std::min(rest.find_first_of("/?#"), rest.size()));
    const std::size_t at = rest.rfind('@');
    if (at != std::string_view::npos) rest.remove_prefix(at + 1);
    // A bracketed IPv6 address is full of colons, so it is cut at the bracket and not at the
    // port's colon: "[::1]:80" gives "[::1]", brackets kept.
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        return LowerAscii(rest.substr(0, close == std::string_view::npos ? rest.size() : close + 1));
    }
    return LowerAscii(rest.substr(0, std::min(rest.find(':'), rest.size())));
}

// `limit` counts what `links` already holds on entry, and those entries also take part in the
// duplicate check.
void FindLinks(std::string_view text, std::size_t limit, std::vector<std::string>& links) {
    static const Needle scheme("http");
    std::size_t position = 0;
    while (links.size() < limit) {
        position = scheme.Find(text, position);
        if (position == std::string_view::npos) return;
        std::size_t after = position + 4;
        if (after < text.size() && LowerAscii(text[after]) == 's') ++after;
        if (text.substr(after, 3) != "://" ||
            (position > 0 && std::isalnum(static_cast<unsigned char>(text[position - 1])))) {
            position += 4;
            continue;
        }
        std::size_t end = after + 3;
        while (end < text.size() && !EndsLink(text[end])) ++end;
        // A link that ends a sentence or a bracket does not take the mark with it.
        while (end > after + 3 && std::string_view(".,;:!?)]").find(text[end - 1]) != std::string_view::npos) --end;
        if (end > after + 3) {
            std::string link(text.substr(position, end - position));
            // Links are compared byte for byte as written, so two that differ only in case are
            // both kept.
            if (std::find(links.begin(), links.end(), link) == links.end()) links.push_back(std::move(link));
        }
        // The search resumes behind the link, so an http address inside another link's query is
        // not listed on its own.
        position = end > position ? end : position + 4;
    }
}

}  // namespace VendorRuleText
