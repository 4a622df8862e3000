// RETR of 200 messages of 64 KiB, pipelined over one connection, from the POP3 test server on loopback: (a)
// straight from the server, (c) through the POP3 proxy and the e-mail protection module, which scans every message
// with the anti-malware engine (a test signature database) and the anti-spam engine (test rules) and hands each
// back marked. One message in 20 is spam, one in 50 carries the EICAR test string as an attachment. Goal: (c) at
// least 0.25 of (a). The program lies in a layout of its own (the engines are found from its folder, the proxy
// library beside it); everything else lives in a temporary folder the program removes; the packet filter is left
// alone. CORVANE_BENCH_LIBRARY loads another build of the e-mail protection module in place of the built one, to
// set two side by side.

#include "CorvaneAntiMalwareEngine/IParameters.h"
#include "CorvaneAntiSpam/IParameters.h"
#include "CorvaneEmailProtection/IDirector.h"
#include "CorvaneEmailProtection/IParameters.h"
#include "CorvaneTestSupport/Pop3TestServer.h"
#include "CorvaneTestSupport/TestSamples.h"
#include "DllHelper/Dll.h"
#include "DllHelper/Module.h"
#include "PipelinedRetrieval.h"

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <openssl/evp.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = boost::filesystem;
constexpr int Messages = 200;
constexpr std::size_t MessageSize = 64 * 1024;
constexpr int Rounds = 5;

using CorvaneTestSupport::Eicar;

std::string Base64(const std::string& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]),
                                       reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.resize(std::size_t(length));
    return out;
}

// A text message of about 64 KiB; every 20th is spam, every 50th carries the test file.
std::string Message(int number) {
    std::string text;
    while (text.size() < MessageSize - 600) {
        text.append(std::string(74, static_cast<char>('a' + text.size() % 26)));
        text += text.size() % 7 == 0 ? "\r\n.." : "\r\n";
    }
    if (number % 20 == 0) text += "cheap watches\r\n";
    std::string message = "From: Sender <sender" + std::to_string(number) +
                          "@example.test>\r\nTo: reader@example.test\r\nSubject: message " + std::to_string(number) +
                          "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"outer\"\r\n\r\n"
                          "--outer\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n" +
                          text + "\r\n";
    if (number % 50 == 0)
        message += "--outer\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                   Base64(Eicar()) + "\r\n";
    return message + "--outer--\r\n";
}

}  // namespace

int main() {
    char pattern[] = "/tmp/corvane-bench-pop3-module-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const fs::path root = pattern;
    ::setenv("CORVANE_COMMON_APPDATA", (root / "appdata").c_str(), 1);
    ::setenv("CORVANE_NETFILTER", "off", 1);
    // The installed service has the engine extract, and the module write its marked copies, below its run-time
    // folder, on a memory file system; here a folder of the program's own in /dev/shm plays that part (the data
    // folder stays on the disk). Never the real run-time folder.
    char engineTemp[] = "/dev/shm/corvane-bench-pop3-engine-XXXXXX";
    const bool memoryTemp = ::getenv("CORVANE_BENCH_ENGINE_TEMP_ON_DISK") == nullptr && ::mkdtemp(engineTemp);
    if (memoryTemp) ::setenv("CORVANE_ENGINE_TEMP", (fs::path(engineTemp) / "engine").c_str(), 1);
    const fs::path runFolder = memoryTemp ? fs::path(engineTemp) / "run" : root / "run";
    fs::create_directories(runFolder);
    fs::permissions(runFolder, fs::owner_all);
    ::setenv("CORVANE_RPC_DIR", runFolder.c_str(), 1);
    ::setenv("CORVANE_POP3_PROXY_LISTEN", "127.0.0.1:0", 1);
    ::setenv("CORVANE_POP3_PROXY_PORT_FILE", (root / "port").c_str(), 1);
    ::setenv("CORVANE_POP3_PROXY_LOG", (root / "proxy.log").c_str(), 1);

    // The program's engine folders lead to "engine" in the working folder.
    if (::chdir(root.c_str()) != 0) return 1;
    const fs::path definitions = root / "engine" / "definitions";
    for (const char* location : {"loc1", "loc2", "loc3"}) fs::create_directories(definitions / location);
    fs::create_symlink(SCAN_ENGINE_LIBRARY, root / "engine" / "libscan.so");
    fs::create_symlink(ANTISPAM_ENGINE_LIBRARY, root / "engine" / "libAntispamThin.so");
    {
        std::ofstream((definitions / "loc1" / "bench.hdb").string()) << CorvaneTestSupport::EicarHashSignature();
        std::ofstream((definitions / "loc1" / "antispam.rules").string()) << "body 10 cheap watches\n";
    }

    CorvaneTestSupport::Pop3TestServer::Options options;
    for (int i = 1; i <= Messages; ++i) options.messages.push_back(Message(i));
    CorvaneTestSupport::Pop3TestServer server(options);
    ::setenv("CORVANE_POP3_PROXY_UPSTREAM", server.Endpoint().c_str(), 1);

    boost::shared_ptr<DllHelper::Dll> engineLibrary, antiSpamLibrary, moduleLibrary;
    boost::intrusive_ptr<CorvaneEmailProtection::IDirector> module;
    {
        const auto definitions = [](auto& parameters) {
            parameters.DefinitionsLocation(CorvaneCommon::DefinitionsLocationType::loc1);
        };
        engineLibrary = boost::make_shared<DllHelper::Dll>(ANTIMALWARE_ENGINE_LIBRARY);
        const auto engine =
            DllHelper::CreateModule<CorvaneAntiMalwareEngine::IParameters, CorvaneAntiMalwareEngine::IDirector>(
                engineLibrary, definitions);
        antiSpamLibrary = boost::make_shared<DllHelper::Dll>(ANTISPAM_MODULE_LIBRARY);
        const auto antiSpam = DllHelper::CreateModule<CorvaneAntiSpam::IParameters, CorvaneAntiSpam::IDirector>(
            antiSpamLibrary, definitions);
        // It loads the proxy library from this program's folder.
        const char* const other = std::getenv("CORVANE_BENCH_LIBRARY");
        moduleLibrary = boost::make_shared<DllHelper::Dll>(other && *other ? other : EMAIL_PROTECTION_LIBRARY);
        module = DllHelper::CreateModule<CorvaneEmailProtection::IParameters, CorvaneEmailProtection::IDirector>(
            moduleLibrary, [&](CorvaneEmailProtection::IParameters& parameters) {
                parameters.AntiSpam(antiSpam);
                parameters.AntiMalwareEngine(engine);
            });
    }
    std::uint16_t proxyPort = 0;
    std::ifstream((root / "port").string()) >> proxyPort;
    if (!proxyPort) {
        std::fprintf(stderr, "the proxy did not start\n");
        return 1;
    }
    std::printf("RETR of %d messages of %zu KiB, %d rounds (messages per second)\n", Messages, MessageSize / 1024,
                Rounds);
    // The rates follow the load of the machine; the processor time a message (of every thread: server, proxy,
    // module and client) shows what the path itself costs.
    Rate best[2];
    for (int round = 0; round < Rounds; ++round) {
        const Rate rates[2] = {Retrieve(server.Port(), Messages), Retrieve(proxyPort, Messages)};
        std::printf(
            "round %d: (a) direct %.0f/s, (c) through the module %.0f/s, (c)/(a) %.2f; processor time a "
            "message %.0f, %.0f us\n",
            round + 1, rates[0].perSecond, rates[1].perSecond, rates[1].perSecond / rates[0].perSecond,
            rates[0].processorPerMessage, rates[1].processorPerMessage);
        for (int i = 0; i < 2; ++i) KeepBest(best[i], rates[i], round == 0);
    }
    std::printf(
        "best: (a) %.0f/s, (c) %.0f/s, (c)/(a) %.2f (goal 0.25); least processor time a message %.0f, %.0f us\n",
        best[0].perSecond, best[1].perSecond, best[1].perSecond / best[0].perSecond, best[0].processorPerMessage,
        best[1].processorPerMessage);
    module.reset();
    if (::chdir("/") != 0) return 1;
    boost::system::error_code ignored;
    fs::remove_all(root, ignored);
    if (memoryTemp) fs::remove_all(engineTemp, ignored);
    return 0;
}
