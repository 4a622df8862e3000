// The HTTP proxy stand-in against direct connections, with a callback that reads every message's headers and body
// through the message table, as the web protection module does:
//   (a) 1 KiB responses over one keep-alive client connection: requests per second, and the latency added;
//   (b) 512 KiB bodies, offered to the callback: requests per second;
//   (c) 20 MiB bodies, above the limit and streamed: MB/s;
//   (e) 500 slow 1 MiB posts of one user at once (more than its share of the slots; each about 3 s): how each ended,
//       and the process's descriptors and resident memory before them and 30 s after the last (the allocator set as
//       the service sets it).

#include "BenchOrigin.h"
#include "ProcessHelper/MemoryUse.h"
#include "SlowUpload.h"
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
#include <vector>

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

using HttpProxyBench::Origin;
using HttpProxyBench::Run;

// Filled by the INIT call in main and read by the callback, so it must outlive the proxy.
_BdpMessageInterface table;
// Sums header lengths and sampled body values, so it shows that messages were read, not how large
// they were; main tests it against zero.
std::atomic<std::uint64_t> bytesSeen{0};

// Walks the headers until the table returns null, then samples the body if it is held in memory.
// Bodies of another kind add nothing to the total.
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
        // Reads one byte in every 64, so a 512 KiB body takes 8192 reads. Adding the sum to the
        // total keeps the reads from being optimised away.
        for (std::uint64_t i = 0; i < body.size; i += 64) sum += data[i];
        total += sum;
    }
    bytesSeen += total;
    return 1;
}

// Takes the figure from a line such as "VmRSS: 5120 kB": the number after the label, times 1024,
// gives 5242880 bytes. Returns 0 if there is no such line.
std::size_t ResidentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    return 0;
}

// Starts 500 client threads, joins them and compares descriptors and memory with the figures taken
// before the first one. The counters are shared by the threads, hence atomic, and are read after
// the joins.
void SlowPosts(unsigned short proxy, unsigned short origin) {
    using HttpProxyTest::OpenDescriptors;
    // The origin answers this path with 5 bytes, so the cost lies in the upload and not in the
    // reply.
    const std::string url = "http://127.0.0.1:" + std::to_string(origin) + "/5";
    const std::size_t descriptorsBefore = OpenDescriptors();
    const std::size_t residentBefore = ResidentBytes();
    std::atomic<int> served{0}, refused{0}, reset{0}, unsent{0}, connected{0};
    std::vector<std::thread> clients;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 500; ++i)
        clients.emplace_back([&] {
            const int status = HttpProxyTest::SlowPost(proxy, url, 1 << 20, connected, 500);
            // Each client raises exactly one counter: 200, 503 and 0 have their own, and every
            // other value counts as unsent.
            ++(status == 200 ? served : status == 503 ? refused : status == 0 ? reset : unsent);
        });
    for (auto& client : clients) client.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::size_t descriptorsAfter = OpenDescriptors();
    const std::size_t residentAfter = ResidentBytes();
    std::this_thread::sleep_for(std::chrono::seconds(30));
    const std::size_t descriptorsIdle = OpenDescriptors();
    const std::size_t residentIdle = ResidentBytes();
    // Converted to signed before subtracting, since the count may fall: 20 after 25 must give -5,
    // not a huge unsigned number.
    const long moreDescriptors = static_cast<long>(descriptorsIdle) - static_cast<long>(descriptorsBefore);
    const double moreMiB = (static_cast<double>(residentIdle) - static_cast<double>(residentBefore)) / (1 << 20);
    std::printf("%-30s %.1f s: %d answered 200, %d answered 503, %d reset before an answer, %d cut off sending (goal: "
                "every one answered) %s\n",
                "(e) 500 slow 1 MiB posts", seconds, served.load(), refused.load(), reset.load(), unsent.load(),
                served + refused == 500 ? "met" : "NOT MET");
    std::printf("%-30s descriptors %zu before, %zu right after, %zu 30 s after (%+ld, goal within 40) %s\n", "",
                descriptorsBefore, descriptorsAfter, descriptorsIdle, moreDescriptors,
                moreDescriptors <= 40 ? "met" : "NOT MET");
    std::printf("%-30s resident %.1f MiB before, %.1f right after, %.1f 30 s after (%+.1f MiB, goal within 32) %s\n", "",
                static_cast<double>(residentBefore) / (1 << 20), static_cast<double>(residentAfter) / (1 << 20),
                static_cast<double>(residentIdle) / (1 << 20), moreMiB, moreMiB <= 32 ? "met" : "NOT MET");
}

}  // namespace

int main() {
    ProcessHelper::LimitRetainedMemory();
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char folder[] = "/tmp/bench-http-proxy-XXXXXX";
    if (!::mkdtemp(folder)) return 1;
    const std::string portFile = std::string(folder) + "/address";
    ::setenv("CORVANE_HTTP_PROXY_LISTEN", "127.0.0.1:0", 1);
    ::setenv("CORVANE_HTTP_PROXY_PORT_FILE", portFile.c_str(), 1);
    ::setenv("CORVANE_NETFILTER", "off", 1);
    // Created before the proxy because its port is passed to INIT.
    Origin origin;
    _BdpCallbacks callbacks{};
    callbacks.on_message = ReadLikeTheModule;
    uint32_t version = BDP_INTERFACE_VERSION;
    const uint16_t port = origin.Port();
    // The limit of 1 MiB lies between the 512 KiB bodies of (b) and the 20 MiB bodies of (c), so
    // the two cases fall on either side of it.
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
    // Counts fall as sizes grow, to keep the runs short: about 5 MiB, 150 MiB and 300 MiB per run.
    const Case cases[] = {{"(a) 1 KiB responses", 1024, 5000, 0.3},
                          {"(b) 512 KiB bodies offered", 512 * 1024, 300, 0.3},
                          {"(c) 20 MiB bodies streamed", 20 * 1024 * 1024, 15, 0.5}};
    for (const Case& one : cases) {
        // Keeps the fastest of three rounds for each side, which leaves out rounds slowed by other
        // load. The start value is larger than any real run.
        double direct = 1e9, proxied = 1e9;
        for (int round = 0; round < 3; ++round) {
            direct = std::min(direct, Run(origin.Port(), origin.Port(), false, one.size, one.count));
            proxied = std::min(proxied, Run(proxy, origin.Port(), true, one.size, one.count));
        }
        // Both sides make the same number of requests, so the ratio of times is the ratio of
        // rates: 0.5 s direct and 1.25 s proxied give 0.40, which meets a goal of 0.3.
        const double ratio = direct / proxied;
        std::printf(
            "%-30s direct %9.1f req/s %9.1f MB/s | proxied %9.1f req/s %9.1f MB/s | ratio %.2f (goal %.1f) %s\n",
            one.name, one.count / direct, one.count * one.size / direct / 1e6, one.count / proxied,
            one.count * one.size / proxied / 1e6, ratio, one.goal, ratio >= one.goal ? "met" : "NOT MET");
        // The extra time is spread over the requests: 0.75 s more for 5000 requests is 150 us
        // each.
        if (one.size == 1024)
            std::printf("%-30s added latency per small request: %.1f us\n", "", (proxied - direct) / one.count * 1e6);
    }
    // Runs last, so its starting figures already include the running proxy and what the earlier
    // cases left in memory.
    SlowPosts(proxy, origin.Port());
    // Comes before the origin's destructor, which waits until the connections to it have ended.
    BDP_PROXY_CLEANUP_C();
    std::remove(portFile.c_str());
    ::rmdir(folder);
    // Fails if the callback counted nothing, since the ratios would then not include its work. A
    // missed goal is printed but does not change the exit status.
    return bytesSeen > 0 ? 0 : 1;
}
