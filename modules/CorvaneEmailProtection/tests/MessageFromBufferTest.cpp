// The in-memory message model over messages written by the tests.

#include "ExceptionHelper/Exception.h"
#include "FileSystemHelper/Descriptor.h"
#include "MessageFromBuffer.h"
#include "MailTestSupport.h"
#include "MessageLimits.h"
#include "MessageTestSupport.h"
#include "StringConverter.h"

#include <gtest/gtest.h>

#include <mimetic/mimetic.h>

#include <boost/thread/thread.hpp>

#include <fcntl.h>
#include <sys/socket.h>

#include <memory>
#include <string>

namespace EmailProtectionTests {
namespace {

using CorvaneEmailProtection::MessageFromBuffer;

std::unique_ptr<MessageFromBuffer> Message(const std::string& text) {
    const std::string bytes = Crlf(text);
    return std::make_unique<MessageFromBuffer>(bytes.data(), bytes.size());
}

class MessageFromBufferTest : public MessageTest {
  protected:
    std::string Written(MessageFromBuffer& message) {
        const auto path = folder_.Path() / ("out" + std::to_string(++written_) + ".eml");
        message.WriteToFile(path);
        return CorvaneTestSupport::ReadFile(path);
    }
    int written_ = 0;
};

TEST_F(MessageFromBufferTest, MessagesWithoutAPartToMarkAreNotModelled) {
    const char* const messages[] = {
        "From: a@b.example\nSubject: plain\n\nhello\n",
        "Content-Type: multipart/signed; boundary=S\n\n--S\nContent-Type: text/plain\n\nsigned\n--S--\n",
        "Content-Type: message/rfc822\n\nContent-Type: text/plain\n\ninner\n",
        "Content-Type: text/plain\nContent-Disposition: attachment; filename=a.txt\n\nhello\n",
    };
    for (const char* message : messages) {
        EXPECT_EQ(ExceptionText([&] { Message(message); }), "Couldn't parse message") << message;
    }
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"Unsupported content type "), 4u);
}

TEST_F(MessageFromBufferTest, AMixedMessageOfAttachmentsParsesButTakesNoNotice) {
    const auto message = Message(
        "Content-Type: multipart/mixed; boundary=M\n\n--M\nContent-Type: application/pdf\n\nPDF\n--M\n"
        "Content-Type: text/plain\nContent-Disposition: attachment\n\nattached\n--M--\n");
    EXPECT_FALSE(message->AppendFooter({"<hr>H", "\nT"}));
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Message was successfully parsed"), 1u);
}

TEST_F(MessageFromBufferTest, TheSenderIsTheFirstMailboxWithoutItsName) {
    EXPECT_EQ(Message("From: \"First\" <first @ one.example>, second@two.example\nContent-Type: text/plain\n\nx\n")
                  ->GetSenderAddress(),
              "first@one.example");
    EXPECT_EQ(Message("Content-Type: text/plain\n\nx\n")->GetSenderAddress(), "");
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"Mailbox list is empty"), 1u);
}

TEST_F(MessageFromBufferTest, TheSubjectCharsetComesFromItsFirstEncodedWordElseFromTheContentType) {
    const struct {
        const char* header;
        const char* charset;
    } cases[] = {
        {"Subject: =?ISO-8859-1?Q?caf=E9?= and =?utf-8?B?YQ==?=\nContent-Type: text/plain; charset=koi8-r\n",
         "ISO-8859-1"},
        {"Subject: x =?windows-1251?b?YWI?=\nContent-Type: text/plain\n", "windows-1251"},
        {"Subject: plain\nContent-Type: text/plain; CHARSET=iso-8859-2\n", "iso-8859-2"},
        {"Subject: plain\nContent-Type: text/plain\n", ""},
        {"Content-Type: text/plain\n", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Message(std::string(c.header) + "\nbody\n")->GetSubjectCharset(), c.charset) << c.header;
}

TEST_F(MessageFromBufferTest, TheTagGoesInFrontOfTheSubjectWhichIsWrittenLast) {
    auto message = Message(
        "From: a@b.example\nSubject: Hello\nTo: c@d.example\nDate: Mon, 1 Jan 2024 00:00:00 +0000\nX-1: 1\nX-2: 2\n"
        "X-3: 3\nX-4: 4\nMessage-ID: <1@b.example>\nContent-Type: text/plain\n\nbody\n");
    message->AppendToSubject("[Spam]", "UTF-8");
    message->AppendToSubject("[Two]", "iso-8859-1");
    const std::string written = Written(*message);
    const std::string subject = "Subject: =?iso-8859-1?B?W1R3b10=?==?UTF-8?B?W1NwYW1d?=Hello\r\n\r\nbody";
    EXPECT_NE(written.find("Content-Type: text/plain\r\n" + subject), std::string::npos) << written;

    auto bare = Message("Content-Type: text/plain\n\nbody\n");
    bare->AppendToSubject("[Spam]", "UTF-8");
    EXPECT_NE(Written(*bare).find("\r\nSubject: =?UTF-8?B?W1NwYW1d?=\r\n\r\n"), std::string::npos);
}

TEST_F(MessageFromBufferTest, ReplacingTheBodyOfAMixedMessageLeavesOneUtf8TextPart) {
    auto message = Message(
        "Subject: s\nContent-Type: multipart/mixed; boundary=\"OLD\"\nContent-Transfer-Encoding: 7bit\nX-After: 1\n\n"
        "--OLD\nContent-Type: text/plain\n\nold text\n--OLD\nContent-Type: application/pdf\n\nPDF\n--OLD--\n");
    message->ReplaceBody(L"Blocked \u00e9");
    const std::string written = Written(*message);
    EXPECT_NE(written.find("Content-Type: text/plain; boundary=\"OLD\"; charset=\"utf-8\"\r\n"), std::string::npos)
        << written;
    EXPECT_NE(written.find("X-After: 1\r\nContent-Transfer-Encoding: base64\r\n\r\nQmxvY2tlZCDDqQ=="),
              std::string::npos)
        << written;
    EXPECT_EQ(written.find("old text"), std::string::npos);
    EXPECT_EQ(written.find("--OLD"), std::string::npos);
}

TEST_F(MessageFromBufferTest, TheNewBodyBreaksAfterEvery76thCharacterWithALineFeed) {
    auto exact = Message("Content-Type: text/plain\n\nx\n");
    exact->ReplaceBody(std::wstring(57, L'a'));
    const std::string one = Written(*exact);
    std::string aaa;
    for (int i = 0; i < 19; ++i) aaa += "YWFh";
    EXPECT_EQ(one.substr(one.find("\r\n\r\n") + 4), aaa + "\n");
    auto longer = Message("Content-Type: text/plain\n\nx\n");
    longer->ReplaceBody(std::wstring(58, L'a'));
    const std::string two = Written(*longer);
    const std::string body = two.substr(two.find("\r\n\r\n") + 4);
    EXPECT_EQ(body.size(), 76u + 1 + 4);
    EXPECT_EQ(body[76], '\n');
    EXPECT_EQ(body.substr(77), "YQ==");
}

TEST_F(MessageFromBufferTest, CharsetsAreConvertedByNameInAnyLetterCase) {
    const struct {
        const char* charset;
        bool converted;
        const char* output;
    } cases[] = {{"utf-8", true, "caf\xc3\xa9"}, {"UTF-8", true, "caf\xc3\xa9"}, {"uTf-8", true, "caf\xc3\xa9"},
                 {"us-ascii", true, "caf?"},     {"US-ASCII", true, "caf?"},     {"utf8", false, "unchanged"},
                 {"", false, "unchanged"}};
    for (const auto& c : cases) {
        std::string output = "unchanged";
        EXPECT_EQ(CorvaneEmailProtection::StringConverter::ToString(L"caf\u00e9", c.charset, output), c.converted)
            << c.charset;
        EXPECT_EQ(output, c.output) << c.charset;
    }
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"Charset utf8 is not supported"), 1u);
    EXPECT_EQ(logger_->Count(Logger::LevelError, L" is not supported"), 2u);
}

TEST_F(MessageFromBufferTest, WritingIntoAMissingFolderFailsAndTheMessageCanBeWrittenElsewhere) {
    auto message = Message("Content-Type: text/plain\n\nbody\n");
    const auto missing = folder_.Path() / "missing" / "out.eml";
    EXPECT_EQ(ExceptionText([&] { message->WriteToFile(missing); }), "Couldn't write output file " + missing.string());
    EXPECT_EQ(Written(*message), Crlf("Content-Type: text/plain\n\nbody\n"));
}

TEST_F(MessageFromBufferTest, ThroughADescriptorTheSameBytesAreWrittenAndAFailedWriteIsReported) {
    // Parts both smaller and larger than the writer's 64 KiB buffer.
    auto message =
        Message("Subject: s\nContent-Type: multipart/mixed; boundary=M\n\n--M\nContent-Type: text/plain\n\n" +
                std::string(70000, 'a') + "\n--M\nContent-Type: text/plain\n\nshort\n--M--\n");
    EXPECT_TRUE(message->AppendFooter({"", "\nNOTICE"}));
    const auto path = folder_.Path() / "through-descriptor.eml";
    {
        const FileSystemHelper::Descriptor out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        ASSERT_GE(out.Get(), 0);
        message->WriteTo(out.Get(), path);
    }
    EXPECT_EQ(CorvaneTestSupport::ReadFile(path), Written(*message));

    const FileSystemHelper::Descriptor readOnly(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    EXPECT_NE(
        ExceptionText([&] { message->WriteTo(readOnly.Get(), path); }).find("Couldn't write file " + path.string()),
        std::string::npos);
}

// The MIME writer flushes after every entity; a copy that fits the writer's buffer still leaves in one write (each
// write is one packet of the socket pair).
TEST_F(MessageFromBufferTest, ACopyThatFitsTheBufferLeavesInOneWrite) {
    auto message = Message(
        "Subject: s\nContent-Type: multipart/mixed; boundary=M\n\n--M\nContent-Type: text/plain\n\none\n--M\n"
        "Content-Type: text/plain\n\ntwo\n--M\nContent-Type: application/octet-stream\n\nthree\n--M--\n");
    EXPECT_TRUE(message->AppendFooter({"", "\nNOTICE"}));
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
    const FileSystemHelper::Descriptor writer(pair[0]);
    const FileSystemHelper::Descriptor reader(pair[1]);
    message->WriteTo(writer.Get(), "packets");
    std::vector<std::string> packets;
    char packet[65536];
    for (ssize_t got; (got = ::recv(reader.Get(), packet, sizeof packet, MSG_DONTWAIT)) > 0;)
        packets.emplace_back(packet, static_cast<std::size_t>(got));
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0], Written(*message));
}

TEST_F(MessageFromBufferTest, BareLineFeedsAndEightBitSubjectsAreMarkedAsTheyCame) {
    // Bare LF line ends, as some servers send them, and a subject in raw 8-bit text.
    const std::string bytes =
        "Subject: caf\xe9 cr\xe8me\nFrom: a@b.example\nContent-Type: text/plain; charset=iso-8859-1\n\n"
        "line one\nline two\n";
    MessageFromBuffer message(bytes.data(), bytes.size());
    EXPECT_EQ(message.GetSubjectCharset(), "iso-8859-1");
    EXPECT_EQ(message.GetSenderAddress(), "a@b.example");
    message.AppendToSubject("[Spam]", "iso-8859-1");
    EXPECT_TRUE(message.AppendFooter({"", "\nNOTICE"}));
    const std::string written = Written(message);
    EXPECT_NE(written.find("Subject: =?iso-8859-1?B?W1NwYW1d?=caf\xe9 cr\xe8me"), std::string::npos) << written;
    EXPECT_NE(written.find("line one\nline two\n\nNOTICE"), std::string::npos) << written;
}

TEST_F(MessageFromBufferTest, ANestedMessageIsWrittenBackAsItWas) {
    const std::string inner = "From: inner@c.example\nSubject: inner\nContent-Type: text/plain\n\ninner body\n";
    auto message = Message(
        "Subject: outer\nContent-Type: multipart/mixed; boundary=M\n\n--M\nContent-Type: text/plain\n\n"
        "outer body\n--M\nContent-Type: message/rfc822\n\n" +
        inner + "--M--\n");
    EXPECT_TRUE(message->AppendFooter({"", "\nNOTICE"}));
    const std::string written = Written(*message);
    EXPECT_NE(written.find("outer body\nNOTICE"), std::string::npos) << written;
    EXPECT_NE(written.find(Crlf(inner)), std::string::npos) << written;
    EXPECT_EQ(written.find("inner body\nNOTICE"), std::string::npos);
}

// The limits are decided before the parser sees the message, without recursion: a thread whose stack is far
// smaller than a worker's runs them.
TEST_F(MessageFromBufferTest, MessagesBeyondTheLimitsAreRefusedBeforeParsing) {
    const struct {
        std::string name;
        std::string message;
        std::string error;
    } cases[] = {
        {"33 levels", NestedMessage(33), "Message nesting too deep"},
        {"50,000 levels", NestedMessage(50000), "Message nesting too deep"},
        {"nested messages",
         [] {
             std::string text;
             for (int i = 0; i < 40; ++i) text += "Content-Type: message/rfc822\r\n\r\n";
             return text + "Content-Type: text/plain\r\n\r\nx";
         }(),
         "Message nesting too deep"},
        {"5 MB subject", "Subject: " + std::string(5 * 1000 * 1000, 'a') + "\r\nContent-Type: text/plain\r\n\r\nx",
         "Message header too large"},
        {"folded 100 KiB field",
         "Subject: a\r\n" +
             [] {
                 std::string folds;
                 for (int i = 0; i < 2000; ++i) folds += " " + std::string(50, 'b') + "\r\n";
                 return folds;
             }() +
             "Content-Type: text/plain\r\n\r\nx",
         "Message header too large"},
        {"200,000 fields",
         [] {
             std::string fields;
             for (int i = 0; i < 200000; ++i) fields += "X:1\r\n";
             return fields;
         }() +
             "Content-Type: text/plain\r\n\r\nx",
         "Message header too large"},
    };
    std::vector<std::string> results;
    boost::thread::attributes attributes;
    attributes.set_stack_size(256 * 1024);
    boost::thread small(attributes, [&] {
        for (const auto& c : cases)
            results.push_back(ExceptionText([&] { MessageFromBuffer(c.message.data(), c.message.size()); }));
        results.push_back(ExceptionText([] {
            const std::string deepest = NestedMessage(32);
            MessageFromBuffer message(deepest.data(), deepest.size());
            message.AppendFooter({"", "\nT"});
        }));
    });
    small.join();
    ASSERT_EQ(results.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(results[i], cases[i].error) << cases[i].name;
    EXPECT_EQ(results.back(), "<no exception>");
}


// However a sender spells the fields that open a level, the levels the walk counts are the levels the model holds:
// exactly the limit is modelled with every level in place, one more is refused, and so are 1,000 and 100,000
// (which once passed the count and overflowed the parser's stack), on a thread far smaller than a worker's.
TEST_F(MessageFromBufferTest, EverySpellingOfTheTypeFieldOpensTheLevelsItCounts) {
    using CorvaneEmailProtection::MessageLimits;
    for (const NestingSpelling& spelling : NestingSpellings()) {
        std::vector<std::string> results;
        std::size_t depth = 0;
        std::string bottom;
        boost::thread::attributes attributes;
        attributes.set_stack_size(256 * 1024);
        boost::thread small(attributes, [&] {
            const std::string deepest = SpelledNestedMessage(spelling, MessageLimits::MaximumNesting);
            results.push_back(ExceptionText([&] {
                mimetic::MimeEntity entity;
                MessageLimits::Load(deepest.data(), deepest.data() + deepest.size(), entity);
                const mimetic::MimeEntity* at = &entity;
                for (; !at->body().parts().empty(); ++depth) at = at->body().parts().front();
                bottom = at->body();
            }));
            results.push_back(ExceptionText([&] {
                MessageFromBuffer message(deepest.data(), deepest.size());
                message.AppendFooter({"", "\nT"});
            }));
            for (const std::size_t levels : {MessageLimits::MaximumNesting + 1, std::size_t(1000), std::size_t(100000)}) {
                const std::string deep = SpelledNestedMessage(spelling, levels);
                results.push_back(ExceptionText([&] { MessageFromBuffer(deep.data(), deep.size()); }));
            }
        });
        small.join();
        // A message whose top level is a message/rfc822 has no part the model could mark, whatever its depth.
        const bool message = std::string(spelling.name) == "nested messages";
        const std::vector<std::string> expected = {"<no exception>",
                                                   message ? "Couldn't parse message" : "<no exception>",
                                                   "Message nesting too deep",
                                                   "Message nesting too deep", "Message nesting too deep"};
        EXPECT_EQ(results, expected) << spelling.name;
        EXPECT_EQ(depth, MessageLimits::MaximumNesting) << spelling.name;
        EXPECT_EQ(bottom, "bottom") << spelling.name;
    }
}

// A header line that is not a field ends the header, as it always has for the parser: it starts the body, and
// nesting spelled behind it is body text, not levels.
TEST_F(MessageFromBufferTest, ALineThatIsNotAFieldStartsTheBody) {
    mimetic::MimeEntity entity;
    const std::string text = Crlf(
        "Subject: s\nnot a field\nContent-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\nx\n");
    CorvaneEmailProtection::MessageLimits::Load(text.data(), text.data() + text.size(), entity);
    EXPECT_EQ(entity.header().size(), 1u);
    EXPECT_TRUE(entity.body().parts().empty());
    EXPECT_EQ(static_cast<const std::string&>(entity.body()), text.substr(text.find("not a field")));
}

}  // namespace
}  // namespace EmailProtectionTests
