#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

// Packet-filter tests run only in a network namespace of their own, never in the one the test program started
// in (the host's, as far as the test can tell). A test program declared with NETWORK_NAMESPACE enters a fresh
// namespace in main, before any thread starts, when it runs as root; every other program leaves
// CORVANE_NETFILTER off, so a service it starts never touches the packet filter.
namespace CorvaneTestSupport {

// Called by the test main first thing: remembers the namespace the program started in.
void RecordStartingNetworkNamespace();
// Enters a new network namespace and brings its loopback up; false with the reason.
bool EnterPrivateNetworkNamespace(std::string& error);
// Whether the calling thread is in a network namespace other than the one the program started in.
bool InPrivateNetworkNamespace();

// Runs a program with its arguments (no shell), in the calling thread's network namespace or, with a peer pid, in
// that process's. Its exit status; output and errors go to `output` when given.
int RunProgram(const std::vector<std::string>& arguments, pid_t namespaceOf = 0, std::string* output = nullptr);

// A second host for packet-filter tests: a process in a network namespace of its own, joined to this namespace
// by a veth pair. This side gets `localName` with 10.<200 + subnet>.0.1/24, the peer its end (named "eth0" there)
// with 10.<200 + subnet>.0.2/24 and a default route through this side. Neither end makes an IPv6 address of its
// own (address generation off), so no duplicate-address detection ends on the pair a second or two later and
// announces an address change under a test that is already running. Everything goes with the object: the peer
// process is ended and the pair with it.
class PeerNamespace {
  public:
    explicit PeerNamespace(const std::string& localName = "corvane-veth0", int subnet = 0);
    ~PeerNamespace();
    PeerNamespace(const PeerNamespace&) = delete;
    PeerNamespace& operator=(const PeerNamespace&) = delete;

    bool Ready() const { return ready_; }
    const std::string& Failure() const { return failure_; }
    pid_t Pid() const { return pid_; }
    const std::string& LocalName() const { return localName_; }
    const char* LocalAddress() const { return localAddress_.c_str(); }
    const char* PeerAddress() const { return peerAddress_.c_str(); }

    // A socket made in the peer's namespace (it stays there whichever thread uses it); -1 on failure.
    int Socket(int domain, int type) const;
    // Runs a program in the peer's namespace.
    int Run(const std::vector<std::string>& arguments, std::string* output = nullptr) const;

  private:
    std::string localName_;
    std::string localAddress_;
    std::string peerAddress_;
    pid_t pid_ = -1;
    bool ready_ = false;
    std::string failure_;
};

// A listening TCP socket on the address and port (in the namespace of the given socket maker); -1 on failure.
int ListenTcp(int socket, const char* address, unsigned short port);
// Connects the socket to the address and port within the time; true when connected.
bool ConnectTcp(int socket, const char* address, unsigned short port, int milliseconds);

}  // namespace CorvaneTestSupport

// Skips a packet-filter test when not root, and fails it when it would run in the namespace the program started
// in. Use in SetUp or at the top of a test.
#define CORVANE_REQUIRE_PRIVATE_NETWORK_NAMESPACE()                                                                \
    do {                                                                                                           \
        if (::geteuid() != 0) GTEST_SKIP() << "packet-filter tests need root";                                     \
        if (!::CorvaneTestSupport::InPrivateNetworkNamespace())                                                    \
            GTEST_FAIL() << "a packet-filter test must run in a network namespace of its own (NETWORK_NAMESPACE)"; \
    } while (0)
