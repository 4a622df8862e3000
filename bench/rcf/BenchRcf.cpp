// Measures what the remote-call framework adds to a local round trip: a two-way call carrying a typical record
// each way, against a plain AF_UNIX stream ping-pong of exactly the bytes that call puts on the wire, with one
// thread (one connection) and with eight (eight connections).
//
//     bench_rcf [seconds per measurement, default 2]
//
// It prints calls per second, the mean latency of one round trip and the ratio of call to raw. Sockets go to a
// fresh temporary folder, removed at the end.

#include "RCF/RcfServer.h"

#include <boost/filesystem/operations.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace Bench {

struct ObjectStatus {
    enum Enum : std::int32_t { Clean = 1, Infected = 3 };
};

// Shaped like the detections and progress records the service sends: paths and names, numbers, an enumeration,
// a position.
struct ScanRecord {
    std::wstring path;
    std::wstring threatName;
    std::wstring engineText;
    std::uint64_t size = 0;
    std::uint32_t processId = 0;
    ObjectStatus::Enum status = ObjectStatus::Clean;
    double progress = 0;
    bool archive = false;

    // clang-format off
    void serialize(SF::Archive& ar) {
        ar & path & threatName & engineText & size & processId & status & progress & archive;
    }
    // clang-format on
};

RCF_BEGIN(IBench, "IBench")
RCF_METHOD_R1(1, ScanRecord, Scan, const ScanRecord&)
RCF_END(IBench)

class BenchService {
  public:
    ScanRecord Scan(const ScanRecord& record) {
        ScanRecord result = record;
        result.status = ObjectStatus::Infected;
        return result;
    }
};

ScanRecord TypicalRecord() {
    ScanRecord record;
    record.path = L"/home/anna/Downloads/setup-2024/program files/\u00e9diteur/bin/installer-helper.exe";
    record.threatName = L"Win32.Trojan.Agent.Generic";
    record.engineText = L"heuristic: packed executable";
    record.size = 1843712;
    record.processId = 4711;
    record.progress = 42.5;
    record.archive = true;
    return record;
}

template <class T>
std::size_t EncodedSize(const T& value) {
    std::string bytes;
    SF::Archive archive(bytes);
    // clang-format off
    archive & value;
    // clang-format on
    return bytes.size();
}

struct Result {
    double callsPerSecond = 0;
    double meanLatencyMicroseconds = 0;
};

// Runs `roundTrip` on `threads` threads for `seconds`, after a warm-up, and sums up.
Result Measure(int threads, double seconds, const std::function<std::function<void()>()>& makeRoundTrip) {
    std::atomic<bool> go{false};
    std::atomic<bool> stop{false};
    std::vector<std::uint64_t> counts(threads, 0);
    std::vector<std::thread> workers;
    std::atomic<int> ready{0};
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            std::function<void()> roundTrip = makeRoundTrip();
            for (int i = 0; i < 2000; ++i) roundTrip();
            ++ready;
            while (!go) std::this_thread::yield();
            std::uint64_t count = 0;
            while (!stop) {
                roundTrip();
                ++count;
            }
            counts[t] = count;
        });
    }
    while (ready < threads) std::this_thread::yield();
    const auto start = std::chrono::steady_clock::now();
    go = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (std::thread& worker : workers) worker.join();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::uint64_t total = 0;
    for (std::uint64_t count : counts) total += count;
    Result result;
    result.callsPerSecond = static_cast<double>(total) / elapsed;
    result.meanLatencyMicroseconds = elapsed * 1e6 * threads / static_cast<double>(total);
    return result;
}

void SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0) throw std::runtime_error("raw send failed");
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
}

bool ReceiveAll(int fd, char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t got = ::recv(fd, data, size, 0);
        if (got <= 0) return false;
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// A ping-pong server: reads a request of a known size, answers with a reply of a known size.
class RawServer {
  public:
    RawServer(const std::string& path, std::size_t requestSize, std::size_t replySize)
        : path_(path), requestSize_(requestSize), replySize_(replySize) {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = Address(path_);
        if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 64) != 0)
            throw std::runtime_error("couldn't listen on " + path_);
        acceptor_ = std::thread([this] {
            for (;;) {
                const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd < 0) return;
                connections_.emplace_back([this, fd] {
                    std::string request(requestSize_, '\0');
                    const std::string reply(replySize_, 'r');
                    while (ReceiveAll(fd, request.data(), request.size())) SendAll(fd, reply.data(), reply.size());
                    ::close(fd);
                });
            }
        });
    }
    ~RawServer() {
        ::shutdown(listener_, SHUT_RDWR);
        acceptor_.join();
        for (std::thread& connection : connections_) connection.join();
        ::close(listener_);
        ::unlink(path_.c_str());
    }

    static sockaddr_un Address(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        return address;
    }

  private:
    std::string path_;
    std::size_t requestSize_;
    std::size_t replySize_;
    int listener_;
    std::thread acceptor_;
    std::vector<std::thread> connections_;
};

}  // namespace Bench

int main(int argc, char** argv) {
    using namespace Bench;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;

    char folderTemplate[] = "/tmp/bench-rcf-XXXXXX";
    if (!::mkdtemp(folderTemplate)) return 2;
    const std::string root = folderTemplate;
    ::setenv("CORVANE_RPC_DIR", (root + "/rpc").c_str(), 1);

    const ScanRecord record = TypicalRecord();
    const std::string interfaceName = IBench::getInterfaceName();
    // Request: length, kind, request id, interface name, method id, the record. Reply: length, status, request
    // id, the record.
    const std::size_t requestSize = 4 + 1 + 4 + 4 + interfaceName.size() + 4 + EncodedSize(record);
    const std::size_t replySize = 4 + 1 + 4 + EncodedSize(record);

    BenchService service;
    const std::wstring pipe = L"{BE4C0000-0000-4000-8000-000000000001}";
    RCF::RcfServer server{RCF::Win32NamedPipeEndpoint(pipe)};
    server.bind<IBench>(service);
    server.start();

    const std::string rawPath = root + "/raw";
    RawServer raw(rawPath, requestSize, replySize);

    auto makeCall = [&] {
        auto client = std::make_shared<RcfClient<IBench>>(RCF::Win32NamedPipeEndpoint(pipe));
        return std::function<void()>([client, record] {
            const ScanRecord answer = client->Scan(record);
            if (answer.status != ObjectStatus::Infected) std::abort();
        });
    };
    auto makeRaw = [&] {
        struct Socket {
            int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ~Socket() { ::close(fd); }
        };
        auto socket = std::make_shared<Socket>();
        const sockaddr_un address = RawServer::Address(rawPath);
        if (::connect(socket->fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            std::perror("raw connect");
            std::abort();
        }
        auto request = std::make_shared<std::string>(requestSize, 'q');
        auto reply = std::make_shared<std::string>(replySize, '\0');
        return std::function<void()>([socket, request, reply] {
            SendAll(socket->fd, request->data(), request->size());
            if (!ReceiveAll(socket->fd, reply->data(), reply->size())) std::abort();
        });
    };

    std::printf("record: %zu bytes encoded; request frame %zu bytes, reply frame %zu bytes; %.1f s per run\n\n",
                EncodedSize(record), requestSize, replySize, seconds);
    std::printf("%-26s %8s %14s %18s\n", "", "threads", "calls/s", "mean latency (us)");
    for (const int threads : {1, 8}) {
        const Result rawResult = Measure(threads, seconds, makeRaw);
        const Result callResult = Measure(threads, seconds, makeCall);
        std::printf("%-26s %8d %14.0f %18.2f\n", "raw socket ping-pong", threads, rawResult.callsPerSecond,
                    rawResult.meanLatencyMicroseconds);
        std::printf("%-26s %8d %14.0f %18.2f\n", "two-way call with record", threads, callResult.callsPerSecond,
                    callResult.meanLatencyMicroseconds);
        std::printf("%-26s %8d %14.2fx %17.2fx\n\n", "ratio call / raw", threads,
                    rawResult.callsPerSecond / callResult.callsPerSecond,
                    callResult.meanLatencyMicroseconds / rawResult.meanLatencyMicroseconds);
    }

    server.stop();
    boost::system::error_code ignored;
    boost::filesystem::remove_all(root, ignored);
    return 0;
}
