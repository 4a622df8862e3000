// The three update-service calls: the requests on the wire and what each answer gives the check.
#include "ComponentsServiceComponentsServiceSoapProxy.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SoapTestServer.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DirectorImpl.h"
#include "Logger/LoggerHolder.h"
#include "ParametersImpl.h"
#include "PlatformHelpers/SystemHelper/Computer.h"
#include "PlatformSoap/Soap.h"
#include "RecordingLogger.h"
#include "StringHelper/StringHelper.h"
#include "UpdateServerPlatform.h"
#include "UpdateServiceWrapper.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <sys/stat.h>

#include <fstream>
#include <thread>

namespace {

using CorvaneTestSupport::ScopedEnvironment;
using CorvaneTestSupport::SoapTestServer;
namespace Wrapper = UpdateService::Wrapper;

// Each path serves three purposes: it forms the endpoint in the settings, picks the queue an
// answer goes into, and selects the recorded requests to inspect.
const std::string Components = "/components.asmx";
const std::string Version = "/version.asmx";
const std::string Update = "/update.asmx";

// Declares the xsi prefix on the envelope, so bodies passed in can use xsi:nil without declaring
// it. The soap11 flag changes only the envelope namespace; the content type that must go with it
// is set in Answer.
std::string Envelope(const std::string& body, bool soap11 = false) {
    const std::string ns =
        soap11 ? "http://schemas.xmlsoap.org/soap/envelope/" : "http://www.w3.org/2003/05/soap-envelope";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"" + ns +
           "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body>" +
           body + "</soap:Body></soap:Envelope>";
}

// Keeps envelope and content type in step: SOAP 1.1 needs text/xml, while for 1.2 the default
// content type of the server's Answer is left as it is.
SoapTestServer::Answer Answer(const std::string& body, bool soap11 = false) {
    SoapTestServer::Answer answer;
    answer.body = Envelope(body, soap11);
    if (soap11) answer.contentType = "text/xml; charset=utf-8";
    return answer;
}

SoapTestServer::Answer Fault() {
    SoapTestServer::Answer answer;
    answer.status = 500;
    answer.body = Envelope(
        "<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code><soap:Reason><soap:Text "
        "xml:lang=\"en\">broken</soap:Text></soap:Reason></soap:Fault>");
    return answer;
}

std::string Entry(const std::string& children) { return "<ComponentInfo>" + children + "</ComponentInfo>"; }
const std::string EngineEntry = Entry(
    "<Id>AntimalwareEngine</Id><Notes>faster</Notes><Version>1.0.1.0</Version><DownloadUrl>https://d.test/a"
    "</DownloadUrl>");

// Takes the inner part of the result as it is, so a case can leave Components out or make it nil,
// which List cannot express.
std::string ComponentsAnswer(const std::string& inside) {
    return "<GetComponentsInfoOsTypeResponse xmlns=\"http://tempuri.org/\"><GetComponentsInfoOsTypeResult>" + inside +
           "</GetComponentsInfoOsTypeResult></GetComponentsInfoOsTypeResponse>";
}
// The default date is valid, so a case that uses it can fail only through its entries. Pass
// another date to test the date itself.
std::string List(const std::string& entries, const std::string& date = "2016-07-21T10:00:00Z") {
    return ComponentsAnswer("<Components>" + entries + "</Components><ReleaseDateUtc>" + date + "</ReleaseDateUtc>");
}

// Points the wrapper at a local server through a settings file named in an environment variable. A
// test queues its answers first, then makes the calls, then reads back the recorded requests and
// log lines. Each test gets its own server, folder and logger, so counts start from zero.
class UpdateServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Logger::LoggerHolder::Instance().Set(logger_);
        // Written in SetUp because the endpoint addresses come from the running server_. The
        // version entry gives only an endpoint, while the other two also set time-outs of 120.
        CorvaneTestSupport::WriteFile(
            settings_, "{\"components\": {\"endpoint\": \"" + server_.Url(Components) +
                           "\", \"exchangeTimeout\": 120, \"stallTimeout\": 120}, \"version\": {\"endpoint\": \"" +
                           server_.Url(Version) + "\"}, \"update\": {\"endpoint\": \"" + server_.Url(Update) +
                           "\", \"exchangeTimeout\": 120, \"stallTimeout\": 120}}");
        ::chmod(settings_.c_str(), 0600);
    }
    // The holder outlives the fixture, so the recorder is taken out before the next test installs
    // its own.
    void TearDown() override { Logger::LoggerHolder::Instance().Set(nullptr); }

    // Flattens each component to Id|Notes|Version|DownloadUrl so that a whole answer compares as a
    // list of strings. The list is built even when the call fails, which lets cases check that a
    // refused answer leaves no components behind.
    std::vector<std::string> GetComponents(bool* result = nullptr) {
        std::vector<boost::shared_ptr<Wrapper::Component>> components;
        const bool answered = Wrapper::GetComponents(L"prod", L"x64", L"", L"11.12.945.9000", components);
        if (result) *result = answered;
        std::vector<std::string> texts;
        for (const auto& c : components)
            texts.push_back(
                StringHelper::ToNarrow(c->Id + L"|" + c->Notes + L"|" + c->Version + L"|" + c->DownloadUrl));
        return texts;
    }

    // Declaration order matters: settings_ is built from folder_, and environment_ from settings_.
    // Destruction runs in reverse, so the environment setting goes before the folder it points
    // into.
    const CorvaneTestSupport::TemporaryFolder folder_;
    const boost::filesystem::path settings_ = folder_.Path() / "WebServices.json";
    const ScopedEnvironment environment_{"CORVANE_WEB_SERVICES", settings_.string()};
    SoapTestServer server_;
    const boost::shared_ptr<LoggerTests::RecordingLogger> logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
};

TEST_F(UpdateServiceTest, TheRequestsOnTheWire) {
    server_.Enqueue(Components, Answer(List(EngineEntry)));
    server_.Enqueue(Version, Answer("<GetVersionInfoOsTypeResponse xmlns=\"http://tempuri.org/\">"
                                    "<GetVersionInfoOsTypeResult><SiteLink>https://u.test/</SiteLink>"
                                    "</GetVersionInfoOsTypeResult></GetVersionInfoOsTypeResponse>"));
    server_.Enqueue(Update, Answer("<ForceUpdateOsTypeResponse xmlns=\"http://tempuri.org/\"><ForceUpdateOsTypeResult>"
                                   "<IsNeedUpdate>true</IsNeedUpdate></ForceUpdateOsTypeResult>"
                                   "</ForceUpdateOsTypeResponse>"));
    std::vector<boost::shared_ptr<Wrapper::Component>> components;
    // The two empty version arguments must still appear in the request, as the empty elements
    // RequiredVersion and InstalledVersion in the expected body.
    ASSERT_TRUE(Wrapper::GetComponents(L"beta", L"x64", L"", L"", components));
    std::wstring url;
    ASSERT_TRUE(Wrapper::GetVersionInfo(url));
    bool force = false;
    ASSERT_TRUE(Wrapper::ForceUpdate(L"11.0.0.0", L"11.12.945.9000", force));

    const std::string uuid = StringHelper::ToNarrow(SystemHelper::Computer::Uuid());
    std::string machineId;
    // If the file is missing or empty, machineId stays empty and the check at the end of the test
    // is skipped. Searching a body for an empty string would match at once and fail the test for
    // no reason.
    std::getline(std::ifstream("/etc/machine-id"), machineId);
    // The bodies are compared letter for letter, so element names such as DeployPlatfrom,
    // OsPlatfrom and OsTypeint must keep this spelling. Child order and the xsi:type attribute
    // count too.
    const struct {
        std::string path;
        std::string operation;
        std::string body;
    } cases[] = {
        {Components, "GetComponentsInfoOsType",
         "<tempuri:GetComponentsInfoOsType><tempuri:request xsi:type=\"tempuri:ComponentsInfoOsTypeRequest\">"
         "<tempuri:UserId>" +
             uuid +
             "</tempuri:UserId><tempuri:DeployPlatfrom>beta</tempuri:DeployPlatfrom><tempuri:OsPlatfrom>x64"
             "</tempuri:OsPlatfrom><tempuri:RequiredVersion/><tempuri:InstalledVersion/>"
             "<tempuri:OsTypeint>0</tempuri:OsTypeint></tempuri:request>"
             "</tempuri:GetComponentsInfoOsType>"},
        {Version, "GetVersionInfoOsType",
         "<tempuri:GetVersionInfoOsType><tempuri:request xsi:type=\"tempuri:VersionInfoOsTypeRequest\">"
         "<tempuri:Application>CorvaneAntivirus</tempuri:Application><tempuri:OsType>0</tempuri:OsType>"
         "</tempuri:request></tempuri:GetVersionInfoOsType>"},
        {Update, "ForceUpdateOsType",
         "<tempuri:ForceUpdateOsType><tempuri:request xsi:type=\"tempuri:ForceUpdateOsTypeRequest\">"
         "<tempuri:ClientVersion>11.0.0.0</tempuri:ClientVersion><tempuri:ServerVersion>11.12.945.9000"
         "</tempuri:ServerVersion><tempuri:OsType>0</tempuri:OsType></tempuri:request></tempuri:ForceUpdateOsType>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        const auto requests = server_.Requests(c.path);
        // Must be an ASSERT, since the next line indexes the first request. One request per path
        // also shows that no call was sent twice.
        ASSERT_EQ(requests.size(), 1u);
        const auto& request = requests[0];
        const std::string action = "http://tempuri.org/" + c.operation;
        EXPECT_EQ(request.requestLine, "POST " + c.path + " HTTP/1.1");
        // SOAP 1.2 carries the action as a parameter of the content type. The client sends it in a
        // soapaction header as well, in quotes, and both must agree. Header names are looked up in
        // lower case.
        EXPECT_EQ(request.headers.at("content-type"), "application/soap+xml; charset=utf-8; action=\"" + action + "\"");
        EXPECT_EQ(request.headers.at("soapaction"), "\"" + action + "\"");
        // The namespace declarations are searched for one by one, so their order and any further
        // ones on the envelope do not matter.
        EXPECT_NE(request.body.find("xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\""), std::string::npos);
        EXPECT_NE(request.body.find("xmlns:tempuri=\"http://tempuri.org/\""), std::string::npos);
        EXPECT_NE(request.body.find(c.body), std::string::npos) << request.body;
    }
    // With an empty identifier, the UserId match above would prove nothing about what the machine
    // sends.
    EXPECT_FALSE(uuid.empty());
    if (!machineId.empty()) {
        EXPECT_EQ(server_.Requests(Components)[0].body.find(machineId), std::string::npos)
            << "the raw machine identifier never leaves the machine";
    }
}

// The rows fix what makes an answer usable. A missing version or download URL refuses it and gives
// no components, while missing notes become empty text and a nil entry is skipped. Entries keep
// the server's order, and child elements may come in another order, as in the row with Notes
// before Id.
TEST_F(UpdateServiceTest, ComponentsAnswers) {
    const std::string engine = "AntimalwareEngine|faster|1.0.1.0|https://d.test/a";
    const struct {
        const char* what;
        SoapTestServer::Answer answer;
        bool result;
        std::vector<std::string> components;
    } cases[] = {
        {"one entry", Answer(List(EngineEntry)), true, {engine}},
        {"SOAP 1.1", Answer(List(EngineEntry), true), true, {engine}},
        {"missing version",
         Answer(List(Entry("<Id>FirewallEngine</Id><Notes>n</Notes><DownloadUrl>https://d.test/f</DownloadUrl>"))),
         false,
         {}},
        {"empty and missing notes",
         Answer(List(Entry("<Id>FirewallEngine</Id><Notes></Notes><Version>2.0.0.0</Version><DownloadUrl>u"
                           "</DownloadUrl>") +
                     Entry("<Id>AvcEngine</Id><Version>3.0.0.0</Version><DownloadUrl>v</DownloadUrl>"))),
         true,
         {"FirewallEngine||2.0.0.0|u", "AvcEngine||3.0.0.0|v"}},
        {"no download url", Answer(List(Entry("<Id>AvcEngine</Id><Version>3.0.0.0</Version>"))), false, {}},
        {"no Components", Answer(ComponentsAnswer("<ReleaseDateUtc xsi:nil=\"true\"/>")), false, {}},
        {"nil Components",
         Answer(ComponentsAnswer("<Components xsi:nil=\"true\"/><ReleaseDateUtc>2016-07-21T10:00:00Z"
                                 "</ReleaseDateUtc>")),
         false,
         {}},
        {"a nil entry among valid ones",
         Answer(List("<ComponentInfo xsi:nil=\"true\"/>" + EngineEntry)),
         true,
         {engine}},
        {"entries in order",
         Answer(List(EngineEntry + Entry("<Id>AvcEngine</Id><Notes>b</Notes><Version>3.0.0.0</Version><DownloadUrl>v"
                                         "</DownloadUrl>"))),
         true,
         {engine, "AvcEngine|b|3.0.0.0|v"}},
        {"Notes before Id",
         Answer(
             List(Entry("<Notes>n</Notes><Id>AvcEngine</Id><DownloadUrl>v</DownloadUrl><Version>3.0.0.0</Version>"))),
         true,
         {"AvcEngine|n|3.0.0.0|v"}},
        {"no result", Answer("<GetComponentsInfoOsTypeResponse xmlns=\"http://tempuri.org/\"/>"), false, {}},
        {"a fault", Fault(), false, {}},
        {"a date of letters", Answer(List(EngineEntry, "yesterday")), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server_.Enqueue(Components, c.answer);
        // Starts at the opposite of the expected value, so the comparison below cannot pass by
        // leaving it alone.
        bool result = !c.result;
        EXPECT_EQ(GetComponents(&result), c.components);
        EXPECT_EQ(result, c.result);
    }
    // The log is not cleared between rows, so these counts cover the whole table. AvcEngine lacks
    // notes in two rows, "empty and missing notes" and "no download url", which gives 2, though
    // the second answer is refused.
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"no component version. id=FirewallEngine"), 1u);
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"no component notes. id=AvcEngine"), 2u);
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"no component download url. id=AvcEngine"), 1u);
}

// The release date is read as one time whatever its zone form.
TEST_F(UpdateServiceTest, TheReleaseDateReadsAsTheSameTime) {
    // 12:00 at +02:00 is 10:00 UTC, and the quarter second is dropped, so all three forms give
    // 1469095200.
    for (const std::string date : {"2016-07-21T10:00:00Z", "2016-07-21T12:00:00+02:00", "2016-07-21T10:00:00.250Z"}) {
        SCOPED_TRACE(date);
        server_.Enqueue(Components, Answer(List(EngineEntry, date)));
        // Calls the generated proxy directly, since the wrapper's GetComponents hands back only a
        // success flag and components, without the date.
        ComponentsService::ComponentsServiceSoapProxy proxy;
        ComponentsService::_tempuri__GetComponentsInfoOsType request;
        ComponentsService::_tempuri__GetComponentsInfoOsTypeResponse response;
        ASSERT_EQ(proxy.GetComponentsInfoOsType(server_.Url(Components).c_str(), nullptr, &request, response), SOAP_OK);
        // Both the result and its date are optional pointers, so they are checked before the next
        // line dereferences them.
        ASSERT_TRUE(response.GetComponentsInfoOsTypeResult && response.GetComponentsInfoOsTypeResult->ReleaseDateUtc);
        EXPECT_EQ(*response.GetComponentsInfoOsTypeResult->ReleaseDateUtc, 1469095200);
        // Frees the data deserialized for this response, so it must come after the last use of the
        // response's pointers.
        proxy.destroy();
    }
}

TEST_F(UpdateServiceTest, VersionAndForceAnswers) {
    const auto version = [](const std::string& inside) {
        return Answer("<GetVersionInfoOsTypeResponse xmlns=\"http://tempuri.org/\">" + inside +
                      "</GetVersionInfoOsTypeResponse>");
    };
    // The result and answered columns differ on purpose: a reply without a usable link fails the
    // call but still counts as answered. Only the fault gives false for both.
    const struct {
        const char* what;
        SoapTestServer::Answer answer;
        bool result;
        bool answered;
        std::wstring url;
        std::wstring logged;
    } versions[] = {
        {"a link",
         version("<GetVersionInfoOsTypeResult><SiteLink>https://u.test/</SiteLink></GetVersionInfoOsTypeResult>"), true,
         true, L"https://u.test/", L""},
        {"nil", version("<GetVersionInfoOsTypeResult><SiteLink xsi:nil=\"true\"/></GetVersionInfoOsTypeResult>"), false,
         true, L"kept", L"no update url"},
        {"absent", version("<GetVersionInfoOsTypeResult/>"), false, true, L"kept", L"no update url"},
        {"empty", version("<GetVersionInfoOsTypeResult><SiteLink></SiteLink></GetVersionInfoOsTypeResult>"), false,
         true, L"kept", L"empty update url"},
        {"no result", version(""), false, true, L"kept", L"no update url"},
        {"a fault", Fault(), false, false, L"kept", L"get version info failed. result="},
    };
    for (const auto& c : versions) {
        SCOPED_TRACE(c.what);
        server_.Enqueue(Version, c.answer);
        logger_->Clear();
        // On failure the caller's text must stay untouched, so every failing row expects "kept"
        // back, even the one where the server sent an empty link.
        std::wstring url = L"kept";
        bool answered = !c.answered;
        EXPECT_EQ(Wrapper::GetVersionInfo(url, nullptr, &answered), c.result);
        EXPECT_EQ(answered, c.answered);
        EXPECT_EQ(url, c.url);
        if (!c.logged.empty()) {
            EXPECT_EQ(logger_->Count(Logger::LevelError, c.logged), 1u);
        }
    }

    const auto force = [](const std::string& inside) {
        return Answer("<ForceUpdateOsTypeResponse xmlns=\"http://tempuri.org/\">" + inside +
                      "</ForceUpdateOsTypeResponse>");
    };
    // A flag of -1 marks the rows where the call fails and must not write to the caller's
    // variable.
    const struct {
        const char* what;
        SoapTestServer::Answer answer;
        bool result;
        int flag;  // -1: left as it was
    } forces[] = {
        {"1", force("<ForceUpdateOsTypeResult><IsNeedUpdate>1</IsNeedUpdate></ForceUpdateOsTypeResult>"), true, 1},
        {"0", force("<ForceUpdateOsTypeResult><IsNeedUpdate>0</IsNeedUpdate></ForceUpdateOsTypeResult>"), true, 0},
        {"yes", force("<ForceUpdateOsTypeResult><IsNeedUpdate>yes</IsNeedUpdate></ForceUpdateOsTypeResult>"), false,
         -1},
        {"no result", force(""), false, -1},
        {"SOAP 1.1",
         Answer("<ForceUpdateOsTypeResponse xmlns=\"http://tempuri.org/\"><ForceUpdateOsTypeResult>"
                "<Other>x</Other><IsNeedUpdate>true</IsNeedUpdate></ForceUpdateOsTypeResult>"
                "</ForceUpdateOsTypeResponse>",
                true),
         true, 1},
        {"a fault", Fault(), false, -1},
    };
    for (const auto& c : forces) {
        SCOPED_TRACE(c.what);
        server_.Enqueue(Update, c.answer);
        // Starting at true lets the "0" row show that false is really written, and the -1 rows
        // show that a failed call leaves the value alone.
        bool flag = true;
        bool unset = false;
        EXPECT_EQ(Wrapper::ForceUpdate(L"1.0.0.0", L"2.0.0.0", flag), c.result);
        // Each row queues one answer and the call above uses it up, so this second call finds none
        // and must fail. It has its own variable to keep flag as the first call left it.
        EXPECT_EQ(Wrapper::ForceUpdate(L"1.0.0.0", L"2.0.0.0", unset), false) << "nothing more queued";
        if (c.flag >= 0)
            EXPECT_EQ(flag, c.flag == 1);
        else
            EXPECT_TRUE(flag);
    }
    // Covers all rows and the second calls together, as nothing clears the log in this loop.
    // Exactly one of them may log this line.
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"force update result=false"), 1u);
}

TEST_F(UpdateServiceTest, AnUnreachableHostFailsEveryCall) {
    // Replaces the settings written by SetUp before any call is made. The address is on the
    // loopback interface, so the outcome does not depend on an outside network.
    CorvaneTestSupport::WriteFile(settings_, "{\"components\": {\"endpoint\": \"http://127.0.0.1:" +
                                                 std::to_string(SoapTestServer::RefusedPort()) + "/c\"}}");
    // Starts at true so that the check below sees a real failure result. The failure must also be
    // logged once, with the list left empty.
    bool result = true;
    EXPECT_TRUE(GetComponents(&result).empty());
    EXPECT_FALSE(result);
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"get components info failed. result="), 1u);
}

// A cancel from another thread ends a call the server never answers, long before its own time-outs.
TEST_F(UpdateServiceTest, ACancelEndsACallInProgress) {
    SoapTestServer::Answer never = Answer(List(EngineEntry));
    // 100000 ms is 100 seconds, ten times the limit checked below, so a call that simply waited
    // for the answer would fail the test.
    never.delay = std::chrono::milliseconds(100000);
    server_.Enqueue(Update, never);
    // Shared between the stopping thread and the call, so neither depends on the other to keep it
    // alive.
    const auto canceller = std::make_shared<Platform::Soap::Canceller>();
    std::thread stopper([&] {
        // Holds the cancel until the request has reached the server, so it hits a call that is
        // waiting for its answer and not one still to start. After 10 seconds it cancels anyway,
        // which keeps the test from hanging.
        server_.WaitForRequest(Update, 1, std::chrono::seconds(10));
        canceller->Cancel();
    });
    const auto started = std::chrono::steady_clock::now();
    bool force = false;
    // An EXPECT and not an ASSERT: leaving the test here would destroy a thread that was not
    // joined, which terminates the program.
    EXPECT_FALSE(Wrapper::ForceUpdate(L"1.0.0.0", L"2.0.0.0", force, canceller));
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    // Returning early is not enough; the client must also drop its connection and not leave it
    // open behind the call.
    EXPECT_TRUE(server_.WaitForClientClose(std::chrono::seconds(10)));
}

// The director over the web services: the platform file read afresh at each check, and a destruction during a
// call the server never answers ends the call through the layer's cancellation.
TEST_F(UpdateServiceTest, TheDirectorOverTheWire) {
    const boost::filesystem::path products = folder_.Path() / "InstalledProducts.json";
    // An empty product list gives the director a defined file to read, independent of what is
    // installed on the machine running the test.
    CorvaneTestSupport::WriteFile(products, R"({"products": []})");
    const ScopedEnvironment productsSetting("CORVANE_INSTALLED_PRODUCTS", products.string());
    const boost::filesystem::path platform = CorvaneCommon::UpdateServerPlatform::FilePath();
    // The first round needs the file to be absent: it expects "prod" in the request, the channel
    // used when no platform is given.
    boost::filesystem::remove(platform);
    auto director = DllHelper::Create<CorvaneApplicationUpdater::Detail::DirectorImpl>(
        DllHelper::Create<CorvaneApplicationUpdater::Detail::ParametersImpl>());
    for (const std::string channel : {"prod", "beta"}) {
        SCOPED_TRACE(channel);
        // Written between two checks of the same director. The second request can say beta only if
        // the file is read again and not remembered from the first check.
        if (channel == "beta") CorvaneTestSupport::WriteFile(platform, R"({"platform": "beta"})");
        server_.Enqueue(Components, Answer(List(EngineEntry)));
        director->CheckForNewVersion();
        // The check runs in the background, so its outcome and the recorded request are read only
        // after it has finished.
        director->Join();
        EXPECT_TRUE(director->LastCheckCompleted());
        const auto requests = server_.Requests(Components);
        ASSERT_FALSE(requests.empty());
        // Recorded requests add up over the test, so the newest is at the back: in the beta round
        // the list also holds the prod request.
        EXPECT_NE(requests.back().body.find("<tempuri:DeployPlatfrom>" + channel + "</tempuri:DeployPlatfrom>"),
                  std::string::npos);
    }
    // The file is not in the fixture's temporary folder, so it has to be removed by hand or later
    // tests would see the beta channel.
    boost::filesystem::remove(platform);

    SoapTestServer::Answer never = Answer(List(EngineEntry));
    never.delay = std::chrono::milliseconds(100000);
    server_.Enqueue(Components, never);
    director->CheckForNewVersion();
    // The count covers the whole test: prod, beta, and now the unanswered check make 3. Waiting
    // for it ensures that the director is destroyed while the call is in progress.
    ASSERT_TRUE(server_.WaitForRequest(Components, 3, std::chrono::seconds(10)));
    const auto started = std::chrono::steady_clock::now();
    // Drops the director with its check still running. The destruction has to end the call, as the
    // server holds its answer for 100 seconds and the limit below is 5.
    director.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_TRUE(server_.WaitForClientClose(std::chrono::seconds(10)));
}

}  // namespace
