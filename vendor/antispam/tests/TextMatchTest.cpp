// The rule-text search: a case-insensitive substring search that jumps between candidate first bytes, checked
// against a plain lowered search on texts that put the candidates across and at the ends of the 16-byte blocks the
// jump reads.

#include "TextMatch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace AntispamEngineTests {
namespace {

using VendorRuleText::Needle;

// The reference for Needle::Find. Lowering keeps the length, so `from` and the returned position
// fit the original haystack.
std::size_t PlainFind(const std::string& haystack, const std::string& needle, std::size_t from) {
    return VendorRuleText::LowerAscii(haystack).find(VendorRuleText::LowerAscii(needle), from);
}

struct SearchCase {
    const char* name;
    std::string needle;
    std::string haystack;
    std::size_t from;
    std::size_t expected;
};

TEST(TextMatchTest, FindsTheFirstOccurrenceWithoutRegardToCase) {
    const std::string filler(40, 'x');
    // With 16-byte blocks, the 43-byte haystack of "only in the tail" is read as two blocks and an
    // 11-byte tail, and its match at 41 lies in that tail. The 0xc9 bytes would turn into 0xe9
    // with bit 0x20 set, so they must be skipped when the needle starts with 0xe9, which is no
    // letter. '[' and '{' differ by the same bit and must not match each other.
    const SearchCase cases[] = {
        {"capital first letter", "cheap watches", "Buy CHEAP Watches now", 0, 4},
        {"across a block end", "cheap watches", std::string(10, 'z') + "cheap watches", 0, 10},
        {"first byte ends a block", "watch", std::string(15, 'z') + "Watch", 0, 15},
        {"only in the tail after the last block", "ab", filler + "xab", 0, 41},
        {"needle is the whole text", "@x", "@X", 0, 0},
        {"a punctuation first byte matches itself only", "[x", std::string(20, '{') + "{x[x", 0, 22},
        {"the capital of a punctuation byte is no match", "{x", "[x[x", 0, std::string::npos},
        {"byte above 0x7f", "\xe9t\xe9", std::string(17, '\xc9') + "\xe9T\xe9", 0, 17},
        {"a byte with bit 0x20 set only by folding is no letter", "a", std::string(30, '\xc1') + "A", 0, 30},
        {"partial match restarts inside itself", "aab", "aaaaaaaaaaaaaaaaaaaaaaab", 0, 21},
        {"search starts at from", "cat", "cat cat cat", 1, 4},
        {"from at the end", "cat", "cat", 3, std::string::npos},
        {"a prefix at the very end is no match", "http", filler + "htt", 0, std::string::npos},
        {"empty haystack", "a", "", 0, std::string::npos},
    };
    for (const SearchCase& test : cases) {
        EXPECT_EQ(Needle(test.needle).Find(test.haystack, test.from), test.expected) << test.name;
        // Runs the same expectation against the reference, so a mistake in the table shows up as a
        // failure of both searches.
        EXPECT_EQ(PlainFind(test.haystack, test.needle, test.from), test.expected) << test.name << " (reference)";
    }
}

TEST(TextMatchTest, AgreesWithAPlainSearchOnRandomTexts) {
    // Few distinct bytes, so that candidates, partial matches and matches are frequent and fall everywhere.
    const std::string alphabet = "aAbB{[\r\n";
    // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing
    // round comes back on the next run.
    std::mt19937 random(20251218);
    const auto text = [&](std::size_t size) {
        std::string out(size, ' ');
        for (char& c : out) c = alphabet[random() % alphabet.size()];
        return out;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::string needle = text(1 + random() % 4);
        // Up to 69 bytes: from an empty text to four full blocks with a tail of five.
        const std::string haystack = text(random() % 70);
        // The added 1 lets `from` equal the haystack's size, and avoids a division by zero when
        // the haystack is empty.
        const std::size_t from = random() % (haystack.size() + 1);
        ASSERT_EQ(Needle(needle).Find(haystack, from), PlainFind(haystack, needle, from))
            << "needle \"" << needle << "\" in \"" << haystack << "\" from " << from;
    }
}

}  // namespace
}  // namespace AntispamEngineTests
