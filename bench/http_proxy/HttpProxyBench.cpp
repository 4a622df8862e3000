// The HTTP proxy stand-in against direct connections, with a callback that reads every message's headers and body
// through the message table, as the web protection module does:
//   (a) 1 KiB responses over one keep-alive client connection: requests per second, and the latency added;
//   (b) 512 KiB bodies, offered to the callback: requests per second;
//   (c) 20 MiB bodies, above the limit and streamed: MB/s.

#include "BenchOrigin.h"
#include "VendorSdk/HttpProxy.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <list>
#include <mutex>
#include <string>
#include <thread>

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

using HttpProxyBench::Origin;
using HttpProxyBench::Run;

_BdpMessageInterface table;
std::atomic<std::uint64_t> bytesSeen{0};

int32_t ReadLikeTheModule(void*, _BdpMessage message) {
    char name[128] = {};
    uint64_t iterator = 0;
    std::size_t total = 0;
    for (const char* value = table.first_header(message, name, &iterator); value;
         value = table.next_header(message, name, &iterator))
        total += std::strlen(name) + std::strlen(value);
    _BdpBody body{};
    table.get_body(message, &body);
    if (body.kind == BDP_BODY_MEMORY) {
        // Touch every byte, as a scan would read them.
        const unsigned char* data = static_cast<const unsigned char*>(body.data);
        unsigned sum = 0;
        for (std::uint64_t i = 0; i < body.size; i += 64) sum += data[i];
        total += sum;
    }
    bytesSeen += total;
    return 1;
}

}  // namespace

int main() {
    char folder[] = "/tmp/bench-http-proxy-XXXXXX";
    if (!::mkdtemp(folder)) return 1;
    const std::string portFile = std::string(folder) + "/address";
    ::setenv("CORVANE_HTTP_PROXY_LISTEN", "127.0.0.1:0", 1);
    ::setenv("CORVANE_HTTP_PROXY_PORT_FILE", portFile.c_str(), 1);
    ::setenv("CORVANE_NETFILTER", "off", 1);
    Origin origin;
    _BdpCallbacks callbacks{};
    callbacks.on_message = ReadLikeTheModule;
    uint32_t version = BDP_INTERFACE_VERSION;
    const uint16_t port = origin.Port();
    const uint32_t limit = 1024 * 1024;
    BDP_PROXY_SET_OPTION("max_body_size", &limit);
    if (BDP_PROXY_INIT_C(&table, nullptr, &callbacks, &version, &port, 1) != BDP_SUCCESS) {
        std::fprintf(stderr, "INIT failed: %s\n", BDP_PROXY_LAST_ERROR());
        return 1;
    }
    std::string address;
    std::ifstream(portFile) >> address;
    const unsigned short proxy = static_cast<unsigned short>(std::stoi(address.substr(address.rfind(':') + 1)));

    struct Case {
        const char* name;
        std::size_t size;
        int count;
        double goal;
    };
    const Case cases[] = {{"(a) 1 KiB responses", 1024, 5000, 0.3},
                          {"(b) 512 KiB bodies offered", 512 * 1024, 300, 0.3},
                          {"(c) 20 MiB bodies streamed", 20 * 1024 * 1024, 15, 0.5}};
    for (const Case& one : cases) {
        double direct = 1e9, proxied = 1e9;
        for (int round = 0; round < 3; ++round) {
            direct = std::min(direct, Run(origin.Port(), origin.Port(), false, one.size, one.count));
            proxied = std::min(proxied, Run(proxy, origin.Port(), true, one.size, one.count));
        }
        const double ratio = direct / proxied;
        std::printf(
            "%-30s direct %9.1f req/s %9.1f MB/s | proxied %9.1f req/s %9.1f MB/s | ratio %.2f (goal %.1f) %s\n",
            one.name, one.count / direct, one.count * one.size / direct / 1e6, one.count / proxied,
            one.count * one.size / proxied / 1e6, ratio, one.goal, ratio >= one.goal ? "met" : "NOT MET");
        if (one.size == 1024)
            std::printf("%-30s added latency per small request: %.1f us\n", "", (proxied - direct) / one.count * 1e6);
    }
    BDP_PROXY_CLEANUP_C();
    std::remove(portFile.c_str());
    ::rmdir(folder);
    return bytesSeen > 0 ? 0 : 1;
}
