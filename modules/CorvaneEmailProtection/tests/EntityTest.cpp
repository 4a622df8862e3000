// The entities over parsed MIME trees: where the notice lands, and the body codecs.

#include "EntityFactory.h"
#include "ExceptionHelper/Exception.h"
#include "Logger/LoggerHolder.h"
#include "RecordingLogger.h"

#include <gtest/gtest.h>

#include <mimetic/mimetic.h>

#include <boost/algorithm/string/replace.hpp>
#include <boost/make_shared.hpp>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace EmailProtectionTests {
namespace {

using CorvaneEmailProtection::BaseEntity;
using CorvaneEmailProtection::EntityFactory;
using CorvaneEmailProtection::EntityKind;

const CorvaneEmailProtection::Footer TheFooter{"<hr>HTML-NOTICE", "\nTEXT-NOTICE"};

// Test messages are written with "\n" and sent with CR LF, as mail travels.
std::string Crlf(std::string text) {
    boost::replace_all(text, "\n", "\r\n");
    return text;
}

std::unique_ptr<mimetic::MimeEntity> Parse(const std::string& text) {
    const std::string message = Crlf(text);
    return std::make_unique<mimetic::MimeEntity>(message.begin(), message.end());
}

std::string Written(const mimetic::MimeEntity& entity) {
    std::ostringstream out;
    out << entity;
    return out.str();
}

class EntityTest : public ::testing::Test {
  protected:
    void SetUp() override { Logger::LoggerHolder::Instance().Set(logger_); }
    void TearDown() override { Logger::LoggerHolder::Instance().Set(boost::shared_ptr<Logger::ILogger>()); }

    boost::shared_ptr<LoggerTests::RecordingLogger> logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
};

struct Placement {
    const char* name;
    const char* message;
    bool root;                          // whether the message gets an entity at all
    bool taken;                         // what InjectContent answers
    std::vector<std::string> expected;  // in the written message (CR LF line ends, the notice's own LF), in order
    std::vector<std::string> absent;
};

TEST_F(EntityTest, TheNoticeLandsWhereEachKindOfPartTakesIt) {
    const Placement cases[] = {
        {"body tags with attributes, in capitals",
         "Content-Type: text/html\n\n<HTML><BODY BGCOLOR=\"#fff\">hello</BODY></HTML>\n",
         true,
         true,
         {"hello<hr>HTML-NOTICE</BODY></HTML>"},
         {}},
        {"two closing tags: before the second",
         "Content-Type: text/html\n\n<body>a</body>b</body>c\n",
         true,
         true,
         {"<body>a</body>b<hr>HTML-NOTICE</body>c"},
         {}},
        {"no closing tag: at the end",
         "Content-Type: text/html\n\n<body>a\n",
         true,
         true,
         {"<body>a\r\n<hr>HTML-NOTICE"},
         {}},
        {"no tag at all: at the end",
         "Content-Type: text/html\n\n<p>a</p>\n",
         true,
         true,
         {"<p>a</p>\r\n<hr>HTML-NOTICE"},
         {}},
        {"plain text without a transfer encoding: appended raw",
         "Content-Type: text/plain; charset=us-ascii\n\nhello\n",
         true,
         true,
         {"hello\r\n\nTEXT-NOTICE"},
         {}},
        {"mixed with a PDF part: the text part",
         "Content-Type: multipart/mixed; boundary=\"B\"\n\n--B\nContent-Type: text/plain\n\nbody\n--B\n"
         "Content-Type: application/pdf\nContent-Transfer-Encoding: base64\n\nJVBERi0xLjQK\n--B--\n",
         true,
         true,
         {"body\nTEXT-NOTICE", "JVBERi0xLjQK"},
         {"JVBERi0xLjQK\nTEXT"}},
        {"mixed holding alternative and a text attachment: both alternatives",
         "Content-Type: multipart/mixed; boundary=\"M\"\n\n--M\nContent-Type: multipart/alternative; boundary=\"A\"\n\n"
         "--A\nContent-Type: text/plain\n\nplain\n--A\nContent-Type: text/html\n\n<body>html</body>\n--A--\n--M\n"
         "Content-Type: text/plain\nContent-Disposition: Attachment; filename=\"a.txt\"\n\nattached\n--M--\n",
         true,
         true,
         {"plain\nTEXT-NOTICE", "<body>html<hr>HTML-NOTICE</body>"},
         {"attached\nTEXT-NOTICE"}},
        {"a related part without children: the part before it",
         "Content-Type: multipart/mixed; boundary=\"M\"\n\n--M\nContent-Type: text/plain\n\nfirst\n--M\n"
         "Content-Type: multipart/related; boundary=\"R\"\n\n--R\nContent-Type: image/png\n\nPNG\n--R--\n--M--\n",
         true,
         true,
         {"first\nTEXT-NOTICE"},
         {"PNG\nTEXT-NOTICE"}},
        {"related with an HTML root and images: only the root",
         "Content-Type: multipart/related; boundary=\"R\"\n\n--R\nContent-Type: text/html\n\n<body>root</body>\n--R\n"
         "Content-Type: text/plain\n\nnot the root\n--R\nContent-Type: image/gif\n\nGIF\n--R--\n",
         true,
         true,
         {"<body>root<hr>HTML-NOTICE</body>"},
         {"not the root\nTEXT-NOTICE"}},
        {"all attachments: nobody takes it",
         "Content-Type: multipart/mixed; boundary=\"M\"\n\n--M\nContent-Type: application/pdf\n\nPDF\n--M\n"
         "Content-Type: text/plain\nContent-Disposition: attachment\n\nattached\n--M--\n",
         true,
         false,
         {},
         {"NOTICE"}},
        {"a top-level text part marked as attachment: no root",
         "Content-Type: text/plain\nContent-Disposition: attachment\n\nhello\n",
         false,
         false,
         {},
         {"NOTICE"}},
        {"no Content-Type at all: no root, and none is added",
         "Subject: hi\n\nhello\n",
         false,
         false,
         {},
         {"NOTICE", "Content-Type"}},
        {"multipart/signed: no root",
         "Content-Type: multipart/signed; boundary=\"S\"\n\n--S\nContent-Type: text/plain\n\nsigned\n--S--\n",
         false,
         false,
         {},
         {"NOTICE"}},
    };
    for (const Placement& c : cases) {
        const auto message = Parse(c.message);
        const BaseEntity::Ptr root = EntityFactory::CreateEntity(*message);
        ASSERT_EQ(static_cast<bool>(root), c.root) << c.name;
        if (root) {
            EXPECT_EQ(root->InjectContent(TheFooter), c.taken) << c.name;
        }
        const std::string written = Written(*message);
        std::size_t at = 0;
        for (const std::string& expected : c.expected) {
            const std::size_t found = written.find(expected, at);
            EXPECT_NE(found, std::string::npos) << c.name << ": " << expected << "\n" << written;
            if (found != std::string::npos) at = found;
        }
        for (const std::string& absent : c.absent)
            EXPECT_EQ(written.find(absent), std::string::npos) << c.name << ": " << absent << "\n" << written;
    }
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"Couldn't find BODY tag. Attaching to the body end"), 2u);
    EXPECT_GE(logger_->Count(Logger::LevelError, L"Unsupported content type "), 3u);
}

TEST_F(EntityTest, EncodedBodiesAreDecodedEditedAndEncodedAgainInTheirOwnEncoding) {
    // Quoted-printable in capitals: re-encoded whole, in lines of at most 76 characters.
    const std::string longLine(200, 'x');
    auto qp = Parse("Content-Type: text/html\nContent-Transfer-Encoding: QUOTED-PRINTABLE\n\n<body>caf=E9 " + longLine +
                    "</body>\n");
    ASSERT_TRUE(EntityFactory::CreateEntity(*qp)->InjectContent(TheFooter));
    std::string body = qp->body();
    std::istringstream lines(body);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        EXPECT_LE(line.size(), 76u) << line;
    }
    std::string decoded;
    mimetic::QP::Decoder decoder;
    mimetic::decode(body.begin(), body.end(), decoder, std::back_inserter(decoded));
    EXPECT_EQ(decoded.substr(0, 12), "<body>caf\xe9 x");
    EXPECT_NE(decoded.find(longLine + "<hr>HTML-NOTICE</body>"), std::string::npos) << decoded;

    // Base64 with a capital: the notice is inside the encoded text.
    auto base64 = Parse("Content-Type: text/plain\nContent-Transfer-Encoding: Base64\n\naGVsbG8=\n");
    ASSERT_TRUE(EntityFactory::CreateEntity(*base64)->InjectContent(TheFooter));
    std::string plain;
    mimetic::Base64::Decoder base64Decoder;
    const std::string encoded = base64->body();
    mimetic::decode(encoded.begin(), encoded.end(), base64Decoder, std::back_inserter(plain));
    EXPECT_EQ(plain, "hello\nTEXT-NOTICE");
}

TEST_F(EntityTest, AnUnknownTransferEncodingIsRefusedAndTheBodyStaysAsItWas) {
    auto message = Parse("Content-Type: text/plain\nContent-Transfer-Encoding: x-uuencode\n\nbegin 644 a\n");
    const std::string before = message->body();
    try {
        EntityFactory::CreateEntity(*message)->InjectContent(TheFooter);
        FAIL() << "x-uuencode was accepted";
    } catch (const ExceptionHelper::Exception& e) {
        EXPECT_STREQ(e.what(), "Not supported encoding x-uuencode");
    }
    EXPECT_EQ(std::string(message->body()), before);
}

TEST_F(EntityTest, PartsAreClassifiedByTheirContentTypeInAnyLetterCase) {
    const struct {
        const char* header;
        EntityKind::Enum kind;
        bool attachment;
    } cases[] = {
        {"Content-Type: TEXT/Plain\n", EntityKind::TextPlain, false},
        {"Content-Type: text/HTML\nContent-Disposition: ATTACHMENT\n", EntityKind::TextHtml, true},
        {"Content-Type: Multipart/Mixed; boundary=x\n", EntityKind::MultipartMixed, false},
        {"Content-Type: multipart/RELATED; boundary=x\n", EntityKind::MultipartRelated, false},
        {"Content-Type: multipart/alternative; boundary=x\n", EntityKind::MultipartAlternative, false},
        {"Content-Type: multipart/report; boundary=x\n", EntityKind::Other, false},
        {"Content-Type: message/rfc822\nContent-Disposition: inline\n", EntityKind::Other, false},
        {"Subject: none\n", EntityKind::Other, false},
    };
    for (const auto& c : cases) {
        const auto part = Parse(std::string(c.header) + "\n");
        EXPECT_EQ(BaseEntity::ClassifyEntity(*part), c.kind) << c.header;
        EXPECT_EQ(BaseEntity::IsAttachment(*part), c.attachment) << c.header;
        EXPECT_EQ(Written(*part).find("Content-Disposition") != std::string::npos,
                  std::string(c.header).find("Content-Disposition") != std::string::npos)
            << c.header;
    }
}

}  // namespace
}  // namespace EmailProtectionTests
