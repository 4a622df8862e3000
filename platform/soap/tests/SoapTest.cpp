// The web-service client layer against the loopback test server: what each kind of answer gives the caller,
// the time-outs, the caps, the endpoint policy, the settings file and cancellation.
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/SoapTestServer.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "PlatformSoap/Soap.h"
#include "ProbeServiceProbeServiceSoapProxy.h"
#include "SigningAuthority.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <future>
#include <thread>

namespace {

using CorvaneTestSupport::ScopedEnvironment;
using CorvaneTestSupport::SoapTestServer;
using CorvaneTestSupport::TemporaryFolder;
using CorvaneTestSupport::WriteFile;
using namespace std::chrono_literals;

std::string Fixture(const std::string& name) {
    return SoapTestServer::Fixture(std::string(CORVANE_SOAP_FIXTURES "/") + name);
}

struct Outcome {
    int error = -1;
    std::string title;
    std::string shortText;
    std::string failure;
};

Outcome CallProbe(const std::shared_ptr<Platform::Soap::Canceller>& canceller = nullptr,
                  const Platform::Soap::CallOptions& options = Platform::Soap::CallOptions()) {
    auto proxy = std::make_unique<ProbeService::ProbeServiceSoapProxy>();
    Outcome outcome;
    {
        Platform::Soap::Call call(proxy.get(), "probe", canceller, options);
        if (call.Ready()) {
            std::string text = "question";
            ProbeService::ns__GetProbeResponse response;
            call.Finish(proxy->GetProbe(call.Endpoint(), nullptr, &text, response));
            if (call.Error() == 0 && response.GetProbeResult) {
                if (response.GetProbeResult->Title) outcome.title = *response.GetProbeResult->Title;
                if (response.GetProbeResult->Short) outcome.shortText = *response.GetProbeResult->Short;
            }
        }
        outcome.error = call.Error();
        outcome.failure = call.Failure();
    }
    proxy->destroy();
    return outcome;
}

// A settings file naming the endpoint for the probe service, owned by the test's user and private.
class Settings {
  public:
    explicit Settings(const std::string& endpoint, const std::string& extra = std::string(), mode_t mode = 0600)
        : file_(folder_.Path() / "WebServices.json"), environment_("CORVANE_WEB_SERVICES", file_.string()) {
        Write(endpoint, extra, mode);
    }
    void Write(const std::string& endpoint, const std::string& extra = std::string(), mode_t mode = 0600) {
        WriteFile(file_, "{\"probe\": {\"endpoint\": \"" + endpoint + "\"" + extra + "}, \"tls_anchor\": \"" + anchor_ +
                             "\"}");
        ::chmod(file_.c_str(), mode);
    }
    void Anchor(const std::string& anchor) { anchor_ = anchor; }
    const boost::filesystem::path& Folder() const { return folder_.Path(); }

  private:
    TemporaryFolder folder_;
    boost::filesystem::path file_;
    ScopedEnvironment environment_;
    std::string anchor_ = "/etc/ssl/certs/ca-certificates.crt";
};

SoapTestServer::Answer Body(const std::string& body, int status = 200) {
    SoapTestServer::Answer answer;
    answer.status = status;
    answer.body = body;
    return answer;
}

TEST(SoapCall, EachKindOfAnswerGivesTheCallerWhatItMeans) {
    struct Case {
        const char* name;
        SoapTestServer::Answer answer;
        bool succeeds;
        std::string title;
        std::string shortText;
        std::string failureHas;  // part of the log line of a failure
    };
    SoapTestServer::Answer soap11 = Body(Fixture("soap11-success.xml"));
    soap11.contentType = "text/xml; charset=utf-8";
    SoapTestServer::Answer fault11 = Body(Fixture("soap11-fault.xml"), 500);
    fault11.contentType = "text/xml; charset=utf-8";
    SoapTestServer::Answer cut = Body(Fixture("soap12-success.xml"));
    cut.cutShort = true;
    SoapTestServer::Answer closed;
    closed.closeWithoutAnswer = true;
    SoapTestServer::Answer gzip = Body(Fixture("soap12-success.xml"));
    gzip.gzip = true;
    const Case cases[] = {
        {"SOAP 1.2 success", Body(Fixture("soap12-success.xml")), true, "Hallo Welt", "Kurz & knapp", ""},
        {"SOAP 1.1 success", soap11, true, "Eleven", "Old envelope", ""},
        {"gzip-encoded success", gzip, true, "Hallo Welt", "Kurz & knapp", ""},
        {"SOAP 1.2 fault", Body(Fixture("soap12-fault.xml"), 500), false, "", "",
         "Server was unable to process request. Try later."},
        {"SOAP 1.1 fault", fault11, false, "", "", "Old server fault"},
        {"HTTP 500 without body", Body("", 500), false, "", "", "error"},
        {"empty response element", Body(Fixture("empty-response.xml")), true, "", "", ""},
        {"unknown extra elements", Body(Fixture("unknown-elements.xml")), true, "Known", "Kept", ""},
        {"not XML", Body(Fixture("not-xml.txt")), false, "", "", "error"},
        {"cut short", cut, false, "", "", "error"},
        {"closed without answer", closed, false, "", "", "error"},
    };
    SoapTestServer server;
    Settings settings(server.Url("/probe.asmx"));
    for (const Case& c : cases) {
        server.Enqueue("/probe.asmx", c.answer);
        const Outcome outcome = CallProbe();
        EXPECT_EQ(outcome.error == 0, c.succeeds) << c.name << ": " << outcome.error;
        EXPECT_EQ(outcome.title, c.title) << c.name;
        EXPECT_EQ(outcome.shortText, c.shortText) << c.name;
        if (c.succeeds) {
            EXPECT_EQ(outcome.failure, "") << c.name;
        } else {
            EXPECT_NE(outcome.failure.find(c.failureHas), std::string::npos) << c.name << ": " << outcome.failure;
            EXPECT_EQ(outcome.failure.find('\n'), std::string::npos) << c.name;
            EXPECT_EQ(outcome.failure.find('\a'), std::string::npos) << c.name;
            // The request carried "question": no body reaches the log line.
            EXPECT_EQ(outcome.failure.find("question"), std::string::npos) << c.name;
        }
    }
    EXPECT_EQ(server.Requests("/probe.asmx").size(), std::size(cases));
}

TEST(SoapCall, FaultTextInTheLogIsCutTo200Characters) {
    SoapTestServer server;
    Settings settings(server.Url("/probe.asmx"));
    std::string fault = Fixture("soap11-fault.xml");
    fault.replace(fault.find("Old server fault"), 16, std::string(5000, 'F'));
    SoapTestServer::Answer answer = Body(fault, 500);
    answer.contentType = "text/xml";
    server.Enqueue("/probe.asmx", answer);
    const Outcome outcome = CallProbe();
    EXPECT_NE(outcome.error, 0);
    EXPECT_NE(outcome.failure.find(std::string(200, 'F')), std::string::npos);
    EXPECT_EQ(outcome.failure.find(std::string(201, 'F')), std::string::npos);
}

TEST(SoapCall, ASlowDripEndsWithTheWholeExchangeTimeOut) {
    SoapTestServer server;
    Settings settings(server.Url("/probe.asmx"), ", \"exchange_timeout\": 2");
    SoapTestServer::Answer drip = Body(Fixture("soap12-success.xml"));
    drip.drip = 200ms;  // some 500 bytes: well over a minute
    server.Enqueue("/probe.asmx", drip);
    const auto start = std::chrono::steady_clock::now();
    const Outcome outcome = CallProbe();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_NE(outcome.error, 0);
    EXPECT_LT(took, 10s);
    EXPECT_GE(took, 1500ms);
}

TEST(SoapCall, ARefusedConnectionFailsAtOnce) {
    Settings settings("http://127.0.0.1:" + std::to_string(SoapTestServer::RefusedPort()) + "/probe.asmx");
    const auto start = std::chrono::steady_clock::now();
    const Outcome outcome = CallProbe();
    EXPECT_NE(outcome.error, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

long MaximumResidentKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::string ProbeAnswerOfSize(std::size_t bytes) {
    std::string answer = Fixture("soap12-success.xml");
    const std::size_t at = answer.find("Hallo Welt");
    answer.replace(at, 10, std::string(bytes > answer.size() ? bytes - answer.size() : 1, 'x'));
    return answer;
}

// A SOAP answer whose Title holds `bytes` letters, gzip-compressed without ever being whole in memory.
std::string GzipBomb(std::size_t bytes) {
    const std::string envelope = Fixture("soap12-success.xml");
    const std::size_t at = envelope.find("Hallo Welt");
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out;
    char buffer[65536];
    auto feed = [&](const std::string& piece, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
        stream.avail_in = static_cast<uInt>(piece.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0);
    };
    feed(envelope.substr(0, at), Z_NO_FLUSH);
    const std::string filler(1024 * 1024, 'x');
    for (std::size_t written = 0; written < bytes; written += filler.size()) feed(filler, Z_NO_FLUSH);
    feed(envelope.substr(at + 10), Z_FINISH);
    deflateEnd(&stream);
    return out;
}

TEST(SoapCall, AnswersOverTheCapAreRefusedAndAPerCallCapLetsALargerOneIn) {
    SoapTestServer server;
    Settings settings(server.Url("/probe.asmx"));

    // Its head names its length: refused from the head, before the body is read.
    server.Enqueue("/probe.asmx", Body(ProbeAnswerOfSize(2 * 1024 * 1024)));
    EXPECT_EQ(CallProbe().error, SOAP_LENGTH) << "2 MiB over the default cap of 1 MiB";
    // In chunks, with no length beforehand: refused once the cap is read.
    SoapTestServer::Answer chunked = Body(ProbeAnswerOfSize(2 * 1024 * 1024));
    chunked.chunked = true;
    server.Enqueue("/probe.asmx", chunked);
    EXPECT_NE(CallProbe().error, 0) << "2 MiB in chunks over the default cap of 1 MiB";

    server.Enqueue("/probe.asmx", Body(ProbeAnswerOfSize(2 * 1024 * 1024)));
    Platform::Soap::CallOptions larger;
    larger.answerCap = 4 * 1024 * 1024;
    const Outcome taken = CallProbe(nullptr, larger);
    EXPECT_EQ(taken.error, 0);
    EXPECT_GT(taken.title.size(), 2000000u);

    // A gzip answer that inflates to 50 MB: refused, and the process does not grow by anything like it. The
    // bomb is compressed piece by piece so that the test itself never holds the inflated text.
    SoapTestServer::Answer bomb = Body(GzipBomb(50 * 1000 * 1000));
    bomb.headers.push_back({"Content-Encoding", "gzip"});
    server.Enqueue("/probe.asmx", bomb);
    const long before = MaximumResidentKilobytes();
    EXPECT_NE(CallProbe().error, 0);
    EXPECT_LT(MaximumResidentKilobytes() - before, 20 * 1024);
}

TEST(SoapCall, PlainHttpToAnotherHostIsRefusedBeforeAnyConnection) {
    SoapTestServer server;
    const std::string port = std::to_string(server.Port());
    const std::vector<std::string> endpoints = {"http://192.0.2.1:" + port + "/probe.asmx",
                                                "http://example.org/probe.asmx",
                                                "ftp://127.0.0.1:" + port + "/probe.asmx", "/probe.asmx", "not a url"};
    for (const std::string& endpoint : endpoints) {
        Settings settings(endpoint);
        const auto start = std::chrono::steady_clock::now();
        const Outcome outcome = CallProbe();
        EXPECT_EQ(outcome.error, Platform::Soap::EndpointRefused) << endpoint;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << endpoint;
    }
    EXPECT_EQ(server.Connections(), 0u);
}

TEST(SoapCall, AHostUnderInvalidIsNotConfiguredAndNothingIsSent) {
    for (const char* endpoint :
         {"https://webservices.corvane.invalid/probe", "http://notices.INVALID./x", "https://invalid/x"}) {
        Settings settings(endpoint);
        EXPECT_EQ(CallProbe().error, Platform::Soap::NotConfigured) << endpoint;
    }
    EXPECT_FALSE(Platform::Soap::EndpointNotConfigured("https://invalid.example/x"));
    EXPECT_FALSE(Platform::Soap::EndpointNotConfigured("https://example.invalidate/x"));
    // Without any settings file the build's defaults apply, silently.
    TemporaryFolder folder;
    ScopedEnvironment environment("CORVANE_WEB_SERVICES", (folder.Path() / "missing.json").string());
    std::string problem = "unset";
    EXPECT_EQ(Platform::Soap::ReadSettings("probe", &problem).endpoint, "https://webservices.corvane.invalid/probe");
    EXPECT_EQ(problem, "");
    EXPECT_EQ(CallProbe().error, Platform::Soap::NotConfigured);
}

TEST(SoapEndpoint, TrickyEndpointsAreRefusedOrGoToTheHostAReaderSees) {
    // `host` empty: refused. Otherwise the call goes to that host and port with that URL, whatever a client's own
    // reading of the text would have found.
    struct Case {
        const char* endpoint;
        const char* host;
        int port;
        const char* url;
    };
    const Case cases[] = {
        {"https://notices.example.invalid/notices.asmx", "notices.example.invalid", 443,
         "https://notices.example.invalid/notices.asmx"},
        {"HTTPS://Host:8443/x", "host", 8443, "https://host:8443/x"},
        {"HTTP://LOCALHOST/x", "localhost", 80, "http://localhost/x"},
        {"http://127.0.0.1:8080/x", "127.0.0.1", 8080, "http://127.0.0.1:8080/x"},
        {"http://127.200.3.4/x", "127.200.3.4", 80, "http://127.200.3.4/x"},
        {"http://localhost:99/x", "localhost", 99, "http://localhost:99/x"},
        {"http://[::1]:8080/x", "::1", 8080, "http://[::1]:8080/x"},
        {"http://[0:0:0:0:0:0:0:1]/x", "::1", 80, "http://[::1]/x"},
        // "@" in the path or query is not user-info: it stays in the path, encoded so no client reads it as such.
        {"http://127.0.0.1/@10.77.0.2:8080/notices.asmx", "127.0.0.1", 80,
         "http://127.0.0.1/%4010.77.0.2:8080/notices.asmx"},
        {"http://127.0.0.1/x?to=@10.77.0.2", "127.0.0.1", 80, "http://127.0.0.1/x?to=%4010.77.0.2"},
        {"https://a.example/x?q=1", "a.example", 443, "https://a.example/x?q=1"},
        // User-info, even empty or ending at a backslash, is refused.
        {"http://user:secret@127.0.0.1/x", "", 0, ""},
        {"http://127.0.0.1@example.org/x", "", 0, ""},
        {"http://@127.0.0.1/x", "", 0, ""},
        {"https://u@example.org/x", "", 0, ""},
        {"http://127.0.0.1\\@10.77.0.2/x", "", 0, ""},
        {"http://127.0.0.1:80@10.77.0.2/x", "", 0, ""},
        // A fragment is where another reading finds its "@".
        {"http://10.77.0.2#@127.0.0.1/x", "", 0, ""},
        // Percent-encoded hosts, trailing dots, zones.
        {"http://127.0.0.%31/x", "", 0, ""},
        {"http://%6c%6fcalhost/x", "", 0, ""},
        {"http://localhost./x", "", 0, ""},
        {"http://127.0.0.1./x", "", 0, ""},
        {"https://example.org./x", "", 0, ""},
        {"http://[fe80::1%25lo]/x", "", 0, ""},
        // Plain http elsewhere than loopback.
        {"http://128.0.0.1/x", "", 0, ""},
        {"http://10.0.0.1/x", "", 0, ""},
        {"http://[::2]/x", "", 0, ""},
        {"http://[::ffff:10.77.0.2]/x", "", 0, ""},
        {"http://localhost.example/x", "", 0, ""},
        {"http://127.0.0.1.example/x", "", 0, ""},
        // Not an http URL the reader would recognise.
        {"http:/127.0.0.1/x", "", 0, ""},
        {"http:/10.77.0.2/x?back=http://127.0.0.1/", "", 0, ""},
        {"http:127.0.0.1/x", "", 0, ""},
        {"http://", "", 0, ""},
        {"http://127.0.0.1:0/x", "", 0, ""},
        {"http://127.0.0.1:99999/x", "", 0, ""},
        {"https://host/with space", "", 0, ""},
        {"https://host/x\r\nHost: other", "", 0, ""},
        {"ftp://127.0.0.1/x", "", 0, ""},
        {"file:///etc/passwd", "", 0, ""},
        {"127.0.0.1/x", "", 0, ""},
        {"", "", 0, ""},
    };
    for (const Case& c : cases) {
        std::string problem;
        const auto endpoint = Platform::Soap::ParseEndpoint(c.endpoint, &problem);
        const bool allowed = *c.host != '\0';
        EXPECT_EQ(Platform::Soap::EndpointAllowed(c.endpoint), allowed) << c.endpoint;
        if (!allowed) {
            if (!endpoint) {
                EXPECT_NE(problem, "") << c.endpoint;
            }
            continue;
        }
        ASSERT_TRUE(endpoint) << c.endpoint << ": " << problem;
        EXPECT_EQ(endpoint->host, c.host) << c.endpoint;
        EXPECT_EQ(endpoint->port, c.port) << c.endpoint;
        EXPECT_EQ(endpoint->url, c.url) << c.endpoint;
    }
}

TEST(SoapEndpoint, AnAtInThePathSendsNothingToTheOtherHost) {
    // A client that takes user-info up to the first "@" would read the second server's address here.
    SoapTestServer reader;
    SoapTestServer other;
    const std::string path = "/@127.0.0.1:" + std::to_string(other.Port()) + "/probe.asmx";
    const std::string encoded = "/%40127.0.0.1:" + std::to_string(other.Port()) + "/probe.asmx";
    reader.Enqueue(encoded, Body(Fixture("soap12-success.xml")));
    other.Enqueue("/probe.asmx", Body(Fixture("soap12-success.xml")));
    Settings settings(reader.Url(path));
    const Outcome outcome = CallProbe();
    EXPECT_EQ(other.Connections(), 0u);
    ASSERT_EQ(reader.Requests(encoded).size(), 1u) << outcome.failure;
    EXPECT_EQ(reader.Requests(encoded)[0].requestLine, "POST " + encoded + " HTTP/1.1");

    // User-info is refused before any connection, wherever it would lead.
    settings.Write("http://127.0.0.1:" + std::to_string(reader.Port()) + "@127.0.0.1:" + std::to_string(other.Port()) +
                   "/probe.asmx");
    EXPECT_EQ(CallProbe().error, Platform::Soap::EndpointRefused);
    EXPECT_EQ(other.Connections(), 0u);
    EXPECT_EQ(reader.Connections(), 1u);
}

TEST(SoapSettings, AFileOthersMayWriteIsIgnoredAndTheDefaultsApply) {
    SoapTestServer server;
    Settings settings(server.Url("/probe.asmx"), ", \"connect_timeout\": 3", 0620);
    std::string problem;
    const auto read = Platform::Soap::ReadSettings("probe", &problem);
    EXPECT_EQ(read.endpoint, "https://webservices.corvane.invalid/probe");
    EXPECT_EQ(read.connectTimeout, 10s);
    EXPECT_NE(problem.find("written by others"), std::string::npos);
    EXPECT_EQ(CallProbe().error, Platform::Soap::NotConfigured);
    EXPECT_EQ(server.Connections(), 0u);

    settings.Write(server.Url("/probe.asmx"), ", \"connect_timeout\": 3", 0644);
    const auto taken = Platform::Soap::ReadSettings("probe", &problem);
    EXPECT_EQ(taken.endpoint, server.Url("/probe.asmx"));
    EXPECT_EQ(taken.connectTimeout, 3s);
    EXPECT_EQ(taken.stallTimeout, 30s);
    EXPECT_EQ(taken.exchangeTimeout, 60s);
    EXPECT_EQ(problem, "");
}

TEST(SoapSettings, TheMalwareUrlListsEntryAndItsDefault) {
    // Its answer may reach 64 MiB: ten minutes for the whole exchange unless the file says otherwise.
    TemporaryFolder folder;
    const auto file = folder.Path() / "WebServices.json";
    ScopedEnvironment environment("CORVANE_WEB_SERVICES", file.string());
    const auto defaults = Platform::Soap::ReadSettings("malware_urls");
    EXPECT_EQ(defaults.endpoint, "https://malwareurls.corvane.invalid/malwareurls.asmx");
    EXPECT_TRUE(Platform::Soap::EndpointNotConfigured(defaults.endpoint));
    EXPECT_EQ(defaults.exchangeTimeout, 600s);
    EXPECT_EQ(Platform::Soap::ReadSettings("probe").exchangeTimeout, 60s);

    WriteFile(file, "{\"malware_urls\": {\"endpoint\": \"https://lists.example/malwareurls.asmx\", "
                    "\"exchange_timeout\": 900}}");
    ::chmod(file.c_str(), 0600);
    const auto taken = Platform::Soap::ReadSettings("malware_urls");
    EXPECT_EQ(taken.endpoint, "https://lists.example/malwareurls.asmx");
    EXPECT_EQ(taken.exchangeTimeout, 900s);
    EXPECT_EQ(Platform::Soap::DefaultAnswerCap, 1024u * 1024u);
}

TEST(SoapSettings, ALinkOrABrokenFileGivesTheDefaults) {
    TemporaryFolder folder;
    WriteFile(folder.Path() / "real.json", "{\"probe\": {\"endpoint\": \"http://127.0.0.1:1/x\"}}");
    ::chmod((folder.Path() / "real.json").c_str(), 0600);
    boost::filesystem::create_symlink(folder.Path() / "real.json", folder.Path() / "link.json");
    WriteFile(folder.Path() / "broken.json", "{\"probe\": ");
    ::chmod((folder.Path() / "broken.json").c_str(), 0600);
    WriteFile(folder.Path() / "large.json",
              "{\"probe\": {\"endpoint\": \"http://127.0.0.1:1/x\"}, \"pad\": \"" + std::string(70000, ' ') + "\"}");
    ::chmod((folder.Path() / "large.json").c_str(), 0600);
    for (const char* name : {"link.json", "broken.json", "large.json"}) {
        ScopedEnvironment environment("CORVANE_WEB_SERVICES", (folder.Path() / name).string());
        std::string problem;
        EXPECT_EQ(Platform::Soap::ReadSettings("probe", &problem).endpoint, "https://webservices.corvane.invalid/probe")
            << name;
        EXPECT_NE(problem, "") << name;
    }
    ScopedEnvironment environment("CORVANE_WEB_SERVICES", (folder.Path() / "real.json").string());
    EXPECT_EQ(Platform::Soap::ReadSettings("probe").endpoint, "http://127.0.0.1:1/x");
}

TEST(SoapCancel, StopDuringACallThatIsNeverAnsweredEndsItAtOnce) {
    SoapTestServer server;
    Settings settings(server.Url("/probe.asmx"),
                      ", \"connect_timeout\": 120, \"stall_timeout\": 120, \"exchange_timeout\": 120");
    SoapTestServer::Answer never;
    never.delay = 600s;
    server.Enqueue("/probe.asmx", never);
    auto canceller = std::make_shared<Platform::Soap::Canceller>();
    auto call = std::async(std::launch::async, [canceller] { return CallProbe(canceller); });
    ASSERT_TRUE(server.WaitForRequest("/probe.asmx", 1, 10s));
    const auto start = std::chrono::steady_clock::now();
    canceller->Cancel();
    ASSERT_EQ(call.wait_for(5s), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(call.get().error, Platform::Soap::Cancelled);
    EXPECT_TRUE(server.WaitForClientClose(5s));

    // Cancelled is final: the next call does not start.
    const Outcome after = CallProbe(canceller);
    EXPECT_EQ(after.error, Platform::Soap::Cancelled);
    EXPECT_EQ(server.Connections(), 1u);
}

// A TLS server for "localhost" whose certificate the test's own authority issued.
class TlsFixture {
  public:
    explicit TlsFixture(const std::string& serverName = "localhost") {
        SigningTests::SigningAuthority::SignerOptions options;
        options.commonName = serverName;
        options.tlsServerName = serverName;
        const auto signer = authority_.Issue(options);
        signer.WriteCertificate(folder_.Path() / "server.pem");
        signer.WriteKey(folder_.Path() / "server.key");
        authority_.WriteAnchor(folder_.Path() / "anchor.pem");
        SigningTests::SigningAuthority("Another Anchor").WriteAnchor(folder_.Path() / "other.pem");
        server_ = std::make_unique<SoapTestServer>((folder_.Path() / "server.pem").string(),
                                                   (folder_.Path() / "server.key").string());
    }
    SoapTestServer& Server() { return *server_; }
    std::string Anchor() const { return (folder_.Path() / "anchor.pem").string(); }
    std::string OtherAnchor() const { return (folder_.Path() / "other.pem").string(); }

  private:
    TemporaryFolder folder_;
    SigningTests::SigningAuthority authority_;
    std::unique_ptr<SoapTestServer> server_;
};

TEST(SoapTls, TheServerIsVerifiedAgainstTheSettingsAnchorAndItsName) {
    struct Case {
        const char* name;
        bool ownAnchor;
        const char* host;
        bool succeeds;
    };
    const Case cases[] = {
        {"the test's authority", true, "localhost", true},
        {"another authority", false, "localhost", false},
        {"a wrong host name", true, "127.0.0.1", false},
    };
    TlsFixture tls;
    for (const Case& c : cases) {
        Settings settings("");
        settings.Anchor(c.ownAnchor ? tls.Anchor() : tls.OtherAnchor());
        settings.Write(tls.Server().Url("/probe.asmx", c.host));
        tls.Server().Enqueue("/probe.asmx", Body(Fixture("soap12-success.xml")));
        const Outcome outcome = CallProbe();
        EXPECT_EQ(outcome.error == 0, c.succeeds) << c.name << ": " << outcome.failure;
        EXPECT_EQ(outcome.title, c.succeeds ? "Hallo Welt" : "") << c.name;
    }
    // Only the verified call delivered its request.
    EXPECT_EQ(tls.Server().Requests("/probe.asmx").size(), 1u);
}

TEST(SoapText, LogSafeRemovesControlCharactersAndCuts) {
    EXPECT_EQ(Platform::Soap::LogSafe("a\tb\nc\x1b[31md\x7f"), "abc[31md");
    EXPECT_EQ(Platform::Soap::LogSafe(std::string(300, 'x')).size(), 200u);
    EXPECT_EQ(Platform::Soap::LogSafe("\xc3\xa4rger"), "\xc3\xa4rger");
}

}  // namespace
