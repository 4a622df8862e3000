// The file-backed message over 60 MiB messages written by the tests.

#include "ExceptionHelper/Exception.h"
#include "MessageFromFile.h"
#include "MessageTestSupport.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <fstream>
#include <memory>
#include <string>

namespace EmailProtectionTests {
namespace {

namespace fs = boost::filesystem;
using CorvaneEmailProtection::MessageFromFile;

class MessageFromFileTest : public MessageTest {
  protected:
    // A message of 60 MiB: the header as given (CR LF line ends), then lines of text.
    fs::path Source(const std::string& header) {
        const fs::path path = folder_.Path() / "source.eml";
        std::ofstream out(path.string(), std::ios::binary);
        out << Crlf(header) << "\r\n";
        const std::string line = std::string(70, 'a') + "\r\n";
        for (std::size_t written = 0; written < 60u * 1024 * 1024; written += line.size()) out << line;
        return path;
    }
    std::string Output(MessageFromFile& message) {
        const fs::path path = folder_.Path() / ("out" + std::to_string(++outputs_) + ".eml");
        message.WriteToFile(path);
        return CorvaneTestSupport::ReadFile(path);
    }
    int outputs_ = 0;
};

TEST_F(MessageFromFileTest, ATaggedSubjectIsTheOnlyChangeOfTheCopy) {
    const fs::path source = Source("From: a@b.example\nX-Subject: other\nSubject: Hello there\nTo: c@d.example\n");
    MessageFromFile message(source);
    message.AppendToSubject("[Spam]", "UTF-8");
    const std::string output = Output(message);
    std::string expected = CorvaneTestSupport::ReadFile(source);
    const std::string old = "\r\nSubject: Hello there\r\n";
    const std::string tagged = "\r\nSubject:=?UTF-8?B?W1NwYW1d?=Hello there\r\n";
    expected.replace(expected.find(old), old.size(), tagged);
    EXPECT_TRUE(output == expected);
    EXPECT_EQ(output.size(), fs::file_size(source) + tagged.size() - old.size());
    EXPECT_NE(output.find("\r\nX-Subject: other\r\n"), std::string::npos);
    const auto lines = logger_->Find(Logger::LevelDebug, L"with inserted bytes = ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].message.find(L"with inserted bytes = " + std::to_wstring(tagged.size() - old.size())),
              std::wstring::npos);
}

TEST_F(MessageFromFileTest, AFoldedOrLowerCaseSubjectIsWrittenOnOneLine) {
    const fs::path source = Source("From: a@b.example\nsubject: first half\n  second half\nTo: c@d.example\n");
    MessageFromFile message(source);
    message.AppendToSubject("[Spam]", "UTF-8");
    const std::string output = Output(message);
    const std::string expected =
        "From: a@b.example\r\nsubject:=?UTF-8?B?W1NwYW1d?=first half second half\r\nTo: c@d.example\r\n\r\naa";
    EXPECT_EQ(output.substr(0, expected.size()), expected);
}

TEST_F(MessageFromFileTest, AnUnchangedSubjectGivesAByteForByteCopy) {
    const fs::path source = Source("From: a@b.example\nSubject:Hello\n");
    MessageFromFile message(source);
    EXPECT_FALSE(message.AppendFooter({"<hr>H", "\nT"}));
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Can't append footer. Not implemented"), 1u);
    EXPECT_TRUE(Output(message) == CorvaneTestSupport::ReadFile(source));
    EXPECT_EQ(logger_->Count(Logger::LevelDebug, L"Subject isn't changed"), 1u);
}

TEST_F(MessageFromFileTest, ASubjectOutsideTheHeadLeavesNoOutput) {
    // Beyond the first MiB the header is not modelled at all.
    const fs::path late = Source("From: a@b.example\nX-Long: " + std::string(1024 * 1024, 'x') + "\nSubject: s\n");
    EXPECT_EQ(ExceptionText([&] { MessageFromFile message(late); }), "Message header too large");

    // A message without a Subject has none to tag in the head.
    const fs::path none = Source("From: a@b.example\nTo: c@d.example\n");
    MessageFromFile message(none);
    message.AppendToSubject("[Spam]", "UTF-8");
    const fs::path output = folder_.Path() / "out.eml";
    EXPECT_EQ(ExceptionText([&] { message.WriteToFile(output); }),
              "Couldn't read Subject. Limit was reached. Limit = 1048576");
    EXPECT_FALSE(fs::exists(output));
}

TEST_F(MessageFromFileTest, ReplacingTheBodyWritesOnlyTheHeaderAndTheNewBody) {
    const fs::path source = Source(
        "From: a@b.example\nSubject: s\nContent-Type: multipart/mixed; boundary=\"B\"\nContent-Transfer-Encoding: "
        "7bit\n");
    MessageFromFile message(source);
    message.AppendToSubject("[Malware]", "UTF-8");
    message.ReplaceBody(std::wstring(100, L'b'));
    const std::string output = Output(message);
    EXPECT_LT(output.size(), 1000u);
    EXPECT_NE(output.find("Content-Type: text/plain; boundary=\"B\"; charset=\"utf-8\"\r\n"), std::string::npos)
        << output;
    EXPECT_NE(output.find("Content-Transfer-Encoding: base64\r\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Subject: =?UTF-8?B?W01hbHdhcmVd?=s\r\n"), std::string::npos) << output;
    const std::string body = output.substr(output.find("\r\n\r\n") + 4);

    EXPECT_EQ(body.find_first_of("\r\n"), 76u) << body;
    EXPECT_EQ(output.find("aaaa"), std::string::npos);
}

TEST_F(MessageFromFileTest, MissingFilesAndFoldersAreReported) {
    const fs::path missing = folder_.Path() / "missing.eml";
    EXPECT_EQ(ExceptionText([&] { MessageFromFile message(missing); }),
              "Couldn't open mime file. Path = " + missing.string());

    MessageFromFile message(Source("Subject: s\n"));
    const fs::path nowhere = folder_.Path() / "nowhere" / "out.eml";
    EXPECT_EQ(ExceptionText([&] { message.WriteToFile(nowhere); }), "Couldn't open output file " + nowhere.string());
    message.ReplaceBody(L"blocked");
    EXPECT_EQ(ExceptionText([&] { message.WriteToFile(nowhere); }), "Couldn't write output file " + nowhere.string());
    // The output is made new, never through a link or over a file in its place.
    const fs::path taken = folder_.Path() / "taken.eml";
    CorvaneTestSupport::WriteFile(taken, "keep");
    EXPECT_EQ(ExceptionText([&] { message.WriteToFile(taken); }), "Couldn't write output file " + taken.string());
    EXPECT_EQ(CorvaneTestSupport::ReadFile(taken), "keep");
}

}  // namespace
}  // namespace EmailProtectionTests
