// The module over the real POP3 proxy stand-in (fixed upstream, no packet filter), the POP3 test server, the real
// anti-malware engine module with a test signature database and the real anti-spam module with test rules. A
// POP3 client of the test retrieves each message through the proxy.

#include "CorvaneAntiMalwareEngine/IParameters.h"
#include "CorvaneAntiSpam/IParameters.h"
#include "CorvaneEmailProtection/IWhiteList.h"
#include "CorvaneTestSupport/Pop3TestServer.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DirectorImpl.h"
#include "DllHelper/Dll.h"
#include "DllHelper/DllObject.h"
#include "DllHelper/Module.h"
#include "Logger/LoggerHolder.h"
#include "MailTestSupport.h"
#include "ParametersImpl.h"
#include "RecordingLogger.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <unistd.h>

#include <fstream>
#include <optional>

namespace EmailProtectionTests {
namespace {

namespace fs = boost::filesystem;

// Replaces an existing file; binary mode keeps the line ends as given.
void Write(const fs::path& path, const std::string& text) {
    std::ofstream out(path.string(), std::ios::binary);
    out << text;
}

// The same text anywhere in an object, as in a message that carries it unencoded.
std::string EicarTextSignature() { return "Corvane.Test.EicarText:0:*:" + CorvaneTestSupport::Hex(Eicar()) + "\n"; }

// A message nested depth levels deep; the deepest part carries its text in base64, so only an engine that decodes
// it at that depth can see it.
std::string Nested(std::size_t depth, const std::string& top, const std::string& deepest) {
    std::string text =
        "From: Sender <deep@example.test>\r\nSubject: deep\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"b0\"\r\n\r\n--b0\r\nContent-Type: text/plain\r\n\r\n" +
        top + "\r\n";
    std::string tail;
    // Each round opens one level and puts its closing line in front of the tail, so the innermost
    // level closes first. With depth 2 the text opens b1 inside b0 and b2 inside b1; the base64
    // part and "--b2--" follow, then the tail "--b1--", "--b0--".
    for (std::size_t i = 0; i < depth; ++i) {
        const std::string b = "b" + std::to_string(i);
        text += "--" + b + "\r\nContent-Type: multipart/mixed; boundary=\"b" + std::to_string(i + 1) + "\"\r\n\r\n";
        tail = "--" + b + "--\r\n" + tail;
    }
    const std::string last = "b" + std::to_string(depth);
    return text + "--" + last +
           "\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n\r\n" + Base64(deepest) +
           "\r\n--" + last + "--\r\n" + tail;
}

// The engines' folder is "engine" in the working folder; the test moves into a fresh folder of its own.
class RealScanTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The variables are set before Start makes the module and the proxy, so that these find
        // the test's own folders, port file and log. Each is an optional because its value needs
        // folder_, which exists only once the fixture does.
        dataFolder_.emplace("CORVANE_COMMON_APPDATA", (folder_.Path() / "appdata").string());
        netfilter_.emplace("CORVANE_NETFILTER", "off");
        // Port 0 lets the system choose a free port, so parallel runs do not collide; Start learns
        // the number from the port file.
        listen_.emplace("CORVANE_POP3_PROXY_LISTEN", "127.0.0.1:0");
        portFile_.emplace("CORVANE_POP3_PROXY_PORT_FILE", (folder_.Path() / "port").string());
        proxyLog_.emplace("CORVANE_POP3_PROXY_LOG", (folder_.Path() / "proxy.log").string());
        logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
        Logger::LoggerHolder::Instance().Set(logger_);
        // The engine folder is looked up relative to the working folder, so the move has to come
        // before the engines are made.
        ASSERT_EQ(::chdir(folder_.Path().c_str()), 0);
        const fs::path engine = folder_.Path() / "engine";
        for (const char* location : {"loc1", "loc2", "loc3"}) fs::create_directories(engine / "definitions" / location);
        fs::create_symlink(SCAN_ENGINE_LIBRARY, engine / "libscan.so");
        fs::create_symlink(ANTISPAM_ENGINE_LIBRARY, engine / "libAntispamThin.so");
        // The hash signature matches the test file as an object of its own, such as a decoded
        // attachment; the text signature below also finds it inside a larger body. Only loc1 gets
        // definitions, and it is the location Start selects.
        Write(engine / "definitions" / "loc1" / "corvane-test.hdb", CorvaneTestSupport::EicarHashSignature());
        Write(engine / "definitions" / "loc1" / "corvane-test.ndb", EicarTextSignature());
        Write(engine / "definitions" / "loc1" / "antispam.rules", "body 10 cheap watches\n");
    }

    void TearDown() override {
        // The module goes first because it was given both engines, and the upstream server last,
        // when nothing retrieves from it any more.
        director_.reset();
        engine_.reset();
        antiSpam_.reset();
        server_.reset();
        // The process must leave the test's folder before folder_ removes it, or later tests would
        // start in a working folder that no longer exists.
        EXPECT_EQ(::chdir(CorvaneTestSupport::TestRunRoot().c_str()), 0);
        Logger::LoggerHolder::Instance().Set(boost::shared_ptr<Logger::ILogger>());
    }

    // Starts everything over these messages, with one safe sender.
    void Start(const std::vector<std::string>& messages) {
        CorvaneTestSupport::Pop3TestServer::Options options;
        options.messages = messages;
        server_.emplace(options);
        // The endpoint is known only once the server exists, so this variable is set here and not
        // in SetUp, but still ahead of the director.
        upstream_.emplace("CORVANE_POP3_PROXY_UPSTREAM", server_->Endpoint());
        // Both engines as the kernel makes them, with the test's logger and definitions.
        const auto fill = [this](auto& parameters) {
            // The parameter is auto because the two engines have different parameter types that
            // share these setters.
            parameters.Logger(logger_);
            parameters.DefinitionsLocation(CorvaneCommon::DefinitionsLocationType::loc1);
        };
        engineLibrary_ = boost::make_shared<DllHelper::Dll>(ANTIMALWARE_ENGINE_LIBRARY);
        engine_ = DllHelper::CreateModule<CorvaneAntiMalwareEngine::IParameters, CorvaneAntiMalwareEngine::IDirector>(
            engineLibrary_, fill);
        antiSpamLibrary_ = boost::make_shared<DllHelper::Dll>(ANTISPAM_MODULE_LIBRARY);
        antiSpam_ =
            DllHelper::CreateModule<CorvaneAntiSpam::IParameters, CorvaneAntiSpam::IDirector>(antiSpamLibrary_, fill);
        const auto parameters = DllHelper::Create<CorvaneEmailProtection::Detail::ParametersImpl>();
        parameters->Logger(logger_);
        parameters->AntiSpam(antiSpam_);
        parameters->AntiMalwareEngine(engine_);
        director_ = CorvaneEmailProtection::Detail::DirectorImpl::Create(parameters);
        const auto element = director_->WhiteList()->CreateElement();
        element->Email(L"friend@example.test");
        director_->WhiteList()->Add(element);
        // Read once without waiting, so the proxy must have written its port by the time Create
        // returns. A missing file leaves proxyPort_ at 0, which the assertion below turns into a
        // failure.
        std::ifstream in((folder_.Path() / "port").string());
        in >> proxyPort_;
        ASSERT_NE(proxyPort_, 0);
    }

    std::vector<std::string> Retrieve(int count) { return RetrieveAll(proxyPort_, count); }
    CorvaneEmailProtection::Detail::DirectorImpl& Impl() {
        // Valid only after Start: the director is dereferenced and the cast is unchecked.
        return static_cast<CorvaneEmailProtection::Detail::DirectorImpl&>(*director_);
    }

    CorvaneTestSupport::TemporaryFolder folder_;
    std::optional<CorvaneTestSupport::ScopedEnvironment> dataFolder_, netfilter_, listen_, portFile_, proxyLog_,
        upstream_;
    boost::shared_ptr<LoggerTests::RecordingLogger> logger_;
    std::optional<CorvaneTestSupport::Pop3TestServer> server_;
    // Declared ahead of the directors and so destroyed after them: the code of a director, its
    // destructor included, lies in its library.
    boost::shared_ptr<DllHelper::Dll> engineLibrary_, antiSpamLibrary_;
    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> engine_;
    boost::intrusive_ptr<CorvaneAntiSpam::IDirector> antiSpam_;
    boost::intrusive_ptr<CorvaneEmailProtection::IDirector> director_;
    std::uint16_t proxyPort_ = 0;
};

TEST_F(RealScanTest, EachVerdictArrivesMarkedAndASafeSenderIsNoShieldForMalware) {
    const std::string spam = "buy cheap watches cheap watches cheap watches now";
    // The order gives the indexes used below: 0 clean, 1 spam, 2 malware, then 3 spam and 4
    // malware from the safe sender, and 5 spam from the same address with a capital F.
    Start({Mail("a@example.test", "hello", "see you tomorrow"), Mail("b@example.test", "offer", spam),
           WithAttachment("c@example.test", "file", Eicar()), Mail("friend@example.test", "offer", spam),
           WithAttachment("friend@example.test", "file", Eicar()), Mail("Friend@example.test", "offer", spam)});
    const auto messages = Retrieve(6);
    ASSERT_EQ(messages.size(), 6u);
    EXPECT_NE(messages[0].find(CleanNotice), std::string::npos) << messages[0];
    EXPECT_TRUE(HasTag(messages[1], "Spam - Detected")) << messages[1];
    EXPECT_TRUE(Blocked(messages[2])) << messages[2];
    // Compared in full: spam from the safe sender arrives byte for byte, without a tag or a
    // notice.
    EXPECT_EQ(messages[3], Mail("friend@example.test", "offer", spam));
    EXPECT_TRUE(Blocked(messages[4])) << messages[4];
    // The capital letter alone takes the sender off the safe list, so the same text is tagged.
    EXPECT_TRUE(HasTag(messages[5], "Spam - Detected")) << messages[5];
}

TEST_F(RealScanTest, MessagesTheModelCannotTakeAreStillScanned) {
    const std::string plain =
        "From: a@example.test\r\nTo: reader@example.test\r\nSubject: plain\r\n\r\n" + Eicar() + "\r\n";
    const std::string signedMessage =
        "From: Sender <a@example.test>\r\nSubject: signed\r\nMIME-Version: 1.0\r\nContent-Type: multipart/signed; "
        "protocol=\"application/pgp-signature\"; boundary=\"s1\"\r\n\r\n--s1\r\nContent-Type: text/plain\r\n\r\n" +
        Eicar() + "\r\n--s1\r\nContent-Type: application/pgp-signature\r\n\r\nsig\r\n--s1--\r\n";
    // The two nested messages are equally deep and differ in where the test file lies. At the top
    // it is found and the message is blocked; at the bottom, in base64, it is out of the engine's
    // reach.
    Start({plain, signedMessage, Nested(50000, Eicar(), "deep"), Nested(50000, "top", Eicar())});
    const auto messages = Retrieve(4);
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_TRUE(Blocked(messages[0])) << messages[0];
    EXPECT_TRUE(Blocked(messages[1])) << messages[1];
    // Only the start is printed, since a message of 50000 levels runs to megabytes.
    EXPECT_TRUE(Blocked(messages[2])) << messages[2].substr(0, 500);
    // Beyond the engine's depth: not called clean, not changed.
    EXPECT_EQ(messages[3], Nested(50000, "top", Eicar()));
    // Exactly one line: the third message is just as deep, but its finding settles the verdict, so
    // only the fourth counts as not fully scanned.
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"couldn't be scanned fully"), 1u);
    // Still serving.
    EXPECT_EQ(Retrieve(1).size(), 1u);
}

TEST_F(RealScanTest, AHundredMessagesLeaveNoFileAndNoAddressInTheLog) {
    std::vector<std::string> messages;
    for (int i = 0; i < 100; ++i) {
        // Senders repeat every 4 messages and contents every 3, so 12 in a row cover each pairing:
        // the safe sender has malware at 0, spam at 4 and plain words at 8. Over 100 messages that
        // makes 34 with malware, 33 spam and 33 plain.
        const std::string from = i % 4 == 0 ? "friend@example.test" : "sender" + std::to_string(i) + "@example.test";
        messages.push_back(i % 3 == 0   ? WithAttachment(from, "file", Eicar())
                           : i % 3 == 1 ? Mail(from, "offer", "cheap watches cheap watches cheap watches")
                                        : Mail(from, "hello", "plain words"));
    }
    Start(messages);
    EXPECT_EQ(Retrieve(100).size(), 100u);
    boost::system::error_code error;
    // With the error code overload, a folder that cannot be opened gives the end iterator, so an
    // absent folder counts as empty too.
    EXPECT_EQ(std::distance(fs::directory_iterator(Impl().TemporaryFolder(), error), fs::directory_iterator()), 0);
    // Every sender above, safe or not, is in this domain, so one search covers all the addresses.
    for (const auto& line : logger_->Lines())
        EXPECT_EQ(line.message.find(L"example.test"), std::wstring::npos) << StringHelper::ToNarrow(line.message);
}

}  // namespace
}  // namespace EmailProtectionTests
