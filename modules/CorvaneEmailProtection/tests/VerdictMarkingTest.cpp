// How each verdict marks a message, over messages written by the tests.

#include "ClearMessageLocalization.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "MessageFromBuffer.h"
#include "MessageFromFile.h"
#include "MessageTestSupport.h"
#include "VerdictMarking.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <mimetic/mimetic.h>

#include <string>

namespace EmailProtectionTests {
namespace {

using CorvaneEmailProtection::MessageFromBuffer;
using CorvaneEmailProtection::Verdict;
using CorvaneEmailProtection::VerdictMarking;

// Feeds short handwritten messages to VerdictMarking::InjectScanResultToEmail and compares the
// bytes written afterwards with literal expectations. Most tests go through Marked, which builds a
// message in memory, marks it, saves it and returns the file's text. A clean verdict is expected
// to add a notice to the body, spam and phishing to change only the subject, and malware to change
// the subject and replace the content. The last test passes a file-backed message directly,
// because there the call must refuse.
const std::string Page = "http://www.tallomir.example/products/features.php?t=email";

class VerdictMarkingTest : public MessageTest {
  protected:
    // `expected` is the return value the marking must give. A mismatch is recorded without
    // stopping, so the file is still written and its text returned for the caller's own checks.
    // `bytes` stays in scope until the message has been written.
    std::string Marked(const std::string& text, std::int32_t verdict, bool expected = true) {
        const std::string bytes = Crlf(text);
        const auto message = boost::make_shared<MessageFromBuffer>(bytes.data(), bytes.size());
        EXPECT_EQ(VerdictMarking::InjectScanResultToEmail(message, verdict), expected) << text;
        const auto path = folder_.Path() / ("out" + std::to_string(++outputs_) + ".eml");
        message->WriteToFile(path);
        return CorvaneTestSupport::ReadFile(path);
    }
    // Numbers the output files within one test (out1.eml, out2.eml), so a loop never reads an
    // earlier case's result.
    int outputs_ = 0;
};

TEST_F(VerdictMarkingTest, ACleanMessageGetsTheNoticeInBothForms) {
    const std::string written = Marked(
        "Subject: hi\nContent-Type: multipart/alternative; boundary=A\n\n--A\nContent-Type: text/plain\n\nplain\n"
        "--A\nContent-Type: text/html\n\n<html><body>html</body></html>\n--A--\n",
        Verdict::Clean);
    // The notice brings bare LF line ends, while the message's own are CRLF. The CRLF before --A
    // belongs to the delimiter, so the notice lands directly after "plain".
    const std::string text = "plain\n" + std::string(81, '-') +
                             "\nThis email is free from viruses and malware because Corvane Email Protection is "
                             "active. " +
                             Page + "\r\n--A";
    EXPECT_NE(written.find(text), std::string::npos) << written;
    // In HTML the notice goes after the existing content and before the closing body tag.
    const std::string html =
        "html<hr><font face=\"Helvetica, Tahoma, Arial, sans-serif\" color=\"#5e5e5e\" size=\"2\">This email is free "
        "from viruses and malware because <a style=\"color: #1E90FF;\" href=\"" +
        Page + "\">Corvane Email Protection</a> is active.</font></body>";
    EXPECT_NE(written.find(html), std::string::npos) << written;
    // One line for the message, although two parts were marked.
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"InjectScanResultToEmail. Scan Result = Clean"), 1u);
}

TEST_F(VerdictMarkingTest, TheFeaturePageIsASetting) {
    // The percent sign in the address must come through literally, while %1% in the template is
    // replaced by the product name.
    CorvaneTestSupport::ScopedEnvironment page("CORVANE_EMAIL_FEATURE_PAGE", "http://mail.test/100%/features");
    EXPECT_EQ(CorvaneEmailProtection::ClearMessageLocalization::CreateTextMessage(L"%1% on", L"P"),
              L"\n" + std::wstring(81, L'-') + L"\nP on http://mail.test/100%/features");
    EXPECT_NE(Marked("Content-Type: text/plain\n\nx\n", Verdict::Clean).find("http://mail.test/100%/features"),
              std::string::npos);
}

TEST_F(VerdictMarkingTest, SpamAndPhishingAreTaggedInTheSubjectsCharsetAndKeepTheirBody) {
    const struct {
        const char* subject;
        std::int32_t verdict;
        // The tag is an encoded word of its own, set directly before the untouched subject. It
        // takes the charset of an already encoded subject, here iso-8859-1, and UTF-8 for a plain
        // one.
        const char* tagged;
    } cases[] = {
        {"Offer", Verdict::Spam, "Subject: =?UTF-8?B?W1NwYW0gLSBEZXRlY3RlZCBieSBDb3J2YW5lIEFudGl2aXJ1c10=?=Offer"},
        {"=?iso-8859-1?Q?caf=E9?=", Verdict::Spam,
         "Subject: =?iso-8859-1?B?W1NwYW0gLSBEZXRlY3RlZCBieSBDb3J2YW5lIEFudGl2aXJ1c10=?==?iso-8859-1?Q?caf=E9?="},
        {"Login", Verdict::Phishing,
         "Subject: =?UTF-8?B?W1BoaXNoaW5nIC0gRGV0ZWN0ZWQgYnkgQ29ydmFuZSBBbnRpdmlydXNd?=Login"},
    };
    for (const auto& c : cases) {
        const std::string written =
            Marked(std::string("Subject: ") + c.subject + "\nContent-Type: text/plain\n\nthe body\n", c.verdict);
        EXPECT_NE(written.find(c.tagged), std::string::npos) << written;
        EXPECT_NE(written.find("\r\n\r\nthe body\r\n"), std::string::npos) << written;
    }
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"Unknown type"), 0u);
}

TEST_F(VerdictMarkingTest, MalwareIsTaggedAndItsContentReplacedByTheBlockingText) {
    const std::string eicar = Eicar();
    std::string attachment;
    mimetic::Base64::Encoder encoder;
    mimetic::encode(eicar.begin(), eicar.end(), encoder, std::back_inserter(attachment));
    const std::string written = Marked(
        "Subject: invoice\nContent-Type: multipart/mixed; boundary=M\n\n--M\nContent-Type: text/plain\n\n"
        "see attached\n--M\nContent-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n"
        "Content-Disposition: attachment; filename=eicar.com\n\n" +
            attachment + "\n--M--\n",
        Verdict::Malware);
    EXPECT_NE(written.find("Subject: =?UTF-8?B?W01hbHdhcmUgLSBEZXRlY3RlZCBieSBDb3J2YW5lIEFudGl2aXJ1c10=?=invoice"),
              std::string::npos);
    const std::string blocking =
        "This email was blocked by Corvane due to detection of malicious content or attachment(s).";
    std::string expected;
    // A line length of 0 turns wrapping off. The 89-byte text encodes to 120 characters, so the
    // single break inserted at 76 leaves a last line of 44; a text over 114 bytes would need a
    // second break.
    mimetic::Base64::Encoder blockingEncoder(0);
    mimetic::encode(blocking.begin(), blocking.end(), blockingEncoder, std::back_inserter(expected));
    expected.insert(76, "\n");
    // The size test comes first because the unsigned subtraction would wrap on a shorter output.
    // Comparing at the very end also shows that no closing boundary follows the text.
    EXPECT_TRUE(written.size() > expected.size() &&
                written.compare(written.size() - expected.size(), expected.size(), expected) == 0)
        << written;
    // Twenty characters fit within the first base64 line, so line wrapping cannot hide a match.
    EXPECT_EQ(written.find(attachment.substr(0, 20)), std::string::npos);
    EXPECT_EQ(written.find("see attached"), std::string::npos);
}

TEST_F(VerdictMarkingTest, ACleanMessageKeptInItsFileIsLeftAlone) {
    const auto path = folder_.Path() / "large.eml";
    CorvaneTestSupport::WriteFile(path, Crlf("Subject: s\nContent-Type: text/plain\n\nbody\n"));
    // The text is tiny, and a similar plain message held in a buffer is marked, so the refusal
    // comes from the message's kind and not its size.
    const auto message = boost::make_shared<CorvaneEmailProtection::MessageFromFile>(path);
    EXPECT_FALSE(VerdictMarking::InjectScanResultToEmail(message, Verdict::Clean));
}

}  // namespace
}  // namespace EmailProtectionTests
