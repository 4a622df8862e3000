// The reader and the stuffer against a plain line-by-line model of RFC 1939's byte stuffing, with the input cut at
// every place, so the jumps from one dot after a line feed to the next never skip or invent one.

#include "DotStuffer.h"
#include "LineDots.h"
#include "MultiLineReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

bool LineStartAfter(const std::string& text, std::size_t at, bool crlfOnly) {
    if (at == 0) return true;
    if (text[at - 1] != '\n') return false;
    return !crlfOnly || (at >= 2 && text[at - 2] == '\r');
}

// The stuffed form of `message` with its terminating line.
std::string ModelStuffed(const std::string& message, bool crlfOnly) {
    std::string out;
    for (std::size_t at = 0; at < message.size(); ++at) {
        if (message[at] == '.' && LineStartAfter(message, at, crlfOnly)) out += '.';
        out += message[at];
    }
    return out + (out.empty() || LineStartAfter(out, out.size(), crlfOnly) ? "" : "\r\n") + ".\r\n";
}

// Feeds `input` to a reader in the given pieces, as a session does: unused bytes come back with the next piece.
std::string Unstuffed(const std::string& input, const std::vector<std::size_t>& cuts, bool crlfOnly,
                      std::size_t* taken) {
    Pop3Proxy::MultiLineReader reader(crlfOnly);
    std::string out, pending;
    std::size_t from = 0;
    *taken = 0;
    for (std::size_t i = 0; i <= cuts.size() && !reader.Done(); ++i) {
        const std::size_t to = i < cuts.size() ? cuts[i] : input.size();
        pending += input.substr(from, to - from);
        from = to;
        const std::size_t used = reader.Feed(pending.data(), pending.size(),
                                             [&](const char* data, std::size_t size) { out.append(data, size); });
        *taken += used;
        pending.erase(0, used);
    }
    return reader.Done() ? out : "<not done>";
}

TEST(Pop3ProxyDotStuffing, ReaderAndStufferMatchTheLineModelAtEveryCut) {
    const std::string longLine(40, 'x');
    // Lines that start with a dot at every offset of a 64-byte round.
    std::string everyOffset;
    for (std::size_t length = 0; length < 70; ++length) everyOffset += "." + std::string(length, 'o') + "\r\n";
    const std::vector<std::string> messages = {
        everyOffset,
        "",
        ".",
        "..\r\n",
        ".\r\n.\r\n",
        "a\r\n.b\r\n..c\r\n...\r\n",
        "no line end at the end",
        "bare\n.lf\r\n.after crlf\n",
        "\r\n\r\n.\r\n\n.\n",
        // Dots right after a line feed at every place of a sixteen-byte block and across blocks.
        longLine.substr(0, 13) + "\r\n." + longLine.substr(0, 14) + "\r\n." + longLine + "\r\n.." + longLine + "\r\n",
        std::string(15, 'y') + "\n." + std::string(16, 'z') + "\r\n." + std::string(31, 'w') + ".\r\n.\r\nend",
    };
    for (const bool crlfOnly : {true, false}) {
        for (const auto& message : messages) {
            SCOPED_TRACE(testing::Message() << "crlfOnly " << crlfOnly << ", message \"" << message << "\"");
            const std::string stuffed = ModelStuffed(message, crlfOnly);
            // What the stuffer makes of the message in two pieces, cut anywhere.
            for (std::size_t cut = 0; cut <= message.size(); ++cut) {
                std::string out;
                Pop3Proxy::DotStuffer stuffer(crlfOnly);
                const auto append = [&](const char* data, std::size_t size) { out.append(data, size); };
                stuffer.Add(message.data(), cut, append);
                stuffer.Add(message.data() + cut, message.size() - cut, append);
                ASSERT_EQ(out + (out.empty() || LineStartAfter(out, out.size(), crlfOnly) ? "" : "\r\n") + ".\r\n",
                          stuffed)
                    << "cut at " << cut;
            }
            // The reader gives the message back from the stuffed form cut anywhere, and from single bytes, and
            // takes nothing after the terminating line.
            const std::string expected =
                message + (message.empty() || LineStartAfter(message, message.size(), crlfOnly) ? "" : "\r\n");
            const std::string input = stuffed + "+OK next\r\n";
            std::size_t taken = 0;
            for (std::size_t cut = 0; cut <= input.size(); ++cut) {
                ASSERT_EQ(Unstuffed(input, {cut}, crlfOnly, &taken), expected) << "cut at " << cut;
                ASSERT_EQ(taken, stuffed.size()) << "cut at " << cut;
            }
            std::vector<std::size_t> everyByte;
            for (std::size_t at = 1; at < input.size(); ++at) everyByte.push_back(at);
            ASSERT_EQ(Unstuffed(input, everyByte, crlfOnly, &taken), expected);
            ASSERT_EQ(taken, stuffed.size());
        }
    }
}

// Both vector widths against a byte-by-byte search: a lone line-start dot at every place of a 64-byte round and
// across rounds, dense dots (each found at once, not after a slower walk), look-alikes (a dot after CR, a line feed
// before another byte) and no dot at all, searched from every start.
TEST(Pop3ProxyDotStuffing, TheLineStartDotSearchFindsEachDotAtBothWidths) {
    const auto model = [](const char* data, std::size_t size) {
        for (std::size_t at = 1; at < size; ++at)
            if (data[at] == '.' && data[at - 1] == '\n') return at;
        return size;
    };
    std::vector<std::string> texts;
    for (std::size_t place = 1; place < 200; ++place) {
        std::string text(220, 'x');
        text[place - 1] = '\n';
        text[place] = '.';
        texts.push_back(text);
    }
    std::string dense, lookalikes;
    while (dense.size() < 300) dense += "\r\n..\n.";
    while (lookalikes.size() < 300) lookalikes += "a.\r.\nb.\r\n \n\n";
    texts.push_back(dense);
    texts.push_back(lookalikes);
    texts.push_back(std::string(300, '.'));
    texts.push_back(std::string(300, '\n'));
    texts.push_back(std::string(1, '.'));
    texts.push_back("\n.");
    std::vector<std::pair<const char*, std::size_t (*)(const char*, std::size_t)>> ways = {
        {"narrow", Pop3Proxy::LineDots::NextNarrow}, {"chosen", Pop3Proxy::LineDots::Next}};
    if (Pop3Proxy::LineDots::Wide()) ways.emplace_back("wide", Pop3Proxy::LineDots::NextWide);
    for (const auto& way : ways) {
        for (const std::string& text : texts) {
            for (std::size_t from = 0; from < text.size(); ++from) {
                // Each found place is the next one's start, as the reader and the stuffer walk a message.
                const char* const data = text.data() + from;
                const std::size_t size = text.size() - from;
                ASSERT_EQ(way.second(data, size), model(data, size))
                    << way.first << " in \"" << text << "\" from " << from;
            }
        }
    }
}

}  // namespace
