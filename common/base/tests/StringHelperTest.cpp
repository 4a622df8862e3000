#include "StringHelper/LoggedPath.h"
#include "StringHelper/LoggedUrl.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>
#include <boost/date_time/posix_time/posix_time.hpp>

#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace {

using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

TEST(StringHelper, LoggedUrlsKeepNoUserInfoQueryOrFragment) {
    const struct {
        const char* url;
        const char* logged;
    } cases[] = {
        {"https://user:secret@bank.example:8443/login?token=abc#top", "https://bank.example:8443/login"},
        {"http://a.example/mail@example.com/page", "http://a.example/mail@example.com/page"},
        {"http://a@b@host.example?x=1", "http://host.example"},
        {"host.example/path?q=1", "host.example/path"},
        {"user@host.example", "host.example"},
        {"http://a.example/#token", "http://a.example/"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringHelper::LoggedUrl(std::string(c.url)), c.logged) << c.url;
        EXPECT_EQ(StringHelper::LoggedUrl(StringHelper::ToWide(c.url)), StringHelper::ToWide(c.logged)) << c.url;
    }
}

// A long path keeps its start and its end, with the count of the characters between them; one within the bound, and
// one a character longer, stay whole and are cut by one character. UTF-8 is counted and cut by characters.
TEST(StringHelper, LoggedPathsKeepTheirStartAndEndAndCountWhatWasCut) {
    const std::size_t kept = StringHelper::LoggedPathHead + StringHelper::LoggedPathTail;
    const std::string head(StringHelper::LoggedPathHead, 'h');
    const std::string tail(StringHelper::LoggedPathTail, 't');
    EXPECT_EQ(StringHelper::LoggedPath(std::string(kept, 'x')), std::string(kept, 'x'));
    EXPECT_EQ(StringHelper::LoggedPath(head + "m" + tail), head + "[... 1 characters cut ...]" + tail);
    EXPECT_EQ(StringHelper::LoggedPath(head + std::string(3609, 'm') + tail),
              head + "[... 3609 characters cut ...]" + tail);
    EXPECT_EQ(StringHelper::LoggedPath(StringHelper::ToWide(head + std::string(3609, 'm') + tail)),
              StringHelper::ToWide(head + "[... 3609 characters cut ...]" + tail));

    // Two-byte characters: no sequence is cut in two, and the count is of characters, not bytes.
    std::string wideHead, wideMiddle, wideTail;
    for (std::size_t i = 0; i < StringHelper::LoggedPathHead; ++i) wideHead += "\xc3\xa9";
    for (std::size_t i = 0; i < 10; ++i) wideMiddle += "\xe4\xb8\xad";
    for (std::size_t i = 0; i < StringHelper::LoggedPathTail; ++i) wideTail += "\xc3\xa9";
    EXPECT_EQ(StringHelper::LoggedPath(wideHead + wideMiddle + wideTail),
              wideHead + "[... 10 characters cut ...]" + wideTail);
    EXPECT_EQ(StringHelper::LoggedPath(wideHead + wideTail), wideHead + wideTail) << "within the bound in characters";
}

TEST(StringHelper, RoundTripsUnicodeIncludingAstralPlaneAndEmbeddedNul) {
    const std::wstring wide = std::wstring(L"a\u00e9\u4e2d") + L'\0' + L"\U0001F600z";
    const std::string narrow = StringHelper::ToNarrow(wide);
    EXPECT_EQ(narrow, std::string("a\xc3\xa9\xe4\xb8\xad", 6) + '\0' + "\xf0\x9f\x98\x80z");
    EXPECT_EQ(StringHelper::ToWide(narrow), wide);
    EXPECT_EQ(StringHelper::ToNarrow(wide, StringHelper::CodePageUtf8), narrow);
    EXPECT_EQ(StringHelper::ToWide(""), L"");
    EXPECT_EQ(StringHelper::ToNarrow(L""), "");
}

TEST(StringHelper, FileNameBytesThatAreNotUtf8SurviveTheRoundTrip) {
    const std::string cases[] = {
        "name\xff.txt",      // a byte that never starts UTF-8
        "\xc3",              // a cut sequence at the end
        "\xc0\xaf",          // overlong slash
        "\xed\xa0\x80",      // an encoded surrogate
        "\xf4\x90\x80\x80",  // above U+10FFFF
        "\xe2\x82",          // a cut three-byte sequence
        "ok\xed\xb2\x80"
        "end",  // bytes that look like our own escape of 0x80
    };
    for (const std::string& bytes : cases) {
        const std::wstring wide = StringHelper::ToWide(bytes);
        EXPECT_FALSE(wide.empty());
        EXPECT_EQ(StringHelper::ToNarrow(wide), bytes) << "for " << ::testing::PrintToString(bytes);
    }
    EXPECT_EQ(StringHelper::ToWide("name\xff"), std::wstring(L"name") + static_cast<wchar_t>(0xDCFF));
}

TEST(StringHelper, UsAsciiReplacesWhatItLacksAndUnknownCodePageGivesNothing) {
    EXPECT_EQ(StringHelper::ToNarrow(L"Subj\u00e9ct!", StringHelper::CodePageUsAscii), "Subj?ct!");
    EXPECT_EQ(StringHelper::ToNarrow(L"text", 1252), "");
}

TEST(StringHelper, LoneSurrogatesThatAreNoEscapeBecomeTheReplacementCharacter) {
    const std::wstring wide{static_cast<wchar_t>(0xD800), L'x'};
    EXPECT_EQ(StringHelper::ToNarrow(wide), "\xef\xbf\xbdx");
}

TEST(StringHelper, Utf16CarriesEveryCodePointAndEveryEscapedFileNameByteBothWays) {
    const auto wide = [](std::initializer_list<wchar_t> characters) { return std::wstring(characters); };
    const struct {
        const char* what;
        std::wstring wide;
        std::u16string units;
    } cases[] = {
        {"empty", L"", u""},
        {"BMP", L"a\u00e9\u4e2d\uffff", u"a\u00e9\u4e2d\uffff"},
        {"supplementary",
         wide({0x1F600, L'z', 0x10000, 0x10FFFF}),
         {0xD83D, 0xDE00, u'z', 0xD800, 0xDC00, 0xDBFF, 0xDFFF}},
        {"escaped file-name bytes", wide({0xDC80, L'x', 0xDCFF}), {0xDC80, u'x', 0xDCFF}},
        {"lone high surrogate", wide({0xD800, L'x', 0xDBFF}), {0xD800, u'x', 0xDBFF}},
        {"pair in reverse order", wide({0xDC00, 0xD800}), {0xDC00, 0xD800}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringHelper::ToUtf16(c.wide), c.units) << c.what;
        EXPECT_EQ(StringHelper::FromUtf16(c.units.c_str()), c.wide) << c.what;
        EXPECT_EQ(StringHelper::FromUtf16(c.units.data(), c.units.size()), c.wide) << c.what;
    }
    for (wchar_t escaped = 0xDC80; escaped <= 0xDCFF; ++escaped) {
        const std::wstring text(1, escaped);
        EXPECT_EQ(StringHelper::FromUtf16(StringHelper::ToUtf16(text).c_str()), text)
            << std::hex << static_cast<int>(escaped);
    }
    // No UTF-16 for what lies beyond Unicode: the replacement character stands for it.
    EXPECT_EQ(StringHelper::ToUtf16(wide({0x110000, L'a', static_cast<wchar_t>(-1)})), u"\ufffda\ufffd");
}

TEST(StringHelper, FileNamesSurviveTheWayThroughUtf16) {
    const std::string names[] = {"/tmp/eicar.com", "/tmp/\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb", "/tmp/\xf0\x9f\x98\x80",
                                 "/tmp/bad\xff", "\x80\xfe\xed\xa0\x80"};
    for (const std::string& name : names) {
        const std::u16string units = StringHelper::ToUtf16(StringHelper::ToWide(name));
        EXPECT_EQ(StringHelper::ToNarrow(StringHelper::FromUtf16(units.c_str())), name)
            << ::testing::PrintToString(name);
    }
}

TEST(StringHelper, Utf16TextEndsAtItsNulOrItsBufferAndNullIsEmpty) {
    EXPECT_EQ(StringHelper::FromUtf16(nullptr), L"");
    EXPECT_EQ(StringHelper::FromUtf16(nullptr, 8), L"");
    const char16_t text[] = {u'a', u'\0', u'b'};
    EXPECT_EQ(StringHelper::FromUtf16(text), L"a");
    EXPECT_EQ(StringHelper::FromUtf16(text, 3), L"a");
    const char16_t full[] = {u'a', u'b', 0xD83D, 0xDE00};
    EXPECT_EQ(StringHelper::FromUtf16(full, 4), std::wstring(L"ab") + static_cast<wchar_t>(0x1F600));
    // A pair that the end of the buffer cuts is a lone surrogate; nothing past the end is read.
    EXPECT_EQ(StringHelper::FromUtf16(full, 3), std::wstring(L"ab") + static_cast<wchar_t>(0xD83D));
    EXPECT_EQ(StringHelper::FromUtf16(full, 0), L"");
}

TEST(StringHelper, ParsesEveryTimeTextFormTheSuiteUses) {
    const ptime expected = time_from_string("2016-05-03 10:11:12.123456");
    EXPECT_EQ(StringHelper::ParseTimeText("2016-05-03 10:11:12.123456"), expected);
    EXPECT_EQ(StringHelper::ParseTimeText("20160503T101112.123456"), expected);
    EXPECT_EQ(StringHelper::ParseTimeText("2016-05-03T10:11:12.123456"), expected);
    EXPECT_EQ(StringHelper::ParseTimeText("2016-05-03"), time_from_string("2016-05-03 00:00:00"));
    EXPECT_EQ(StringHelper::ParseTimeText("20160503"), time_from_string("2016-05-03 00:00:00"));
    for (const char* bad : {"", "yesterday", "2016-13-40 10:00:00", "20161340T000000", "12:00"})
        EXPECT_TRUE(StringHelper::ParseTimeText(bad).is_not_a_date_time()) << bad;
}

TEST(StringHelper, IsoBasicTextHasFractionOnlyWhenNotZero) {
    EXPECT_EQ(StringHelper::ToIsoBasicText(time_from_string("2016-05-03 10:11:12.123456")), "20160503T101112.123456");
    EXPECT_EQ(StringHelper::ToIsoBasicText(time_from_string("2016-05-03 10:11:12")), "20160503T101112");
    EXPECT_EQ(StringHelper::ToIsoBasicText(ptime()), "");
}

TEST(StringHelper, LocalTimeTextUnderAPlainLocaleIsTheNumberOfSeconds) {
    EXPECT_EQ(StringHelper::LocalTimeText(time_from_string("2016-05-03 10:11:12.9")), L"1462270272");
    EXPECT_EQ(StringHelper::LocalTimeText(std::string("2016-05-03 10:11:12")), L"1462270272");
    EXPECT_EQ(StringHelper::LocalTimeText(std::wstring(L"20160503T101112")), L"1462270272");
    // Past January 2038 the count goes on instead of wrapping to 1901.
    EXPECT_EQ(StringHelper::LocalTimeText(std::wstring(L"20400101T000000")), L"2208988800");
    EXPECT_EQ(StringHelper::TimeTextToUnixSeconds(L"2016-05-03"), L"1462233600");
    EXPECT_EQ(StringHelper::TimeTextToUnixSeconds(L""), L"");
    EXPECT_EQ(StringHelper::TimeTextToUnixSeconds(L"not a date"), L"");
    EXPECT_EQ(StringHelper::TimeToLocalDateTimeText(ptime()), L"");
}

TEST(StringHelper, IntToWide) {
    EXPECT_EQ(StringHelper::IntToWide(-42), L"-42");
    EXPECT_EQ(StringHelper::IntToWide(2147483647), L"2147483647");
}

// Numbers in names order by value wherever the names first differ, also when the number began before that place.
TEST(StringHelper, NaturalOrderComparesNumbersByValueWhereverTheNamesDiffer) {
    struct Case {
        const wchar_t* smaller;
        const wchar_t* larger;
    };
    for (const Case& c : std::initializer_list<Case>{
             {L"a2", L"a10"},
             {L"a2", L"a19"},  // the names first differ inside the number 2 / 19
             {L"/d/x9/f", L"/d/x10/f"},
             {L"99", L"100"},
             {L"a07", L"a007"},  // one value: the shorter spelling first
             {L"x2", L"x02"},
             {L"file", L"file1"},
             {L"", L"a"},
             {L"a10a", L"a10b"},
             {L"a1b2", L"a1b10"},
             {L"abc", L"abd"},
             {L"a9z", L"a10a"},
             {L"0", L"00"},
         }) {
        EXPECT_TRUE(StringHelper::NaturalLess(c.smaller, c.larger)) << c.smaller << L" < " << c.larger;
        EXPECT_FALSE(StringHelper::NaturalLess(c.larger, c.smaller)) << c.larger << L" < " << c.smaller;
    }
    for (const wchar_t* same : {L"", L"a", L"a012b", L"123"}) EXPECT_FALSE(StringHelper::NaturalLess(same, same));
}

// Sorting needs a strict weak order: drawn from digits, zeros and letters, no two names are each less than the other
// and the order is transitive, with the names' incomparability (one value spelt alike) an equivalence.
TEST(StringHelper, NaturalOrderIsAStrictWeakOrder) {
    std::mt19937 random(20261229);
    const std::wstring alphabet = L"0019ab";
    std::vector<std::wstring> names;
    for (int n = 0; n < 160; ++n) {
        std::wstring name = L"p";
        const std::size_t length = random() % 7;
        for (std::size_t k = 0; k < length; ++k) name += alphabet[random() % alphabet.size()];
        names.push_back(name);
    }
    const auto less = [](const std::wstring& a, const std::wstring& b) { return StringHelper::NaturalLess(a, b); };
    const auto same = [&](const std::wstring& a, const std::wstring& b) { return !less(a, b) && !less(b, a); };
    for (const auto& a : names) {
        for (const auto& b : names) {
            ASSERT_FALSE(less(a, b) && less(b, a)) << a << L" / " << b;
            for (const auto& c : names) {
                if (less(a, b) && less(b, c)) {
                    ASSERT_TRUE(less(a, c)) << a << L" < " << b << L" < " << c;
                }
                if (same(a, b) && same(b, c)) {
                    ASSERT_TRUE(same(a, c)) << a << L" ~ " << b << L" ~ " << c;
                }
            }
        }
    }
}

}  // namespace
