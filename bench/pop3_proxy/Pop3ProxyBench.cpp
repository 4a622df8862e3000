// RETR of 200 messages of 64 KiB, pipelined, from the POP3 test server on loopback: (a) straight from the server, (b)
// through the POP3 proxy with a callback that reads each body through GetBody and hands it back through SetBody as a
// file; (c) as (b), with a callback that only takes the body, which shows what the proxy itself costs; (d) through a
// plain relay that copies bytes both ways and looks at nothing, the most any proxy in user space can reach on the
// machine. Goal: (b) at least 0.7 of (a). TMPDIR chooses where the callback's files go; CORVANE_BENCH_LIBRARY another
// build of the library.
// Everything lives in a temporary folder the program removes; the packet filter is left alone.

#include "CorvaneTestSupport/Pop3TestServer.h"
#include "PipelinedRetrieval.h"
#include "StringHelper/StringHelper.h"
#include "VendorSdk/Pop3Proxy.h"

#include <boost/filesystem/operations.hpp>

#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int Messages = 200;
constexpr std::size_t MessageSize = 64 * 1024;
constexpr int Rounds = 8;

std::string Message(int number) {
    std::string message = "Subject: message " + std::to_string(number) + "\r\n\r\n";
    while (message.size() < MessageSize - 80) {
        message.append(std::string(74, static_cast<char>('a' + message.size() % 26)));
        message += message.size() % 7 == 0 ? "\r\n.." : "\r\n";
    }
    return message + "\r\nend\r\n";
}

// Reads each body and hands it back through a file, as the e-mail protection module does with a marked copy.
class CopyBack : public BdpICallbacks {
  public:
    explicit CopyBack(std::string folder) : folder_(std::move(folder)) {}
    _BdpScanResult ScanMessage(BdpIMessage* message) override {
        BdpMessageBody body{};
        if (message->GetBody(&body) != BDP_SUCCESS || body.type != BdpMessageBody::Buffer || !copyBack)
            return BDP_SCAN_RESULT_DELIVER;
        const std::string path = folder_ + "/copy-" + std::to_string(++number_) + ".eml";
        {
            std::ofstream out(path, std::ios::binary);
            out.write(static_cast<const char*>(body.data), static_cast<std::streamsize>(body.size));
        }
        const std::u16string wide = StringHelper::ToUtf16(StringHelper::ToWide(path));
        BdpMessageBody file{BdpMessageBody::File, 0, const_cast<char16_t*>(wide.c_str())};
        message->SetBody(&file);
        ::unlink(path.c_str());
        return BDP_SCAN_RESULT_DELIVER;
    }

    // Off for the case that shows the proxy's own cost: the body is only looked at.
    std::atomic<bool> copyBack{true};

  private:
    const std::string folder_;
    std::atomic<int> number_{0};
};

// Every client is connected to the server and the bytes are copied both ways as they come, one thread a direction:
// two extra crossings of the loopback and nothing else.
class PlainRelay {
  public:
    explicit PlainRelay(std::uint16_t serverPort) : serverPort_(serverPort) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof where;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || ::listen(listener_, 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&where), &length) != 0) {
            std::perror("relay");
            std::exit(1);
        }
        port_ = ntohs(where.sin_port);
        acceptor_ = std::thread([this] { Accept(); });
    }
    ~PlainRelay() {
        ::shutdown(listener_, SHUT_RDWR);
        acceptor_.join();
        for (std::thread& pump : pumps_) pump.join();
        ::close(listener_);
    }
    PlainRelay(const PlainRelay&) = delete;
    PlainRelay& operator=(const PlainRelay&) = delete;
    std::uint16_t Port() const { return port_; }

  private:
    void Accept() {
        for (;;) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) return;
            const int server = ConnectLoopback(serverPort_);
            const int on = 1;
            ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            pumps_.emplace_back([client, server] {
                std::thread commands([client, server] { Copy(client, server); });
                Copy(server, client);
                commands.join();
                ::close(client);
                ::close(server);
            });
        }
    }
    static void Copy(int from, int to) {
        char chunk[65536];
        for (;;) {
            const ssize_t got = ::recv(from, chunk, sizeof chunk, 0);
            if (got <= 0) break;
            for (ssize_t at = 0; at < got;) {
                const ssize_t sent = ::send(to, chunk + at, static_cast<std::size_t>(got - at), MSG_NOSIGNAL);
                if (sent <= 0) return;
                at += sent;
            }
        }
        ::shutdown(to, SHUT_WR);
    }

    const std::uint16_t serverPort_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread acceptor_;
    std::vector<std::thread> pumps_;  // the acceptor's until it ends; one a connection
};

}  // namespace

int main() {
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/corvane-bench-pop3-XXXXXX";
    if (!::mkdtemp(pattern.data())) return 1;
    const std::string root = pattern;
    ::setenv("CORVANE_COMMON_APPDATA", (root + "/appdata").c_str(), 1);
    ::setenv("CORVANE_NETFILTER", "off", 1);
    ::setenv("CORVANE_POP3_PROXY_LISTEN", "127.0.0.1:0", 1);
    ::setenv("CORVANE_POP3_PROXY_PORT_FILE", (root + "/port").c_str(), 1);
    ::setenv("CORVANE_POP3_PROXY_LOG", (root + "/proxy.log").c_str(), 1);

    CorvaneTestSupport::Pop3TestServer::Options options;
    for (int i = 1; i <= Messages; ++i) options.messages.push_back(Message(i));
    CorvaneTestSupport::Pop3TestServer server(options);
    ::setenv("CORVANE_POP3_PROXY_UPSTREAM", server.Endpoint().c_str(), 1);

    // Another build of the library in its place, so two builds can be measured side by side on a busy machine.
    const char* other = std::getenv("CORVANE_BENCH_LIBRARY");
    void* library = ::dlopen(other && *other ? other : POP3_PROXY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "%s\n", ::dlerror());
        return 1;
    }
    auto init = reinterpret_cast<BdpProxyInitFunction>(::dlsym(library, "BDP_PROXY_INIT_CPP"));
    auto setOption = reinterpret_cast<BdpProxySetOptionFunction>(::dlsym(library, "BDP_PROXY_SET_OPTION"));
    auto cleanup = reinterpret_cast<BdpProxyCleanupFunction>(::dlsym(library, "BDP_PROXY_CLEANUP_CPP"));
    boost::filesystem::create_directories(root + "/copies");
    CopyBack callbacks(root + "/copies");
    std::uint32_t version = BdpInterfaceVersion;
    const std::uint16_t ports[] = {110};
    if (init(&callbacks, &version, ports, 1) != BDP_SUCCESS) {
        std::fprintf(stderr, "the proxy did not start\n");
        return 1;
    }
    const std::uint32_t on = 1;
    setOption("PARSE CRLF", &on);
    std::uint16_t proxyPort = 0;
    {
        std::ifstream in(root + "/port");
        in >> proxyPort;
    }
    std::printf("RETR of %d messages of %zu KiB, %d rounds (messages per second)\n", Messages, MessageSize / 1024,
                Rounds);
    PlainRelay relay(server.Port());
    Rate best[4];
    for (int round = 0; round < Rounds; ++round) {
        Rate rates[4];
        rates[0] = Retrieve(server.Port(), Messages);
        callbacks.copyBack = true;
        rates[1] = Retrieve(proxyPort, Messages);
        callbacks.copyBack = false;
        rates[2] = Retrieve(proxyPort, Messages);
        rates[3] = Retrieve(relay.Port(), Messages);
        std::printf(
            "round %d: (a) direct %.0f/s, (b) copied back %.0f/s, (c) only looked at %.0f/s, (d) plain relay %.0f/s, "
            "(b)/(a) %.2f, (c)/(a) %.2f, (d)/(a) %.2f; processor time a message %.0f, %.0f, %.0f, %.0f us\n",
            round + 1, rates[0].perSecond, rates[1].perSecond, rates[2].perSecond, rates[3].perSecond,
            rates[1].perSecond / rates[0].perSecond, rates[2].perSecond / rates[0].perSecond,
            rates[3].perSecond / rates[0].perSecond, rates[0].processorPerMessage, rates[1].processorPerMessage,
            rates[2].processorPerMessage, rates[3].processorPerMessage);
        for (int i = 0; i < 4; ++i) KeepBest(best[i], rates[i], round == 0);
    }
    std::printf(
        "best: (a) %.0f/s, (b) %.0f/s, (c) %.0f/s, (d) %.0f/s, (b)/(a) %.2f (goal 0.70), (c)/(a) %.2f, (d)/(a) %.2f; "
        "least processor time a message %.0f, %.0f, %.0f, %.0f us\n",
        best[0].perSecond, best[1].perSecond, best[2].perSecond, best[3].perSecond,
        best[1].perSecond / best[0].perSecond, best[2].perSecond / best[0].perSecond,
        best[3].perSecond / best[0].perSecond, best[0].processorPerMessage, best[1].processorPerMessage,
        best[2].processorPerMessage, best[3].processorPerMessage);
    cleanup();
    ::dlclose(library);
    boost::system::error_code ignored;
    boost::filesystem::remove_all(root, ignored);
    return 0;
}
