// Verdicts of the module over the real engine and the test's rules.

#include "AntiSpamTestSupport.h"

#include <boost/filesystem/operations.hpp>

namespace AntiSpamTests {
namespace {

using CorvaneAntiSpam::ProtectionLevel;
using CorvaneAntiSpam::ScanResult;
using CorvaneCommon::DefinitionsLocationType;

// The empty line ends the header. The body is added as it is and has to bring its own line
// endings.
std::string Mail(const std::string& subject, const std::string& body) {
    return "From: someone@example.com\r\nTo: you@example.com\r\nSubject: " + subject + "\r\n\r\n" + body;
}

// Text parts `levels` multiparts deep; the innermost holds the text raw.
std::string Nested(std::size_t levels, const std::string& text) {
    std::string inner = "Content-Type: text/plain\r\n\r\n" + text + "\r\n";
    // Wraps from the inside out, so "level1x" ends up outermost. With two levels, the text part is
    // first enclosed in "level2x" and the result then in "level1x".
    for (std::size_t level = levels; level > 0; --level) {
        // Each level needs its own boundary, or an inner closing line would end an outer part. The
        // final x keeps "level1" from being a prefix of "level10", which a parser comparing only
        // the start of a line could confuse.
        const std::string boundary = "level" + std::to_string(level) + "x";
        inner = "Content-Type: multipart/mixed; boundary=" + boundary + "\r\n\r\n--" + boundary + "\r\n" + inner +
                "--" + boundary + "--\r\n";
    }
    // The text built so far begins with the outermost Content-Type line, so these two headers join
    // the same header block; an empty line between them would turn the structure into plain body
    // text.
    return "From: deep@example.com\r\nSubject: deep\r\n" + inner;
}

class AntiSpamScanTest : public AntiSpamTest {
  protected:
    void SetUp() override {
        AntiSpamTest::SetUp();
        WriteRules(DefinitionsLocationType::loc1, FixtureRules);
    }
};

TEST_F(AntiSpamScanTest, GivesTheVerdictOfEachMessage) {
    const auto director = NewDirector();
    // The two "wins over" rows also contain the spam phrase and subject word, so they pin down the
    // order of the verdicts. The last row hides the marker 100 multiparts deep, and it must still
    // be found.
    const struct {
        const char* name;
        std::string message;
        ScanResult::Enum verdict;
    } cases[] = {
        {"spam phrase and subject word", Mail("you are a winner", "Cheap watches!\r\n"), ScanResult::Spam},
        {"phishing link", Mail("account", "Verify at https://login.phish.example/verify\r\n"), ScanResult::Phishing},
        {"malware marker", Mail("invoice", "CORVANE-MALWARE-MARKER\r\n"), ScanResult::Malware},
        {"malware wins over spam", Mail("winner", "cheap watches CORVANE-MALWARE-MARKER\r\n"), ScanResult::Malware},
        {"phishing wins over spam", Mail("winner", "cheap watches http://phish.example/\r\n"), ScanResult::Phishing},
        {"clean", Mail("lunch", "See you at noon.\r\n"), ScanResult::Clean},
        {"base64 text part",
         "Subject: winner\r\nContent-Type: multipart/alternative; boundary=\"b\"\r\n\r\n--b\r\n"
         "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"
         "Q2hlYXAgd2F0Y2hlcyBmb3IgeW91\r\n--b--\r\n",
         ScanResult::Spam},
        {"nesting deeper than 32 levels", Nested(100, "CORVANE-MALWARE-MARKER"), ScanResult::Malware},
    };
    for (const auto& c : cases) EXPECT_EQ(Scan(*director, c.message), c.verdict) << c.name;

    const boost::filesystem::path file = folder_.Path() / "message.eml";
    CorvaneTestSupport::WriteFile(file, Mail("winner", "cheap watches\r\n"));
    EXPECT_EQ(director->Scan(file), ScanResult::Spam);
    // A file that cannot be read gives Clean and no exception, so callers learn of the failure
    // from the log alone. The count of one also shows that the readable file before it logged no
    // such error.
    EXPECT_EQ(director->Scan(folder_.Path() / "missing.eml"), ScanResult::Clean);
    EXPECT_EQ(logger_->Find(Logger::LevelError, L"BDANTISPAM_ERROR_FILE_ACCESS").size(), 1u);
}

// The same message is scanned at each level on one director, so a new level must take effect
// without a reload. Five points are spam at High but clean at Medium and Low.
TEST_F(AntiSpamScanTest, FivePointsAreSpamOnlyAtALevelThatAllowsThem) {
    const auto director = NewDirector();
    const std::string fivePoints = Mail("offer", "cheap watches for sale\r\n");
    const auto options = director->Options();
    options->AggresivityLevel(ProtectionLevel::High);
    EXPECT_EQ(Scan(*director, fivePoints), ScanResult::Spam);
    options->AggresivityLevel(ProtectionLevel::Low);
    EXPECT_EQ(Scan(*director, fivePoints), ScanResult::Clean);
    options->AggresivityLevel(ProtectionLevel::Medium);
    EXPECT_EQ(Scan(*director, fivePoints), ScanResult::Clean);

    // A rule worth one more point arrives with new definitions; the level stays as it was set.
    WriteRules(DefinitionsLocationType::loc2, std::string(FixtureRules) + "body 1 for sale\n");
    // The message now has 5 + 1 = 6 points. Medium let five pass as clean, so this scan places its
    // limit at exactly six.
    director->ReloadDefinitions(DefinitionsLocationType::loc2);
    EXPECT_EQ(Scan(*director, fivePoints), ScanResult::Spam);
}

}  // namespace
}  // namespace AntiSpamTests
