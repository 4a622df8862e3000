// New TCP connections per second, and one 1 GiB transfer, to a server on a veth peer: (a) without a firewall
// table, (b) with the engine's table holding 200 address and port rules that the traffic passes through, (c) with
// one rule naming another program, so that every new connection goes through the queue, and (d), when another
// build of the library is named, (c) through that one: the queue road's cost before and after a change, side by
// side. Connections are made by one program, and by eight programs (processes) at once. The cases take turns in
// every round, and every ratio is taken against the baseline of its own round, so that load from elsewhere weighs
// on both sides alike; the median and the spread of the rounds are printed. Root only; everything happens in a
// private network namespace the program enters first.

#include "CorvaneTestSupport/NetworkNamespace.h"
#include "VendorSdk/Firewall.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
const unsigned short ConnectPort = 7000;
const unsigned short TransferPort = 7001;
const std::size_t TransferBytes = std::size_t(1) << 30;

template <class Function>
Function Bind(void* library, const char* name) {
    void* entry = ::dlsym(library, name);
    if (!entry) {
        std::fprintf(stderr, "no entry point %s\n", name);
        std::exit(1);
    }
    return reinterpret_cast<Function>(entry);
}

// One build of the firewall library, its entry points bound by name, and its core while started.
class Engine {
  public:
    explicit Engine(const char* path) : library_(::dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
        if (!library_) {
            std::fprintf(stderr, "%s\n", ::dlerror());
            std::exit(1);
        }
    }

    void Start() {
        _FwCallbacks2 callbacks{};
        callbacks.size = sizeof(callbacks);
        if (!create_(&callbacks, u"bench", nullptr, &core_) || !initialize_(core_)) {
            std::fprintf(stderr, "the firewall core did not start\n");
            std::exit(1);
        }
    }
    void Stop() {
        destroy_(core_);
        core_ = nullptr;
    }

    // (b): deny rules that the measured traffic passes through, for other addresses and ports than the server's.
    void AddressAndPortRules(int count) {
        clearRules_(ruleList_(core_));
        for (int index = 0; index < count; ++index) {
            void* rule = createRule_(core_, nullptr);
            setAction_(rule, FW_ACTION_DENY);
            setProtocol_(rule, 6);
            _FwNetwork network{};
            network.size = sizeof(network);
            makeIpv4_(&network.ip, htonl((10u << 24) | (250u << 16) | static_cast<uint32_t>(index)));
            network.prefixLength = 128;
            addNetwork_(remoteNetworks_(rule), &network);
            _FwPortRange ports{sizeof(_FwPortRange), static_cast<uint16_t>(10000 + index),
                               static_cast<uint16_t>(10000 + index)};
            addPorts_(remotePorts_(rule), &ports);
            addRule_(ruleList_(core_), rule);
            destroyRule_(rule);
        }
    }
    // (c): one rule naming another program, so every new connection goes through the queue and the owner lookup.
    void ProgramRule() {
        clearRules_(ruleList_(core_));
        void* rule = createRule_(core_, nullptr);
        setAction_(rule, FW_ACTION_DENY);
        setPath_(process_(rule), u"/usr/bin/env");
        addRule_(ruleList_(core_), rule);
        destroyRule_(rule);
    }
    void Apply(int32_t enabled) {
        setEnabled_(core_, enabled);
        if (!update_(core_)) {
            char message[4096] = {};
            int32_t length = sizeof(message);
            lastError_(core_, message, &length);
            std::fprintf(stderr, "the table was not applied: %s\n", message);
            std::exit(1);
        }
    }

  private:
    template <class Function>
    Function Bound(const char* name) const {
        return Bind<Function>(library_, name);
    }

    void* library_;
    void* core_ = nullptr;
    // Each entry point bound by its name.
#define CORVANE_BENCH_BOUND(member, entry) decltype(&entry) member = Bound<decltype(&entry)>(#entry)
    CORVANE_BENCH_BOUND(create_, FwCreate2);
    CORVANE_BENCH_BOUND(initialize_, FwCore_Initialize);
    CORVANE_BENCH_BOUND(update_, FwCore_Update);
    CORVANE_BENCH_BOUND(destroy_, FwCore_Destroy);
    CORVANE_BENCH_BOUND(ruleList_, FwCore_getRuleList);
    CORVANE_BENCH_BOUND(createRule_, FwCore_CreateRule);
    CORVANE_BENCH_BOUND(addRule_, FwIContainer_FwIRule_Add);
    CORVANE_BENCH_BOUND(destroyRule_, FwIRule_Destroy);
    CORVANE_BENCH_BOUND(setAction_, FwIRule_setAction);
    CORVANE_BENCH_BOUND(setProtocol_, FwIRule_setProtocol);
    CORVANE_BENCH_BOUND(remoteNetworks_, FwIRule_getRemoteNetworks);
    CORVANE_BENCH_BOUND(remotePorts_, FwIRule_getRemotePorts);
    CORVANE_BENCH_BOUND(addNetwork_, FwIContainer_FwNetwork_Add);
    CORVANE_BENCH_BOUND(addPorts_, FwIContainer_FwPortRange_Add);
    CORVANE_BENCH_BOUND(makeIpv4_, FwMakeIpv4);
    CORVANE_BENCH_BOUND(setEnabled_, FwCore_setEnabled);
    CORVANE_BENCH_BOUND(lastError_, FwGetLastErrorMessage);
    CORVANE_BENCH_BOUND(clearRules_, FwIContainer_FwIRule_Clear);
    CORVANE_BENCH_BOUND(process_, FwIRule_getProcess);
    CORVANE_BENCH_BOUND(setPath_, FwIProcess_setPath);
#undef CORVANE_BENCH_BOUND
};

// Accepts and closes, or accepts and reads everything, until the listening socket is shut down.
void Serve(int listener, bool drain) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) return;
        if (drain)
            while (::read(connection, buffer.data(), buffer.size()) > 0) {
            }
        ::close(connection);
    }
}

double ConnectionsPerSecond(const char* address, double seconds) {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(ConnectPort);
    ::inet_pton(AF_INET, address, &where.sin_addr);
    const Clock::time_point start = Clock::now();
    long made = 0;
    while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const linger abort{1, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
        if (::connect(socket, reinterpret_cast<const sockaddr*>(&where), sizeof(where)) == 0) ++made;
        ::close(socket);
    }
    return made / std::chrono::duration<double>(Clock::now() - start).count();
}

// Connections per second made by `programs` processes at once, each connecting one after the other.
double ConnectionsPerSecondByPrograms(const char* address, double seconds, int programs) {
    if (programs == 1) return ConnectionsPerSecond(address, seconds);
    std::vector<std::pair<pid_t, int>> children;
    for (int index = 0; index < programs; ++index) {
        int result[2];
        if (::pipe2(result, O_CLOEXEC) != 0) std::exit(1);
        const pid_t child = ::fork();
        if (child == 0) {
            const double rate = ConnectionsPerSecond(address, seconds);
            ::write(result[1], &rate, sizeof rate);
            ::_exit(0);
        }
        ::close(result[1]);
        children.emplace_back(child, result[0]);
    }
    double total = 0;
    for (const auto& [child, result] : children) {
        double rate = 0;
        if (::read(result, &rate, sizeof rate) == sizeof rate) total += rate;
        ::close(result);
        ::waitpid(child, nullptr, 0);
    }
    return total;
}

struct Spread {
    double median = 0, low = 0, high = 0;
};

Spread SpreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    Spread spread;
    spread.low = values.front();
    spread.high = values.back();
    const std::size_t middle = values.size() / 2;
    spread.median = values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    return spread;
}

double TransferSeconds(const char* address) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (!CorvaneTestSupport::ConnectTcp(socket, address, TransferPort, 2000)) {
        std::fprintf(stderr, "the transfer could not connect\n");
        std::exit(1);
    }
    std::vector<char> buffer(1 << 20, 'x');
    const Clock::time_point start = Clock::now();
    std::size_t sent = 0;
    while (sent < TransferBytes) {
        const ssize_t written = ::send(socket, buffer.data(), buffer.size(), MSG_NOSIGNAL);
        if (written <= 0) break;
        sent += static_cast<std::size_t>(written);
    }
    ::shutdown(socket, SHUT_WR);
    char end;
    while (::read(socket, &end, 1) > 0) {
    }
    ::close(socket);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    // The number of rules may be given, to tell the rules' share of the cost from the table's own.
    const int RuleCount = argc > 1 ? std::atoi(argv[1]) : 200;
    if (::geteuid() != 0) {
        std::fprintf(stderr, "bench_firewall needs root\n");
        return 1;
    }
    CorvaneTestSupport::RecordStartingNetworkNamespace();
    std::string error;
    if (!CorvaneTestSupport::EnterPrivateNetworkNamespace(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    ::setenv("CORVANE_NETFILTER", "on", 1);
    std::printf("in a private network namespace, with a veth peer (10.200.0.2)\n");
    CorvaneTestSupport::PeerNamespace peer;
    if (!peer.Ready()) {
        std::fprintf(stderr, "%s\n", peer.Failure().c_str());
        return 1;
    }
    const int connectListener =
        CorvaneTestSupport::ListenTcp(peer.Socket(AF_INET, SOCK_STREAM), "0.0.0.0", ConnectPort);
    const int transferListener =
        CorvaneTestSupport::ListenTcp(peer.Socket(AF_INET, SOCK_STREAM), "0.0.0.0", TransferPort);
    std::thread connectServer(Serve, connectListener, false);
    std::thread transferServer(Serve, transferListener, true);

    Engine engine(FIREWALL_LIBRARY);
    std::optional<Engine> baseline;
    if (argc > 3) baseline.emplace(argv[3]);
    engine.Start();
    const double seconds = 2.0;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const int programs = 8;
    // Per round: the rates, and each case's ratio to the baseline of that round.
    std::vector<double> without1, without8, with1, queued1, queued8, transferWithout, transferWith;
    std::vector<double> table1, queue1, queue8, transfer;
    std::vector<double> before1, before8, sameQueue1, sameQueue8;
    for (int round = 0; round < rounds; ++round) {
        engine.Apply(0);
        without1.push_back(ConnectionsPerSecondByPrograms(peer.PeerAddress(), seconds, 1));
        without8.push_back(ConnectionsPerSecondByPrograms(peer.PeerAddress(), seconds, programs));
        transferWithout.push_back(TransferSeconds(peer.PeerAddress()));
        engine.AddressAndPortRules(RuleCount);
        engine.Apply(1);
        with1.push_back(ConnectionsPerSecondByPrograms(peer.PeerAddress(), seconds, 1));
        transferWith.push_back(TransferSeconds(peer.PeerAddress()));
        // (d) takes its turn before (c) every other round, so that neither always follows the transfer.
        const bool baselineFirst = baseline && round % 2 == 1;
        const auto throughBaseline = [&] {
            // One core at a time: both would own the same table and queue.
            engine.Stop();
            baseline->Start();
            baseline->ProgramRule();
            baseline->Apply(1);
            before1.push_back(ConnectionsPerSecondByPrograms(peer.PeerAddress(), seconds, 1));
            before8.push_back(ConnectionsPerSecondByPrograms(peer.PeerAddress(), seconds, programs));
            baseline->Stop();
            engine.Start();
        };
        if (baselineFirst) throughBaseline();
        engine.ProgramRule();
        engine.Apply(1);
        queued1.push_back(ConnectionsPerSecondByPrograms(peer.PeerAddress(), seconds, 1));
        queued8.push_back(ConnectionsPerSecondByPrograms(peer.PeerAddress(), seconds, programs));
        if (baseline && !baselineFirst) throughBaseline();
        if (baseline) {
            sameQueue1.push_back(queued1.back() / before1.back());
            sameQueue8.push_back(queued8.back() / before8.back());
        }
        table1.push_back(with1.back() / without1.back());
        queue1.push_back(queued1.back() / without1.back());
        queue8.push_back(queued8.back() / without8.back());
        transfer.push_back(transferWithout.back() / transferWith.back());
        std::printf(
            "round %d: (a) %.0f/s, %d programs %.0f/s; (b) %.0f/s; (c) %.0f/s, %d programs %.0f/s; "
            "transfer (a) %.3f s (b) %.3f s\n",
            round + 1, without1.back(), programs, without8.back(), with1.back(), queued1.back(), programs,
            queued8.back(), transferWithout.back(), transferWith.back());
        if (baseline)
            std::printf("round %d: (d) %.0f/s, %d programs %.0f/s\n", round + 1, before1.back(), programs,
                        before8.back());
    }
    engine.Stop();

    std::FILE* load = std::fopen("/proc/loadavg", "r");
    double loadAverage = 0;
    if (load) {
        if (std::fscanf(load, "%lf", &loadAverage) != 1) loadAverage = 0;
        std::fclose(load);
    }
    const auto line = [](const char* what, const std::vector<double>& rates) {
        const Spread spread = SpreadOf(rates);
        std::printf("  %s: median %.0f/s (%.0f-%.0f)\n", what, spread.median, spread.low, spread.high);
    };
    const auto ratio = [](const char* what, const std::vector<double>& ratios, double goal) {
        const Spread spread = SpreadOf(ratios);
        std::printf("  %s: median %.3f (%.3f-%.3f), goal >= %.2f: %s\n", what, spread.median, spread.low, spread.high,
                    goal, spread.median >= goal ? "met" : "not met");
    };
    std::printf("%d rounds taking turns, ratios against the same round's baseline (load average %.1f)\n", rounds,
                loadAverage);
    line("(a) no table, one program", without1);
    line("(a) no table, 8 programs", without8);
    line("(b) the rules, one program", with1);
    line("(c) queue, one program", queued1);
    line("(c) queue, 8 programs", queued8);
    ratio("new connections (b)/(a) with the table", table1, 0.9);
    ratio("new connections (c)/(a) through the queue, one program", queue1, 0.4);
    ratio("new connections (c)/(a) through the queue, 8 programs", queue8, 0.3);
    ratio("1 GiB transfer throughput (b)/(a)", transfer, 0.95);
    if (baseline) {
        std::printf("(d) is the library %s\n", argv[3]);
        line("(d) queue, one program", before1);
        line("(d) queue, 8 programs", before8);
        ratio("new connections (c)/(d) through the queue against the other build, one program", sameQueue1, 0.95);
        ratio("new connections (c)/(d) through the queue against the other build, 8 programs", sameQueue8, 0.95);
    }

    ::shutdown(connectListener, SHUT_RDWR);
    ::shutdown(transferListener, SHUT_RDWR);
    connectServer.join();
    transferServer.join();
    return 0;
}
