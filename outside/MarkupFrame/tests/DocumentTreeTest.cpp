// The document tree and its fragment parser on their own: trees deeper than any page may hold are read and
// released without recursion, and markup is refused, not cut, where it would nest too deeply.

#include "HtmlNesting.h"
#include "Markup.h"
#include "Node.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <memory>
#include <string>

namespace MarkupFrameTest {
namespace {

using namespace MarkupFrame::Detail;

std::string Repeat(const std::string& text, std::size_t count) {
    std::string out;
    out.reserve(text.size() * count);
    for (std::size_t i = 0; i < count; ++i) out += text;
    return out;
}

// Runs the work on a thread with a small stack, as a recursion per level would overflow it at once.
void RunOnSmallStack(const std::function<void()>& work) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
    pthread_t thread;
    auto* copy = new std::function<void()>(work);
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* argument) -> void* {
                      std::unique_ptr<std::function<void()>> run(static_cast<std::function<void()>*>(argument));
                      (*run)();
                      return nullptr;
                  },
                  copy),
              0);
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

TEST(DocumentTreeTest, A40000LevelTreeIsReadAndReleasedWithoutRecursion) {
    constexpr std::size_t levels = 40000;
    std::size_t height = 0;
    std::string text;
    std::string markup;
    std::string visible;
    RunOnSmallStack([&] {
        std::shared_ptr<Node> root = MakeElement("div");
        std::shared_ptr<Node> deepest = root;
        for (std::size_t i = 1; i < levels; ++i) {
            std::shared_ptr<Node> child = MakeElement(i == levels / 2 ? "span" : "div");
            if (i == levels / 2) child->SetAttribute("hidden", "hidden");
            Append(deepest, child);
            deepest = child;
        }
        Append(deepest, MakeText("bottom & end"));
        deepest.reset();
        height = SubtreeHeight(*root);
        text = TextContent(*root);
        visible = TextContent(*root, true);
        markup = ContentMarkup(*root);
        root.reset();
    });
    EXPECT_EQ(height, levels + 1);
    EXPECT_EQ(text, "bottom & end");
    EXPECT_EQ(visible, "");
    EXPECT_EQ(markup.substr(0, 10), "<div><div>");
    EXPECT_NE(markup.find("<span hidden=\"hidden\"><div>"), std::string::npos);
    EXPECT_NE(markup.find("bottom &amp; end</div></div>"), std::string::npos);
    // Every level below the root opens and closes once.
    EXPECT_EQ(markup.size(), (levels - 2) * std::string("<div></div>").size() +
                                 std::string("<span hidden=\"hidden\"></span>").size() +
                                 std::string("bottom &amp; end").size());
}

// Each repetition with attributes of its own, which the HTML rules tell apart.
std::string RepeatNumbered(const std::string& before, const std::string& after, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += before + std::to_string(i) + after;
    return out;
}

TEST(DocumentTreeTest, AFragmentIsRefusedNotCutWhereItWouldNestTooDeeply) {
    const struct {
        std::string markup;
        std::size_t levels;
        bool accepted;
    } cases[] = {
        // Well-formed markup, as written.
        {"<b>x</b>", 1, true},
        {"<b><i>x</i></b>", 1, false},
        {Repeat("<div>", 600) + Repeat("</div>", 600), MaximumDepth, false},
        // Anything else, by the HTML rules, refused before the HTML parser sees it.
        {"a & <br> b", 1, true},
        {Repeat("<div>", 600) + "x &", MaximumDepth, false},
        {Repeat("<div>", 500) + "x &", MaximumDepth, true},
        {Repeat("<div>", 40000) + "x &", MaximumDepth, false},
        // What every parser closes by itself does not count as nesting.
        {"<ul>" + Repeat("<li>a & b", 2000), 2, true},
        {Repeat("<p>a & b", 2000), 1, true},
        {"<table>" + Repeat("<tr><td>a & b", 2000), 3, true},
        {Repeat("<div>x</div>", 2000) + "&", 1, true},
        // Tags the HTML rules read are counted wherever a shortcut would miss them.
        {"<!-- --!>" + Repeat("<div>", 20) + "&", 10, false},
        {"<!-->" + Repeat("<div>", 20) + "&", 10, false},
        {"<a x=b=\"y>" + Repeat("<div>", 20) + "\">&", 10, false},
        {"<a =\">" + Repeat("<div>", 20) + "\">&", 10, false},
        {"<svg><style>" + Repeat("<g>", 20) + "</style></svg>&", 10, false},
        // Formatting elements something else closed are opened again by the rules, and nest on.
        {Repeat("<b><i>x</b>", 600) + "&", MaximumDepth, false},
        {RepeatNumbered("<div><b class=", ">x</div>", 600) + "&", MaximumDepth, false},
        {Repeat("<p><b>x</b></p>", 2000) + "&", 2, true},
        {"<table><tr>" + Repeat("<td><b>x</td>", 2000) + "</table>&", 4, true},
        // End tags that close less than their name says.
        {Repeat("<form><div></form>", 600) + "&", MaximumDepth, false},
        {Repeat("<body><div></body>", 600) + "&", MaximumDepth, false},
        // Where the rules may take a text element's start tag or ignore it, its content counts either way.
        {"<template><col><iframe></template>" + Repeat("<div>", 600) + "&", MaximumDepth, false},
        {"<template><title><!--</title>" + Repeat("<div>", 600) + "-->&", MaximumDepth, false},
        {"<select><option><title>" + Repeat("<div>", 20) + "</title></select>&", 10, false},
        // Text that holds no tags does not.
        {"<script>" + Repeat("<div>", 1000) + "</script>&", 3, true},
        {"<textarea>" + Repeat("<div>", 1000) + "</TEXTAREA >&", 3, true},
        {"<!--" + Repeat("<div>", 1000) + "-->&", 3, true},
        {"<a title=\"" + Repeat("<div>", 1000) + "\">x</a>&", 3, true},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(number++);
        std::string error;
        const auto nodes = ParseFragment(c.markup, c.levels, error);
        EXPECT_EQ(nodes.has_value(), c.accepted) << error;
        if (!nodes) {
            EXPECT_EQ(error, "the markup nests deeper than " + std::to_string(c.levels) + " levels");
            continue;
        }
        std::size_t height = 0;
        for (const std::shared_ptr<Node>& node : *nodes) height = std::max(height, SubtreeHeight(*node) - 1);
        EXPECT_LE(height, c.levels);
    }
}

TEST(DocumentTreeTest, TheNestingJudgementFollowsTheHtmlRulesOfClosing) {
    EXPECT_TRUE(HtmlNestsWithin("<div><p>a<div>b</div></div>", 2)) << "a block closes the paragraph";
    EXPECT_FALSE(HtmlNestsWithin("<div><span>a<div>b</div></span></div>", 2));
    EXPECT_TRUE(HtmlNestsWithin("<div><span><label>x</div><div><span><label>x</div>", 3))
        << "closed past inline elements";
    EXPECT_FALSE(HtmlNestsWithin("<div><b><i>x</div><div><b><i>x</div>", 4)) << "which the rules open again";
    EXPECT_TRUE(HtmlNestsWithin("<table><tr><td><b><i>x</td><td><b><i>x</td>", 5)) << "but not past a cell";
    EXPECT_FALSE(HtmlNestsWithin("<div><table></div><div><table></div>", 3)) << "not past a table";
    EXPECT_TRUE(HtmlNestsWithin("<table><tr><td>x</table><table><tr><td>x</table>", 3));
    EXPECT_FALSE(HtmlNestsWithin("<ul><li><ul><li><ul><li>", 5)) << "a list item in a nested list stays open";
    EXPECT_TRUE(HtmlNestsWithin("<DIV CLASS='a>b'></div><div>", 1));
    EXPECT_TRUE(HtmlNestsWithin("<br><img src=x><hr>" + Repeat("<input>", 100), 0));
    EXPECT_TRUE(HtmlNestsWithin("a < b <3 </ x> <div", 0)) << "no tag, or one the text ends in";
}

}  // namespace
}  // namespace MarkupFrameTest
