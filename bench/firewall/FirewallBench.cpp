// New TCP connections per second, and one 1 GiB transfer, to a server on a veth peer: (a) without a firewall
// table, (b) with the engine's table holding 200 address and port rules that the traffic passes through. Root
// only; everything happens in a private network namespace the program enters first.

#include "CorvaneTestSupport/NetworkNamespace.h"
#include "VendorSdk/Firewall.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

    void* library = ::dlopen(FIREWALL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "%s\n", ::dlerror());
        return 1;
    }
    const auto create = Bind<decltype(&FwCreate2)>(library, "FwCreate2");
    const auto initialize = Bind<decltype(&FwCore_Initialize)>(library, "FwCore_Initialize");
    const auto update = Bind<decltype(&FwCore_Update)>(library, "FwCore_Update");
    const auto destroy = Bind<decltype(&FwCore_Destroy)>(library, "FwCore_Destroy");
    const auto ruleList = Bind<decltype(&FwCore_getRuleList)>(library, "FwCore_getRuleList");
    const auto createRule = Bind<decltype(&FwCore_CreateRule)>(library, "FwCore_CreateRule");
    const auto addRule = Bind<decltype(&FwIContainer_FwIRule_Add)>(library, "FwIContainer_FwIRule_Add");
    const auto destroyRule = Bind<decltype(&FwIRule_Destroy)>(library, "FwIRule_Destroy");
    const auto setAction = Bind<decltype(&FwIRule_setAction)>(library, "FwIRule_setAction");
    const auto setProtocol = Bind<decltype(&FwIRule_setProtocol)>(library, "FwIRule_setProtocol");
    const auto remoteNetworks = Bind<decltype(&FwIRule_getRemoteNetworks)>(library, "FwIRule_getRemoteNetworks");
    const auto remotePorts = Bind<decltype(&FwIRule_getRemotePorts)>(library, "FwIRule_getRemotePorts");
    const auto addNetwork = Bind<decltype(&FwIContainer_FwNetwork_Add)>(library, "FwIContainer_FwNetwork_Add");
    const auto addPorts = Bind<decltype(&FwIContainer_FwPortRange_Add)>(library, "FwIContainer_FwPortRange_Add");
    const auto makeIpv4 = Bind<decltype(&FwMakeIpv4)>(library, "FwMakeIpv4");
    const auto setEnabled = Bind<decltype(&FwCore_setEnabled)>(library, "FwCore_setEnabled");
    const auto lastError = Bind<decltype(&FwGetLastErrorMessage)>(library, "FwGetLastErrorMessage");

    _FwCallbacks2 callbacks{};
    callbacks.size = sizeof(callbacks);
    void* core = nullptr;
    if (!create(&callbacks, u"bench", nullptr, &core) || !initialize(core)) {
        std::fprintf(stderr, "the firewall core did not start\n");
        return 1;
    }
    const auto clearRules = Bind<decltype(&FwIContainer_FwIRule_Clear)>(library, "FwIContainer_FwIRule_Clear");
    const auto process = Bind<decltype(&FwIRule_getProcess)>(library, "FwIRule_getProcess");
    const auto setPath = Bind<decltype(&FwIProcess_setPath)>(library, "FwIProcess_setPath");
    // (b): deny rules that the measured traffic passes through, for other addresses and ports than the server's.
    const auto addressAndPortRules = [&] {
        clearRules(ruleList(core));
        for (int index = 0; index < RuleCount; ++index) {
            void* rule = createRule(core, nullptr);
            setAction(rule, FW_ACTION_DENY);
            setProtocol(rule, 6);
            _FwNetwork network{};
            network.size = sizeof(network);
            makeIpv4(&network.ip, htonl((10u << 24) | (250u << 16) | static_cast<uint32_t>(index)));
            network.prefixLength = 128;
            addNetwork(remoteNetworks(rule), &network);
            _FwPortRange ports{sizeof(_FwPortRange), static_cast<uint16_t>(10000 + index),
                               static_cast<uint16_t>(10000 + index)};
            addPorts(remotePorts(rule), &ports);
            addRule(ruleList(core), rule);
            destroyRule(rule);
        }
    };
    // (c): one rule naming another program, so every new connection goes through the queue and the owner lookup.
    const auto programRule = [&] {
        clearRules(ruleList(core));
        void* rule = createRule(core, nullptr);
        setAction(rule, FW_ACTION_DENY);
        setPath(process(rule), u"/usr/bin/env");
        addRule(ruleList(core), rule);
        destroyRule(rule);
    };
    // The two cases take turns, and each keeps its best round, so that load from elsewhere on the machine weighs
    // on both alike.
    const auto apply = [&](int32_t enabled) {
        setEnabled(core, enabled);
        if (!update(core)) {
            char message[4096] = {};
            int32_t length = sizeof(message);
            lastError(core, message, &length);
            std::fprintf(stderr, "the table was not applied: %s\n", message);
            std::exit(1);
        }
    };
    const double seconds = 2.0;
    double connectionsWithout = 0, connectionsWith = 0, connectionsQueued = 0;
    double transferWithout = 1e9, transferWith = 1e9;
    for (int round = 0; round < 3; ++round) {
        apply(0);
        connectionsWithout = std::max(connectionsWithout, ConnectionsPerSecond(peer.PeerAddress(), seconds));
        transferWithout = std::min(transferWithout, TransferSeconds(peer.PeerAddress()));
        addressAndPortRules();
        apply(1);
        connectionsWith = std::max(connectionsWith, ConnectionsPerSecond(peer.PeerAddress(), seconds));
        transferWith = std::min(transferWith, TransferSeconds(peer.PeerAddress()));
        programRule();
        apply(1);
        connectionsQueued = std::max(connectionsQueued, ConnectionsPerSecond(peer.PeerAddress(), seconds));
    }
    destroy(core);

    std::printf("best of 3 rounds each, taking turns\n");
    std::printf("new connections/s: (a) no table %.0f, (b) %d rules %.0f, (b)/(a) %.3f (goal >= 0.9)\n",
                connectionsWithout, RuleCount, connectionsWith, connectionsWith / connectionsWithout);
    std::printf("new connections/s through the queue: (c) one program rule %.0f, (c)/(a) %.3f (goal >= 0.4)\n",
                connectionsQueued, connectionsQueued / connectionsWithout);
    std::printf("1 GiB transfer: (a) %.3f s, (b) %.3f s, (b)/(a) throughput %.3f (goal >= 0.95)\n", transferWithout,
                transferWith, transferWithout / transferWith);

    ::shutdown(connectListener, SHUT_RDWR);
    ::shutdown(transferListener, SHUT_RDWR);
    connectServer.join();
    transferServer.join();
    return 0;
}
