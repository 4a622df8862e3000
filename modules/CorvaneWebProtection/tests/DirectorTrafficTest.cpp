// The director's checks on real traffic: the proxy library beside this program in explicit mode, a scripted origin
// server on loopback, the real anti-malware engine with a test signature database, a URL list row, and fake
// anti-phishing and parental-control modules whose verdicts the test sets.
#include "CorvaneAntiMalwareEngine/IParameters.h"
#include "CorvaneTestSupport/NestedArchive.h"
#include "CorvaneTestSupport/SoapTestServer.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/TestSamples.h"
#include "CryptHelper/MD5.h"
#include "DirectorImpl.h"
#include "DllHelper/Dll.h"
#include "DllHelper/DllObject.h"
#include "FakeCollaborators.h"
#include "HttpProxyTestSupport.h"
#include "Logger/LoggerHolder.h"
#include "MalwareUrls.h"
#include "ParametersImpl.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "RealEngine.h"
#include "RecordingLogger.h"
#include "StringHelper/StringHelper.h"
#include "sqlitepp/sqlitepp.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <sstream>

namespace WebProtectionTests {
namespace {

namespace fs = boost::filesystem;
using CorvaneTestSupport::SoapTestServer;
using CorvaneWebProtection::Detail::DirectorImpl;
using CorvaneWebProtection::Detail::ParametersImpl;
using HttpProxyTest::Parse;
using HttpProxyTest::Response;

using CorvaneTestSupport::Eicar;

SoapTestServer::Answer Page(const std::string& body, int status = 200, const std::string& type = "text/html") {
    SoapTestServer::Answer answer;
    answer.status = status;
    answer.body = body;
    answer.contentType = type;
    return answer;
}

const std::string CleanPage = "<html><body>a clean page</body></html>";

class DirectorTrafficTest : public ::testing::Test {
  protected:
    void SetUp() override {
        logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
        Logger::LoggerHolder::Instance().Set(logger_);
        fs::remove_all(CorvaneCommon::DataFolder() / "Options");
        parameters_ = DllHelper::Create<ParametersImpl>();
        parameters_->AntiMalwareEngine(RealEngine());
        parameters_->AntiPhishing(antiPhishing_);
        parameters_->ParentalControl(parentalControl_);
    }
    void TearDown() override {
        director_.reset();
        DirectorImpl::SetInterceptedPortForTesting(80);
        parameters_.reset();
        engine_.reset();
        EXPECT_EQ(::chdir(CorvaneTestSupport::TestRunRoot().c_str()), 0);
        Logger::LoggerHolder::Instance().Set(boost::shared_ptr<Logger::ILogger>());
    }

    // The engine folder beside the program leads to "engine" in the working folder: the test moves into its own.
    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> RealEngine() {
        EXPECT_EQ(::chdir(folder_.Path().c_str()), 0);
        engine_ = LoadRealEngine(folder_.Path(), logger_, library_);
        return engine_;
    }

    void Start() {
        DirectorImpl::SetInterceptedPortForTesting(site_.Port());
        director_ =
            DllHelper::Create<DirectorImpl>(boost::intrusive_ptr<CorvaneWebProtection::IParameters>(parameters_));
        std::ifstream file(std::getenv("CORVANE_HTTP_PROXY_PORT_FILE"));
        std::string address;
        file >> address;
        port_ = static_cast<unsigned short>(std::stoi(address.substr(address.rfind(':') + 1)));
    }

    // Puts the address on the malware-URL list.
    static void List(const std::wstring& address) {
        sqlitepp::session session(CorvaneWebProtection::MalwareUrls::DatabasePath().string());
        std::string id = CryptHelper::MD5::GetHash(L"http://" + address);
        std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return std::tolower(c); });
        sqlitepp::statement st(session);
        st << "insert into hashes(id) values(:id)", sqlitepp::use(id);
        st.exec();
    }

    // A request through the proxy to the site, under the given Host header.
    Response Send(const std::string& method, const std::string& path, const std::string& host,
                  const std::string& body = {}) {
        std::string request = method + " " + site_.Url(path) + " HTTP/1.1\r\nHost: " + host + "\r\n";
        if (!body.empty() || method == "POST") request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        return Parse(HttpProxyTest::Exchange(port_, request + "\r\n" + body));
    }
    // A request for an absolute address, whatever its host.
    Response SendTo(const std::string& method, const std::string& url) {
        const auto hostStart = url.find("//") + 2;
        std::string host = url.substr(hostStart, url.find('/', hostStart) - hostStart);
        host = host.substr(host.find('@') + 1);
        return Parse(HttpProxyTest::Exchange(port_, method + " " + url + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n"));
    }
    Response Get(const std::string& path, const std::string& host = {}) {
        return Send("GET", path, host.empty() ? SiteHost() : host);
    }
    std::string SiteHost() const { return "127.0.0.1:" + std::to_string(site_.Port()); }
    std::wstring SiteAddress(const std::string& path) const { return StringHelper::ToWide(SiteHost() + path); }

    std::size_t Debug(const std::wstring& text) const { return logger_->Count(Logger::LevelDebug, text); }
    static bool IsBlockPage(const Response& response) {
        return response.status == 200 && response.Header("content-type") == "text/html; charset=UTF-8" &&
               response.body.find("<html") != std::string::npos && response.body != CleanPage;
    }

    CorvaneTestSupport::TemporaryFolder folder_;
    boost::shared_ptr<LoggerTests::RecordingLogger> logger_;
    boost::shared_ptr<DllHelper::Dll> library_;
    boost::intrusive_ptr<CorvaneAntiMalwareEngine::IDirector> engine_;
    const boost::intrusive_ptr<FakeAntiPhishing> antiPhishing_ = DllHelper::Create<FakeAntiPhishing>();
    const boost::intrusive_ptr<FakeParentalControl> parentalControl_ = DllHelper::Create<FakeParentalControl>();
    boost::intrusive_ptr<ParametersImpl> parameters_;
    SoapTestServer site_;
    boost::intrusive_ptr<CorvaneWebProtection::IDirector> director_;
    unsigned short port_ = 0;
};

TEST_F(DirectorTrafficTest, ACleanPageComesThroughUntouchedAfterBothChecks) {
    Start();
    site_.Enqueue("/clean", Page(CleanPage));
    const auto response = Get("/clean");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, CleanPage);
    EXPECT_EQ(Debug(L"Scanning URL = " + SiteAddress("/clean")), 2u);
    EXPECT_EQ(Debug(L"after scan at malwareurls. url=" + SiteAddress("/clean") + L" is dangerous=0"), 1u);
    EXPECT_EQ(Debug(L"After ScanForMalware. is dangerous = false"), 1u);
    EXPECT_EQ(Debug(L"After ScanForPhishing URL = " + SiteAddress("/clean") + L" is dangerous = 0"), 1u);
}

// At debug level every message is logged with its address and headers: no token, password, key or cookie of the
// request reaches any log line, whichever part of the module writes it.
TEST_F(DirectorTrafficTest, NoSecretOfARequestReachesTheLog) {
    Start();
    SoapTestServer::Answer page = Page(CleanPage);
    page.headers = {{"Set-Cookie", "session=s3cret-6"}};
    site_.Enqueue("/account", page);
    const std::string request = "GET " + site_.Url("/account") +
                                "?token=s3cret-1&password=s3cret-2 HTTP/1.1\r\nHost: " + SiteHost() +
                                "\r\nX-Api-Key: s3cret-4\r\nCookie: id=s3cret-5\r\nX-Auth-Token: s3cret-7\r\n\r\n";
    EXPECT_EQ(Parse(HttpProxyTest::Exchange(port_, request)).status, 200);
    std::size_t lines = 0;
    for (const auto& line : logger_->Lines()) {
        ++lines;
        EXPECT_EQ(line.message.find(L"s3cret"), std::wstring::npos) << line.message;
    }
    EXPECT_GT(lines, 10u);
    EXPECT_EQ(Debug(L"Scanning URL = " + SiteAddress("/account")), 2u);
}

TEST_F(DirectorTrafficTest, WithWebProtectionOffNothingIsCheckedAndTheMessagesAreUntouched) {
    Start();
    List(SiteAddress("/listed"));
    director_->Options()->WebProtectionEnable(false);
    logger_->Clear();
    site_.Enqueue("/listed", Page(Eicar()));
    const auto response = Get("/listed");
    EXPECT_EQ(response.body, Eicar());
    EXPECT_EQ(Debug(L"Scanning message. WebProtection enabled = 0"), 2u);
    std::size_t debugLines = 0;
    for (const auto& line : logger_->Lines())
        if (line.level == Logger::LevelDebug && line.component == L"CorvaneWebProtection") ++debugLines;
    EXPECT_EQ(debugLines, 2u);
}

TEST_F(DirectorTrafficTest, TrustedHostsAreSkippedAndAHostThatOnlyBeginsLikeOneIsChecked) {
    // The names lead nowhere: a skipped request fails at the connection, a listed one is answered by the module.
    Start();
    const std::string port = ":" + std::to_string(site_.Port());
    const std::wstring widePort = StringHelper::ToWide(port);
    List(StringHelper::ToWide("store.tallomir.example.evil.example" + port + "/x"));
    List(StringHelper::ToWide("www.store.tallomir.example" + port + "/x"));
    List(StringHelper::ToWide("eu.nimbus.veltragard.example" + port + "/x"));
    EXPECT_FALSE(IsBlockPage(SendTo("GET", "http://www.store.tallomir.example" + port + "/x")));
    EXPECT_EQ(Debug(L"Internal filter skip URL = www.store.tallomir.example" + widePort + L"/x"), 1u);
    EXPECT_FALSE(IsBlockPage(SendTo("GET", "http://eu.nimbus.veltragard.example" + port + "/x")));
    EXPECT_EQ(Debug(L"Internal filter skip URL = eu.nimbus.veltragard.example" + widePort + L"/x"), 1u);
    EXPECT_EQ(Debug(L"scan for malware urls."), 0u);
    EXPECT_TRUE(IsBlockPage(SendTo("GET", "http://store.tallomir.example.evil.example" + port + "/x")));
    EXPECT_EQ(Debug(L"scan for malware urls."), 1u);
}

TEST_F(DirectorTrafficTest, EmptyBodiesAreCheckedOnlyAgainstTheListAndForAdultContent) {
    Start();
    director_->Options()->AdultContentDetectionEnable(true);
    site_.Enqueue("/empty", Page(""));
    EXPECT_EQ(Get("/empty").status, 200);
    EXPECT_EQ(Debug(L"scan for malware urls."), 1u);
    EXPECT_EQ(Debug(L"scan for adult content."), 1u);
    EXPECT_EQ(Debug(L"scan for malware."), 0u);
    EXPECT_EQ(Debug(L"scan for phishing."), 0u);
}

TEST_F(DirectorTrafficTest, OnlyStatus200LowerCaseHtmlIsCheckedForAdultContent) {
    Start();
    director_->Options()->AdultContentDetectionEnable(true);
    parentalControl_->Block(StringHelper::ToWide(SiteHost()));
    site_.Enqueue("/missing", Page("<html>not here</html>", 404));
    site_.Enqueue("/upper", Page("<html>upper</html>", 200, "Text/HTML"));
    const auto missing = Get("/missing");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, "<html>not here</html>");
    EXPECT_EQ(
        Debug(L"Internal filter skip Status = 404 Content-Type = text/html from URL = " + SiteAddress("/missing")), 1u);
    EXPECT_EQ(Get("/upper").body, "<html>upper</html>");
    EXPECT_EQ(Debug(L"Internal filter skip Status = 200 Content-Type = Text/HTML"), 1u);
    EXPECT_EQ(Debug(L"scan for adult content."), 0u);
}

TEST_F(DirectorTrafficTest, AnInfectedUploadIsAnsweredWithTheBlockPageAndNeverReachesTheSite) {
    Start();
    site_.Enqueue("/upload", Page("stored"));
    const auto response = Send("POST", "/upload", SiteHost(), Eicar());
    EXPECT_TRUE(IsBlockPage(response));
    EXPECT_EQ(response.Header("content-type"), "text/html; charset=UTF-8");
    EXPECT_NE(response.body.find(SiteHost() + "/upload"), std::string::npos);
    EXPECT_TRUE(site_.Requests("/upload").empty());
    EXPECT_EQ(Debug(L"Replace request"), 1u);
    EXPECT_EQ(Debug(L"Found malware "), 1u);
}

TEST_F(DirectorTrafficTest, AnInfectedDownloadInAZipIsReplacedAndFurtherObjectsStopTheScan) {
    Start();
    director_->MalwareScanner()->Options()->ScanArchives(true);
    CorvaneTestSupport::ZipWriter zip;
    zip.Add("eicar.com", Eicar());
    for (int i = 0; i < 5; ++i) zip.Add("clean" + std::to_string(i) + ".txt", "nothing here " + std::to_string(i));
    site_.Enqueue("/download.zip", Page(zip.Finish(), 200, "application/zip"));
    const auto response = Get("/download.zip");
    EXPECT_TRUE(IsBlockPage(response));
    EXPECT_EQ(Debug(L"Replace response"), 1u);
    EXPECT_EQ(Debug(L"After ScanForMalware. is dangerous = true"), 1u);
    EXPECT_GE(Debug(L"Stopping scan"), 1u);
}

TEST_F(DirectorTrafficTest, WithoutAnAntiPhishingModuleTheOtherChecksStillRun) {
    parameters_->AntiPhishing(nullptr);
    Start();
    director_->Options()->AdultContentDetectionEnable(true);
    parentalControl_->Block(StringHelper::ToWide(SiteHost()));
    site_.Enqueue("/adult", Page(std::string("<html>") + FakeAntiPhishing::Marker + "</html>"));
    EXPECT_TRUE(IsBlockPage(Get("/adult")));
    EXPECT_EQ(Debug(L"No antiphishing module"), 1u);
    EXPECT_EQ(Debug(L"After ScanForAdultContent URL = " + StringHelper::ToWide(SiteHost()) + L" is dangerous = 1"), 1u);
}

TEST_F(DirectorTrafficTest, AnAntiPhishingModuleHandedOverLaterJudgesTheNextPage) {
    parameters_->AntiPhishing(nullptr);
    Start();
    const std::string phishing = std::string("<html>") + FakeAntiPhishing::Marker + "</html>";
    site_.Enqueue("/login", Page(phishing));
    site_.Enqueue("/login", Page(phishing));
    EXPECT_EQ(Get("/login").body, phishing);
    director_->AntiPhishing(antiPhishing_);
    EXPECT_TRUE(IsBlockPage(Get("/login")));
}

TEST_F(DirectorTrafficTest, APhishingPageIsBlockedWithAdultContentOff) {
    Start();
    ASSERT_FALSE(director_->Options()->AdultContentDetectionEnabled());
    const std::string phishing = std::string("<html>") + FakeAntiPhishing::Marker + "</html>";
    site_.Enqueue("/login", Page(phishing));
    const auto response = Get("/login");
    EXPECT_TRUE(IsBlockPage(response));
    EXPECT_EQ(response.body.find("fake phishing page"), std::string::npos);
    EXPECT_EQ(Debug(L"scan for adult content."), 0u);
}

TEST_F(DirectorTrafficTest, AListedAddressIsBlockedOnlyWhileTheListCheckIsOn) {
    Start();
    List(SiteAddress("/listed"));
    site_.Enqueue("/listed", Page(CleanPage));
    site_.Enqueue("/listed", Page(CleanPage));
    EXPECT_TRUE(IsBlockPage(Get("/listed")));
    EXPECT_TRUE(site_.Requests("/listed").empty());
    director_->Options()->MalwareUrlsDetectionEnable(false);
    EXPECT_EQ(Get("/listed").body, CleanPage);
}

TEST_F(DirectorTrafficTest, AnAdultHostIsBlockedWhileParentalControlIsOnAndPassesOnceExcluded) {
    Start();
    parentalControl_->Block(StringHelper::ToWide(SiteHost()));
    for (int i = 0; i < 3; ++i) site_.Enqueue("/page", Page(CleanPage));
    EXPECT_EQ(Get("/page").body, CleanPage);
    director_->Options()->AdultContentDetectionEnable(true);
    EXPECT_TRUE(IsBlockPage(Get("/page")));
    parentalControl_->Unblock(StringHelper::ToWide(SiteHost()));
    EXPECT_EQ(Get("/page").body, CleanPage);
}

TEST_F(DirectorTrafficTest, UserInformationInAnAddressReachesNeitherTheLogNorTheBlockPage) {
    Start();
    site_.Enqueue("/private", Page(Eicar()));
    const auto response = SendTo("GET", "http://someone:pa55word@" + SiteHost() + "/private");
    EXPECT_TRUE(IsBlockPage(response));
    EXPECT_NE(response.body.find(SiteHost() + "/private"), std::string::npos);
    EXPECT_EQ(response.body.find("pa55word"), std::string::npos);
    EXPECT_EQ(Debug(L"Scanning URL = " + SiteAddress("/private")), 2u);
    for (const auto& line : logger_->Lines())
        EXPECT_EQ(line.message.find(L"pa55word"), std::wstring::npos) << line.message;
}

}  // namespace
}  // namespace WebProtectionTests
