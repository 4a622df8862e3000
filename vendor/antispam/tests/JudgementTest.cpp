// How the engine judges messages under the fixture rules (level "4": spam from 6 points on).

#include "AntispamEngineTestSupport.h"

#include <boost/filesystem/operations.hpp>

#include <string>

namespace AntispamEngineTests {
namespace {

// The subject goes in unescaped, so a test can pass "you are\r\n\ta winner" to get a folded
// header.
std::string Mail(const std::string& subject, const std::string& body) {
    return "From: someone@example.com\r\nTo: you@example.com\r\nSubject: " + subject + "\r\n\r\n" + body;
}

// `parts` must bring its own opening delimiters, as Part writes them; only the closing delimiter
// is added here. The boundary has to be the same one that was given to Part.
std::string Multipart(const std::string& boundary, const std::string& parts, const std::string& subject = "hello") {
    return "From: someone@example.com\r\nSubject: " + subject +
           "\r\nMIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"" +
           boundary + "\"\r\n\r\npreamble\r\n" + parts + "--" + boundary + "--\r\n";
}

std::string Part(const std::string& boundary, const std::string& headers, const std::string& body) {
    return "--" + boundary + "\r\n" + headers + "\r\n\r\n" + body + "\r\n";
}

// "cheap watches" in base64 and in quoted-printable: neither holds the phrase as raw text.
const char* const PhraseBase64 = "VGhlc2UgY2hlYXAgd2F0Y2hlcyBhcmUgZ3JlYXQ=";
// "=20" stands for a space and "=" at the line's end is a soft break that joins "wat" and "ches",
// so the text decodes to "These cheap watches are great".
const char* const PhraseQuotedPrintable = "These cheap=20wat=\r\nches are great";

// Parts nested `levels` multiparts deep, the innermost holding the text as a base64 text part and the raw text.
std::string Nested(std::size_t levels, const std::string& raw) {
    // `inner` starts with its own header lines, so it can directly follow a delimiter line or, at
    // the end, the message's last header.
    std::string inner = "Content-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                        std::string(PhraseBase64) + "\r\n" + raw + "\r\n";
    // Wraps from the inside out, counting down, so "b1" is the outermost boundary. From ten levels
    // on, "b1" is also a prefix of the inner "b10", which the deep cases therefore cover too.
    for (std::size_t level = levels; level > 0; --level) {
        const std::string boundary = "b" + std::to_string(level);
        inner = "Content-Type: multipart/mixed; boundary=" + boundary + "\r\n\r\n--" + boundary + "\r\n" + inner +
                "--" + boundary + "--\r\n";
    }
    // The outermost multipart's Content-Type becomes a header of the message itself, since no
    // blank line comes before it.
    return "From: deep@example.com\r\nSubject: deep\r\n" + inner;
}

// `flags` is a bit set: 1 for spam, 2 for phishing, 4 for malware, so 5 is malware and spam
// together. `points` is the sum of the matched body, header and url-host rules; phishing and
// malware rules add none.
struct Case {
    const char* name;
    std::string message;
    std::int32_t flags;
    std::int32_t points;
};

TEST_F(AntispamEngineTest, JudgesEachMessageByTheRules) {
    const std::string b = "part-boundary";
    // The points follow from the fixture rules: phrase and subject word give 5 + 2 = 7, phrase and
    // link domain 5 + 3 = 8, both past 6, while the phrase alone stays at 5. The nesting cases
    // show decoding at 31 levels and none at 40, without fixing the exact limit between them; raw
    // text is searched at 40 levels all the same.
    const Case cases[] = {
        {"clean", Mail("lunch", "See you at noon.\r\n"), 0, 0},
        {"spam phrase alone stays below 6", Mail("offer", "Cheap WATCHES for sale\r\n"), 0, 5},
        {"spam phrase and subject word", Mail("you are a Winner", "cheap watches\r\n"), 1, 7},
        {"folded subject is unfolded", Mail("you are\r\n\ta winner", "cheap watches\r\n"), 1, 7},
        {"word in another field counts nothing", "X-Note: winner\r\n\r\ncheap watches\r\n", 0, 5},
        {"every rule counts once", Mail("winner winner", "cheap watches, cheap watches\r\n"), 1, 7},
        {"link domain adds points", Mail("x", "cheap watches at https://shop.spam-links.example/buy\r\n"), 1, 8},
        {"phishing link", Mail("account", "Log in at http://login.phish.example/verify?id=1\r\n"), 2, 0},
        {"look-alike host is no phishing", Mail("account", "Log in at http://notphish.example/verify\r\n"), 0, 0},
        {"link with user info", Mail("account", "http://user:pw@PHISH.example:8080/\r\n"), 2, 0},
        {"malware marker", Mail("invoice", "payload corvane-malware-marker\r\n"), 4, 0},
        {"malware and spam", Mail("winner", "cheap watches CORVANE-MALWARE-MARKER\r\n"), 5, 7},
        {"malware marker in a header", "Subject: CORVANE-MALWARE-MARKER\r\n\r\nhello\r\n", 4, 0},
        {"base64 text part",
         Multipart(b, Part(b, "Content-Type: text/plain\r\nContent-Transfer-Encoding: base64", PhraseBase64)), 0, 5},
        {"base64 text part and subject word",
         Multipart(b, Part(b, "Content-Type: text/html\r\nContent-Transfer-Encoding: BASE64", PhraseBase64), "winner"),
         1, 7},
        {"quoted-printable text part",
         Multipart(b, Part(b, "Content-Type: text/plain\r\nContent-Transfer-Encoding: quoted-printable",
                           PhraseQuotedPrintable)),
         0, 5},
        {"base64 attachment is not text",
         Multipart(
             b, Part(b, "Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64", PhraseBase64)),
         0, 0},
        {"text part 31 levels deep is decoded", Nested(31, "nothing"), 0, 5},
        {"text part 40 levels deep is not decoded", Nested(40, "nothing"), 0, 0},
        {"raw text 40 levels deep is still judged", Nested(40, "CORVANE-MALWARE-MARKER cheap watches"), 4, 5},
        {"a boundary that never closes", "Content-Type: multipart/mixed; boundary=x\r\n\r\n--x\r\n--x\r\n--x", 0, 0},
        {"a nested boundary that extends its parent's",
         Multipart("b1", Part("b1", "Content-Type: multipart/alternative; boundary=b10",
                              "--b10\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                                  std::string(PhraseBase64) + "\r\n--b10--")),
         0, 5},
        {"a text part in a forwarded message",
         Multipart(b, Part(b, "Content-Type: message/rfc822",
                           "Subject: fwd\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                               std::string(PhraseBase64))),
         0, 5},
        {"an empty message", "", 0, 0},
    };
    for (const Case& c : cases) {
        // Adds the case's name to a failure message, as the checks below share the same lines for
        // the whole table.
        SCOPED_TRACE(c.name);
        const Scanned scanned = ScanBuffer(c.message);
        ASSERT_EQ(scanned.result, 0);
        EXPECT_EQ(scanned.flags, c.flags);
        EXPECT_EQ(scanned.threatLevel, c.points);
        // The score header is expected for clean messages too: an empty message still gets
        // "X-Corvane-Spam-Score: 0".
        EXPECT_EQ(scanned.addedHeader, "X-Corvane-Spam-Score: " + std::to_string(c.points));
    }
}

TEST_F(AntispamEngineTest, TheLevelSetsTheThreshold) {
    // Five points: spam only from level "9" (3 points) on.
    const std::string fivePoints = Mail("offer", "cheap watches\r\n");
    // The same message is scanned at each level, so a change in the flag can come only from the
    // threshold.
    const struct {
        const char16_t* level;
        std::int32_t flags;
    } levels[] = {{u"0", 0}, {u"4", 0}, {u"9", 1}};
    for (const auto& level : levels) {
        ASSERT_EQ(SetLevel(level.level), 0);
        EXPECT_EQ(ScanBuffer(fivePoints).flags, level.flags);
    }
    // Nine points reach even level "0".
    ASSERT_EQ(SetLevel(u"0"), 0);
    // Subject word, phrase and link domain give 2 + 5 + 3 = 10 points. With the 0 expected above
    // for five points, this places the threshold of level "0" above 5 and at 10 or less.
    EXPECT_EQ(ScanBuffer(Mail("winner", "cheap watches at http://spam-links.example\r\n")).flags, 1);
    // A sixth point makes the message spam at the default level.
    ASSERT_EQ(SetLevel(u"4"), 0);
    // A new list replaces the old one, so the fixture rules are written again with one rule added:
    // 5 + 1 = 6 points, exactly the threshold. The level is not set again after the reload, so the
    // result counts on it still being in force.
    ASSERT_EQ(Initialize(WriteRules("loc2", std::string(FixtureRules) + "body 1 for sale\r\n")), 0);
    EXPECT_EQ(ScanBuffer(Mail("offer", "cheap watches for sale\r\n")).flags, 1);
}

TEST_F(AntispamEngineTest, ReportsTheFirstHundredLinks) {
    // Covers the trimming of a comma and of ").", a repeated link that must be dropped, a scheme
    // glued to a preceding letter and a scheme other than http.
    std::string body =
        "Start at https://one.example/a, then (http://two.example/b). Again https://one.example/a\r\n"
        "not a link: xhttp://three.example ftp://four.example\r\n";
    // These make 152 distinct links with the two above, well over the 100 that are reported.
    for (int i = 0; i < 150; ++i) body += "http://host" + std::to_string(i) + ".example/\r\n";
    const Scanned scanned = ScanBuffer(Mail("links", body));
    ASSERT_EQ(scanned.result, 0);
    ASSERT_EQ(scanned.links.size(), 100u);
    EXPECT_EQ(scanned.links[0], "https://one.example/a");
    EXPECT_EQ(scanned.links[1], "http://two.example/b");
    EXPECT_EQ(scanned.links[2], "http://host0.example/");
    // Two links come before the numbered ones, so host n sits at index n + 2 and index 99 holds
    // host97.
    EXPECT_EQ(scanned.links[99], "http://host97.example/");
}

TEST_F(AntispamEngineTest, LooksAtTheFirst64MiBOnly) {
    std::string message = Mail("big", "");
    // The marker with its leading space is 23 bytes, so the message ends 17 bytes short of 64 MiB
    // and the marker is just inside.
    message.resize((64u << 20) - 40, 'a');
    message += " CORVANE-MALWARE-MARKER";  // within the limit
    EXPECT_EQ(ScanBuffer(message).flags, 4);
    // The insertion point lies one byte before the marker's space, so the marker stays whole. It
    // moves by 64 bytes and now starts past the 64 MiB mark; were it split instead, the result
    // would be 0 for the wrong reason.
    message.insert(message.size() - 24, 64, 'a');  // pushed past it
    EXPECT_EQ(ScanBuffer(message).flags, 0);
}

TEST_F(AntispamEngineTest, ScansAMessageFile) {
    const boost::filesystem::path file = folder_.Path() / "message.eml";
    CorvaneTestSupport::WriteFile(file, Mail("winner", "cheap watches\r\n"));
    // The message scores 2 + 5 = 7 points, so the flag shows that the file's contents were read
    // and judged.
    const Scanned scanned = ScanPath(file);
    EXPECT_EQ(scanned.result, 0);
    EXPECT_EQ(scanned.flags, 1);

    // No file, a link to the file, a folder: the file cannot be read.
    boost::filesystem::create_symlink(file, folder_.Path() / "link.eml");
    // The link points to the file that was just scanned with success, so its refusal can come only
    // from its being a link. "." names the test's folder itself.
    for (const char* name : {"missing.eml", "link.eml", "."})
        EXPECT_EQ(ScanPath(folder_.Path() / name).result, BDANTISPAM_ERROR_FILE_ACCESS) << name;
}

}  // namespace
}  // namespace AntispamEngineTests
