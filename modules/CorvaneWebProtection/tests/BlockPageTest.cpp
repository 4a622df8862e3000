// The block page: its structure as XHTML, its languages and what an address can and cannot do to it.

#include "BlockPage.h"
#include "BlockPageTexts.h"

#include <gtest/gtest.h>

#include <boost/format/exceptions.hpp>

#include <pugixml.hpp>

#include <algorithm>
#include <cstddef>
#include <string>

namespace WebProtectionTests {
namespace {

using CorvaneWebProtection::BlockPage;

std::string Rendered(std::int32_t locale, const std::wstring& address) {
    BlockPage page;
    page.Prepare(locale);
    return page.Render(address);
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

struct Parsed {
    pugi::xml_document document;
    pugi::xml_parse_result result;
    explicit Parsed(const std::string& page) {
        result = document.load_buffer(page.data(), page.size(), pugi::parse_default | pugi::parse_doctype);
    }
    std::size_t Elements() const {
        std::size_t count = 0;
        for (const pugi::xpath_node& node : document.select_nodes("//*")) {
            (void)node;
            ++count;
        }
        return count;
    }
    std::size_t Attributes() const {
        std::size_t count = 0;
        for (const pugi::xpath_node& node : document.select_nodes("//*"))
            for (const pugi::xml_attribute& attribute : node.node().attributes()) {
                (void)attribute;
                ++count;
            }
        return count;
    }
    // The address as the heading shows it.
    std::string Named() const { return document.select_node("//h2/span[@class='blue']").node().text().get(); }
};

TEST(BlockPageTest, EveryLanguageGivesWellFormedSevenBitXhtmlThatNamesTheAddress) {
    const std::wstring address = L"http://malware.example/path?q=1";
    for (std::int32_t locale = 0; locale < CorvaneWebProtection::Detail::BlockPageLanguages; ++locale) {
        const std::string page = Rendered(locale, address);
        const Parsed parsed(page);
        ASSERT_TRUE(parsed.result) << locale << ": " << parsed.result.description() << " at " << parsed.result.offset;
        EXPECT_EQ(parsed.Named(), "http://malware.example/path?q=1") << locale;
        EXPECT_TRUE(std::all_of(page.begin(), page.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            << locale;
        EXPECT_EQ(page.find('\n'), std::string::npos) << locale;
        // The page's parts, as browsers and support people look for them.
        const pugi::xml_node html = parsed.document.child("html");
        EXPECT_STREQ(html.attribute("xmlns").value(), "http://www.w3.org/1999/xhtml");
        EXPECT_STREQ(html.child("head").attribute("runat").value(), "server");
        EXPECT_TRUE(parsed.document.select_node("//div[@class='top']/div[@class='header']/img"));
        EXPECT_TRUE(parsed.document.select_node(
            "//div[@class='maincontent']/div[@class='content']/div[@class='banWarning']/img[@banwarning]"));
        EXPECT_TRUE(parsed.document.select_node("//div[@class='whattodo']/ol/li/a[@href='#']"));
        EXPECT_TRUE(parsed.document.select_node("//div[@class='footer']/div[@class='wrap']/a[@target='_blank']"));
        EXPECT_EQ(Count(page, "data:image/png;base64,"), 4u) << locale;
        EXPECT_EQ(Count(page, "data:image/gif;base64,"), 1u) << locale;
    }
}

TEST(BlockPageTest, ALocaleOutsideTheListGivesTheEnglishPage) {
    const std::wstring address = L"http://a.example/";
    const std::string english = Rendered(0, address);
    EXPECT_NE(english.find("is blocked on this network."), std::string::npos);
    for (std::int32_t locale : {22, -1, 1000, std::numeric_limits<std::int32_t>::min()})
        EXPECT_EQ(Rendered(locale, address), english) << locale;
}

TEST(BlockPageTest, ThePreparedPageKeepsOnlyTheBodysPlaceholder) {
    for (std::int32_t locale = -1; locale <= CorvaneWebProtection::Detail::BlockPageLanguages; ++locale) {
        BlockPage page;
        EXPECT_TRUE(page.PreparedPageForTesting().empty());
        page.Prepare(locale);
        const std::string& prepared = page.PreparedPageForTesting();
        EXPECT_EQ(Count(prepared, "%1%"), 1u) << locale;
        EXPECT_EQ(Count(prepared, "%"), 2u) << locale;
        EXPECT_EQ(Count(page.Render(L"x"), "%"), 0u) << locale;
    }
    // The template's own placeholders are all filled: the year is the one the page has always shown.
    const std::string page = Rendered(0, L"x");
    EXPECT_NE(page.find("Copyright &#169; 2016 Tallomir."), std::string::npos);
    EXPECT_EQ(Count(page, "2016"), 1u);
}

TEST(BlockPageTest, APercentInTheAddressIsShownAsItIs) {
    const std::string page = Rendered(0, L"http://a.example/%41%1%%2%");
    EXPECT_EQ(Parsed(page).Named(), "http://a.example/%41%1%%2%");
}

TEST(BlockPageTest, MarkUpInTheAddressAddsNoElementOrAttribute) {
    const Parsed plain(Rendered(0, L"http://a.example/"));
    const std::wstring hostile = L"http://a.example/\"><script x='1'>alert(1)</script><b a=\"&amp;";
    const std::string page = Rendered(0, hostile);
    const Parsed parsed(page);
    ASSERT_TRUE(parsed.result) << parsed.result.description();
    EXPECT_EQ(parsed.Elements(), plain.Elements());
    EXPECT_EQ(parsed.Attributes(), plain.Attributes());
    EXPECT_EQ(parsed.Named(), "http://a.example/\"><script x='1'>alert(1)</script><b a=\"&amp;");
    EXPECT_NE(page.find("&quot;&gt;&lt;script x=&#39;1&#39;&gt;"), std::string::npos);
}

TEST(BlockPageTest, TheAddressKeepsTheRequestsBytes) {
    // A byte that is not UTF-8 arrives as its stand-in code point and leaves as the same byte.
    std::wstring address = L"http://a.example/caf\u00e9/";
    address.push_back(static_cast<wchar_t>(0xDCFF));
    EXPECT_EQ(Parsed(Rendered(0, L"http://a.example/caf\u00e9/")).Named(), "http://a.example/caf\xc3\xa9/");
    EXPECT_NE(Rendered(0, address).find("caf\xc3\xa9/\xff</span>"), std::string::npos);
    EXPECT_EQ(Parsed(Rendered(0, L"")).Named(), "");
}

TEST(BlockPageTest, PreparingAnotherLanguageSwitchesTheTexts) {
    BlockPage page;
    page.Prepare(1);
    const std::string german = page.Render(L"http://a.example/");
    EXPECT_NE(german.find("ist in diesem Netzwerk gesperrt."), std::string::npos);
    EXPECT_EQ(german.find("is blocked on this network."), std::string::npos);
    page.Prepare(0);
    const std::string english = page.Render(L"http://a.example/");
    EXPECT_NE(english.find("is blocked on this network."), std::string::npos);
    EXPECT_EQ(english.find("ist in diesem Netzwerk gesperrt."), std::string::npos);
}

TEST(BlockPageTest, RenderingBeforeAnyPreparationFails) {
    BlockPage page;
    EXPECT_THROW(page.Render(L"http://a.example/"), boost::io::too_many_args);
}

}  // namespace
}  // namespace WebProtectionTests
