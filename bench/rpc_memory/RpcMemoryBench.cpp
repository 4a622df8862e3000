// The service's resident memory under hostile and under large calls from unprivileged users: the real service from a
// copy of the install tree on a private data folder, driven over its real sockets by client processes that run as
// nobody. Prints the resident memory before, at its peak, right after and after an idle pause. Needs root (to start
// the service and to drop the clients to nobody).
//
//     bench_rpc_memory [mutated inputs in all] [mutated inputs per interface] [idle seconds] [clients of the mutated
//     inputs in all]
//
// CORVANE_BENCH_INSTALL_ROOT names another build's install tree to run instead of this build's.
//
// Mutated calls: for every method of every interface, its arguments as a client would encode them (each value at
// its default) and the inputs of the argument fuzz target's corpus, then mutated as the attacker did: bit flips,
// boundary counts (0, 1, 0x7F, 0x80, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF) written over a value, cut short, lengthened,
// texts with NUL, invalid UTF-8 and surrogates spliced in. Large calls: well-formed calls carrying a 5 MiB text.

#include "CorvaneServiceKernel/PipeName.h"
#include "CorvaneServiceKernel/RemoteInterfaceHeaders.h"
#include "CorvaneServiceKernel/RemoteInterfaces.h"
#include "CorvaneTestSupport/RunRoot.h"
#include "InstalledService.h"
#include "RCF/Endpoint.h"
#include "RCF/RcfInitDeinit.h"
#include "RCF/ServerStub.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = boost::filesystem;
using namespace CorvaneServiceKernel;
using IntegrationTests::ConnectLocal;
using IntegrationTests::PeerPid;
using IntegrationTests::ResidentBytes;
using Clock = std::chrono::steady_clock;

struct Method {
    std::int32_t id = 0;
    std::string arguments;  // each argument at its default, as a client encodes it
};

struct Interface {
    std::string name;
    std::string socket;
    std::vector<Method> methods;
};

template <class R, class... A>
std::string DefaultArguments(RCF::Detail::Signature<R, A...>*) {
    std::tuple<std::decay_t<A>...> values;
    std::string bytes;
    SF::Archive out(bytes);
    std::apply([&out](auto&... value) { ((void)(out & value), ...); }, values);
    return bytes;
}

template <class Client, int Id>
void AddMethod(std::vector<Method>& methods) {
    if constexpr (Client::rcfDeclared(RCF::Detail::MethodId<Id>()))
        methods.push_back(
            {Id, DefaultArguments(static_cast<decltype(Client::rcfSignature(RCF::Detail::MethodId<Id>()))>(nullptr))});
}

template <class I, std::size_t... Id>
Interface Describe(std::index_sequence<Id...>) {
    Interface described;
    described.name = I::getInterfaceName();
    described.socket = RCF::Win32NamedPipeEndpoint(PipeName<I>()).getSocketPath();
    (AddMethod<RcfClient<I>, static_cast<int>(Id)>(described.methods), ...);
    return described;
}

// Every row of the interface table, in the argument fuzz target's order (by name), whose corpus names an interface by
// its place in it.
std::vector<Interface> Interfaces() {
#define CORVANE_BENCH_INTERFACE(Name, member, attach, creator) \
    Describe<IRpc##Name>(std::make_index_sequence<RCF::Detail::MaxMethodId + 1>()),
    std::vector<Interface> interfaces = {CORVANE_REMOTE_INTERFACES(CORVANE_BENCH_INTERFACE)};
#undef CORVANE_BENCH_INTERFACE
    std::sort(interfaces.begin(), interfaces.end(),
              [](const Interface& a, const Interface& b) { return a.name < b.name; });
    return interfaces;
}

// The argument fuzz target's corpus as seeds: [interface][method's place][arguments].
void AddCorpusSeeds(std::vector<Interface>& interfaces) {
    const fs::path corpus = CORVANE_RPC_ARGUMENT_CORPUS;
    if (!fs::is_directory(corpus)) return;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        std::ifstream in(entry.path().string(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.size() < 2) continue;
        Interface& target = interfaces[static_cast<unsigned char>(bytes[0]) % interfaces.size()];
        const Method& method = target.methods[static_cast<unsigned char>(bytes[1]) % target.methods.size()];
        target.methods.push_back({method.id, bytes.substr(2)});
    }
}

void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4 && at + i < bytes.size(); ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

std::string Mutate(std::string bytes, std::mt19937& random) {
    static const std::uint32_t boundaries[] = {0, 1, 0x7f, 0x80, 0xffff, 0x7fffffff, 0xffffffff};
    static const std::string oddTexts[] = {std::string("a\0b", 3), "\xff\xfe",        "\xed\xa0\x80", "\xc0\x80",
                                           std::string(1000, 'x'), "\xf4\x90\x80\x80"};
    const int steps = 1 + static_cast<int>(random() % 4);
    for (int step = 0; step < steps; ++step) {
        switch (random() % 5) {
            case 0:
                if (!bytes.empty()) bytes[random() % bytes.size()] ^= static_cast<char>(1u << (random() % 8));
                break;
            case 1:
                if (!bytes.empty()) PutU32(bytes, random() % bytes.size(), boundaries[random() % 7]);
                break;
            case 2:
                if (!bytes.empty()) bytes.resize(random() % bytes.size());
                break;
            case 3: {
                // A count that promises a text, and the text.
                const std::string& text = oddTexts[random() % 6];
                std::string value(4, '\0');
                PutU32(value, 0, static_cast<std::uint32_t>(text.size()));
                bytes.insert(bytes.empty() ? 0 : random() % bytes.size(), value + text);
                break;
            }
            default:
                // Mostly a few bytes; now and then enough that a boundary count can be backed by data.
                bytes.append(random() % 8 == 0 ? 64 * 1024 : random() % 64, static_cast<char>(random()));
        }
    }
    return bytes;
}

std::string Request(std::uint32_t requestId, const std::string& name, std::int32_t methodId,
                    const std::string& arguments) {
    std::string body;
    SF::Archive out(body);
    const std::uint8_t twoWay = 1;
    std::string copy = name;
    out& twoWay& requestId& copy& methodId;
    body += arguments;
    std::string frame(4, '\0');
    PutU32(frame, 0, static_cast<std::uint32_t>(body.size()));
    return frame + body;
}

bool SendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        pollfd descriptor{fd, POLLOUT, 0};
        if (::poll(&descriptor, 1, 10000) <= 0) return false;
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EAGAIN) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads one whole reply frame; false when the connection ended or nothing came within the time.
bool ReadReply(int fd, int timeoutMs) {
    std::string buffer;
    char chunk[65536];
    for (;;) {
        if (buffer.size() >= 4) {
            const auto* b = reinterpret_cast<const unsigned char*>(buffer.data());
            const std::size_t length = b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::size_t>(b[3]) << 24;
            if (buffer.size() >= 4 + length) return true;
        }
        pollfd descriptor{fd, POLLIN, 0};
        if (::poll(&descriptor, 1, timeoutMs) <= 0) return false;
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

// Samples the service's resident memory every 20 ms and keeps the most it saw.
class PeakSampler {
  public:
    explicit PeakSampler(pid_t pid)
        : pid_(pid), thread_([this] {
              while (!stop_) {
                  peak_ = std::max<std::size_t>(peak_, ResidentBytes(pid_));
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    ~PeakSampler() {
        stop_ = true;
        thread_.join();
    }
    std::size_t Peak() const { return std::max<std::size_t>(peak_, ResidentBytes(pid_)); }

  private:
    pid_t pid_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> peak_{0};
    std::thread thread_;
};

// Runs `work(client)` in `clients` processes as nobody at once and waits for them all.
template <class Work>
void RunClients(int clients, uid_t uid, gid_t gid, Work work) {
    std::vector<pid_t> children;
    for (int client = 0; client < clients; ++client) {
        const pid_t child = ::fork();
        if (child == 0) {
            const gid_t groups[] = {gid};
            if (::setgroups(1, groups) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(10);
            work(client);
            ::_exit(0);
        }
        if (child > 0) children.push_back(child);
    }
    for (const pid_t child : children) ::waitpid(child, nullptr, 0);
}

// `inputs` mutated calls spread over `clients` clients, each keeping a connection per interface.
void MutatedCalls(const std::vector<const Interface*>& targets, std::size_t inputs, int clients, uid_t uid, gid_t gid) {
    RunClients(clients, uid, gid, [&](int client) {
        std::mt19937 random(static_cast<std::uint32_t>(client * 7919 + inputs));
        std::vector<int> connections(targets.size(), -1);
        for (std::size_t i = client; i < inputs; i += static_cast<std::size_t>(clients)) {
            const std::size_t t = random() % targets.size();
            const Interface& target = *targets[t];
            const Method& method = target.methods[random() % target.methods.size()];
            int& fd = connections[t];
            if (fd < 0) fd = ConnectLocal(target.socket);
            if (fd < 0) continue;
            const std::string frame =
                Request(static_cast<std::uint32_t>(i + 1), target.name, method.id, Mutate(method.arguments, random));
            if (!SendAll(fd, frame) || !ReadReply(fd, 5000)) {
                ::close(fd);
                fd = -1;
            }
        }
        for (const int fd : connections)
            if (fd >= 0) ::close(fd);
    });
}

// Each of `clients` programs identifies itself on every interface, turns that connection into its callback
// connection, as the desktop does to receive events, and ends without a word.
void CallbackConnections(const std::vector<const Interface*>& targets, int clients, uid_t uid, gid_t gid) {
    RunClients(clients, uid, gid, [&](int) {
        std::string identify(4, '\0');
        PutU32(identify, 0, static_cast<std::uint32_t>(::getpid()));
        std::string path = "/bench/program";
        SF::Archive out(identify);
        out& path;
        for (const Interface* target : targets) {
            const int fd = ConnectLocal(target->socket);
            if (fd < 0) continue;
            // The request kind is the body's first byte: 4 asks to turn the connection around.
            std::string turn = Request(2, target->name, 0, std::string());
            turn[4] = 4;
            if (SendAll(fd, Request(1, target->name, 0, identify)) && ReadReply(fd, 5000) && SendAll(fd, turn))
                ReadReply(fd, 5000);
            // Left open until the program ends, as a program that is killed leaves it.
        }
    });
}

// `calls` well-formed calls each from `clients` clients carrying a 5 MiB text (IRpcScanner's Identify: a process
// id and a program path).
void LargeCalls(const Interface& scanner, int clients, int calls, uid_t uid, gid_t gid) {
    const std::string text(5 * 1024 * 1024, 'm');
    std::string arguments(8, '\0');
    PutU32(arguments, 0, static_cast<std::uint32_t>(::getpid()));
    PutU32(arguments, 4, static_cast<std::uint32_t>(text.size()));
    arguments += text;
    RunClients(clients, uid, gid, [&](int) {
        const int fd = ConnectLocal(scanner.socket);
        for (int call = 0; call < calls && fd >= 0; ++call) {
            if (!SendAll(fd, Request(static_cast<std::uint32_t>(call + 1), scanner.name, 0, arguments)) ||
                !ReadReply(fd, 30000))
                break;
        }
        if (fd >= 0) ::close(fd);
    });
}

double MiB(std::size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// The service's open descriptors.
long Descriptors(pid_t pid) {
    long count = 0;
    const fs::path folder = "/proc/" + std::to_string(pid) + "/fd";
    boost::system::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) ++count;
    return count;
}

// The service's descriptors and what each names ("socket:[inode]" for a socket).
std::map<std::string, std::string> DescriptorTargets(pid_t pid) {
    std::map<std::string, std::string> targets;
    const fs::path folder = "/proc/" + std::to_string(pid) + "/fd";
    boost::system::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        boost::system::error_code unreadable;
        targets[entry->path().filename().string()] = fs::read_symlink(entry->path(), unreadable).string();
    }
    return targets;
}

// Lists the descriptors the service holds now and did not at `start`, with the local socket's line of
// /proc/net/unix (its flags, type, state and path) for each socket: what a growth is made of.
void ListNewDescriptors(pid_t pid, const std::map<std::string, std::string>& start) {
    std::map<std::string, std::string> unix;
    std::ifstream table("/proc/net/unix");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string skip, inode;
        for (int i = 0; i < 6; ++i) fields >> skip;
        fields >> inode;
        unix["socket:[" + inode + "]"] = line;
    }
    for (const auto& [fd, target] : DescriptorTargets(pid)) {
        const auto before = start.find(fd);
        if (before != start.end() && before->second == target) continue;
        const auto line = unix.find(target);
        std::printf("  new descriptor %s: %s %s\n", fd.c_str(), target.c_str(),
                    line != unix.end() ? line->second.c_str() : "");
    }
}

struct Sample {
    std::size_t resident = 0;
    long descriptors = 0;
};

Sample Take(pid_t pid) { return {ResidentBytes(pid), Descriptors(pid)}; }

void Row(const std::string& what, const Sample& before, std::size_t peak, const Sample& after, const Sample& idle,
         bool idleMeasured) {
    std::printf("%-44s %9.1f %9.1f %9.1f", what.c_str(), MiB(before.resident), MiB(peak), MiB(after.resident));
    if (idleMeasured)
        std::printf(" %9.1f  %+8.1f", MiB(idle.resident), MiB(idle.resident) - MiB(before.resident));
    else
        std::printf("         -         -");
    std::printf("  %6ld %6ld", before.descriptors, after.descriptors);
    if (idleMeasured)
        std::printf(" %6ld %+6ld\n", idle.descriptors, idle.descriptors - before.descriptors);
    else
        std::printf("      -      -\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (::geteuid() != 0) {
        std::cout << "bench_rpc_memory needs root (to start the service and run clients as nobody): skipped\n";
        return 0;
    }
    const struct passwd* nobody = ::getpwnam("nobody");
    if (!nobody) {
        std::cout << "no user nobody: skipped\n";
        return 0;
    }
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const std::size_t totalInputs = argc > 1 ? std::stoul(argv[1]) : 1000000;
    const std::size_t perInterface = argc > 2 ? std::stoul(argv[2]) : 20000;
    const int idleSeconds = argc > 3 ? std::stoi(argv[3]) : 30;
    const int mutatingClients = argc > 4 ? std::stoi(argv[4]) : 4;

    const fs::path installRoot = fs::path(CorvaneTestSupport::CreateRunRoot()) / "install";
    ::setenv("CORVANE_NETFILTER", "off", 1);
    // CORVANE_BENCH_INSTALL_ROOT measures another build's install tree (a build before a change) with this program.
    const char* otherBuild = std::getenv("CORVANE_BENCH_INSTALL_ROOT");
    IntegrationTests::CopyInstallTree(otherBuild && *otherBuild ? otherBuild : CORVANE_INSTALL_ROOT, installRoot);
    std::vector<Interface> interfaces = Interfaces();
    AddCorpusSeeds(interfaces);
    const RCF::RcfInitDeinit framework;
    const IntegrationTests::RunningService service(installRoot / IntegrationTests::InstallFolderName);
    if (!service.Started()) {
        std::cerr << "the service did not start\n";
        return 1;
    }
    pid_t pid = 0;
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(60)) {
        bool all = true;
        for (const Interface& target : interfaces) all = all && PeerPid(target.socket) != 0;
        if (all && (pid = PeerPid(interfaces[0].socket)) != 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!pid) {
        std::cerr << "the service does not answer on every interface\n";
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    std::printf("service pid %d, %zu interfaces; GLIBC_TUNABLES=%s\n", static_cast<int>(pid), interfaces.size(),
                tunables ? tunables : "(none)");
    std::printf("%-44s %9s %9s %9s %9s  %8s  %6s %6s %6s %6s\n", "resident memory, MiB; descriptors", "before", "peak",
                "after", "idle", "idle-before", "fds", "after", "idle", "+");

    const Sample first = Take(pid);
    const auto startTargets = DescriptorTargets(pid);
    const auto measure = [&](const std::string& what, bool idle, const std::function<void()>& work) {
        const Sample before = Take(pid);
        std::size_t peak = 0;
        const auto began = Clock::now();
        {
            PeakSampler sampler(pid);
            work();
            peak = sampler.Peak();
        }
        const Sample after = Take(pid);
        const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
        Sample rested;
        if (idle) {
            std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
            rested = Take(pid);
        }
        Row(what + " (" + std::to_string(static_cast<int>(seconds + 0.5)) + " s)", before, peak, after, rested, idle);
        return rested;
    };

    for (const Interface& target : interfaces) {
        measure(target.name + ", " + std::to_string(perInterface) + " mutated", false,
                [&] { MutatedCalls({&target}, perInterface, 4, uid, gid); });
    }
    std::vector<const Interface*> all;
    for (const Interface& target : interfaces) all.push_back(&target);
    const Sample mutated =
        measure("all, " + std::to_string(totalInputs) + " mutated, " + std::to_string(mutatingClients) + " clients",
                true, [&] { MutatedCalls(all, totalInputs, mutatingClients, uid, gid); });
    // Against the start, before any of the calls: every connection of the clients has ended.
    const long moreDescriptors = mutated.descriptors - first.descriptors;
    const double moreMiB = MiB(mutated.resident) - MiB(first.resident);
    std::printf(
        "after the mutated calls and %d s idle, against the start: %+ld descriptors (goal within 5) %s, "
        "%+.1f MiB resident (goal within 64) %s\n",
        idleSeconds, moreDescriptors, moreDescriptors <= 5 ? "met" : "NOT MET", moreMiB,
        moreMiB <= 64 ? "met" : "NOT MET");
    if (moreDescriptors > 0) ListNewDescriptors(pid, startTargets);
    const auto beforeCallbacks = DescriptorTargets(pid);
    const Sample callbacks = measure("callback connections of 16 programs that ended", true,
                                     [&] { CallbackConnections(all, 16, uid, gid); });
    if (callbacks.descriptors > static_cast<long>(beforeCallbacks.size())) ListNewDescriptors(pid, beforeCallbacks);
    const Interface* scanner = nullptr;
    for (const Interface& target : interfaces)
        if (target.name == "IRpcScanner") scanner = &target;
    for (const int clients : {1, 8, 32}) {
        measure("5 MiB calls, " + std::to_string(clients) + " clients x 4", true,
                [&] { LargeCalls(*scanner, clients, 4, uid, gid); });
    }
    std::printf("threads of the service now: ");
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, 8, "Threads:") == 0) std::printf("%s\n", line.substr(8).c_str());
    return 0;
}
