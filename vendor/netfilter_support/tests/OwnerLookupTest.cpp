// The owner of a connection: its socket by socket diagnostics, then the process holding it.

#include "NetfilterSupport/OwnerLookup.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace {

using NetfilterSupport::Endpoint;
using NetfilterSupport::Flow;
using NetfilterSupport::OwnerLookup;

Endpoint EndpointOf(const sockaddr_in& address) {
    Endpoint endpoint;
    endpoint.family = AF_INET;
    std::memcpy(endpoint.address.data(), &address.sin_addr, 4);
    endpoint.port = ntohs(address.sin_port);
    return endpoint;
}

std::string ProgramOf(pid_t pid) {
    char target[4096];
    const ssize_t length = ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), target, sizeof(target));
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

class OwnerLookupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ASSERT_EQ(::listen(listener_, 8), 0);
        socklen_t size = sizeof(listening_);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&listening_), &size);
    }
    void TearDown() override {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        if (accepted_ >= 0) ::close(accepted_);
        ::close(listener_);
    }

    // A child process that connects to the listener and waits; the flow as the child sees it.
    Flow ConnectFromChild() {
        int ready[2];
        EXPECT_EQ(::pipe2(ready, O_CLOEXEC), 0);
        child_ = ::fork();
        if (child_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const char result =
                ::connect(socket, reinterpret_cast<const sockaddr*>(&listening_), sizeof(listening_)) == 0;
            (void)!::write(ready[1], &result, 1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char result = 0;
        EXPECT_EQ(::read(ready[0], &result, 1), 1);
        EXPECT_EQ(result, 1);
        ::close(ready[0]);
        accepted_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        sockaddr_in peer{};
        socklen_t size = sizeof(peer);
        ::getpeername(accepted_, reinterpret_cast<sockaddr*>(&peer), &size);
        Flow flow;
        flow.protocol = IPPROTO_TCP;
        flow.local = EndpointOf(peer);
        flow.remote = EndpointOf(listening_);
        return flow;
    }

    int listener_ = -1;
    int accepted_ = -1;
    sockaddr_in listening_{};
    pid_t child_ = -1;
};

TEST_F(OwnerLookupTest, AConnectedSocketOfAChildGivesTheChildAndItsProgramUntilItExits) {
    const Flow flow = ConnectFromChild();
    OwnerLookup lookup;
    const auto owner = lookup.Find(flow);
    ASSERT_TRUE(owner.has_value());
    EXPECT_EQ(owner->pid, child_);
    EXPECT_EQ(owner->uid, ::getuid());
    EXPECT_EQ(owner->program, ProgramOf(::getpid()));
    // Found again from the recent owners.
    const auto again = lookup.Find(flow);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->pid, child_);

    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
    child_ = -1;
    EXPECT_FALSE(lookup.Find(flow).has_value());
}

TEST_F(OwnerLookupTest, AnInboundConnectionWithoutASocketMapsToTheListeningSocket) {
    // A new inbound connection as the firewall sees its first packet: nothing but the listener holds its port.
    Flow flow;
    flow.protocol = IPPROTO_TCP;
    flow.local = EndpointOf(listening_);
    flow.remote.family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.9", flow.remote.address.data());
    flow.remote.port = 40000;
    const auto owner = OwnerLookup().Find(flow);
    ASSERT_TRUE(owner.has_value());
    EXPECT_EQ(owner->pid, ::getpid());

    flow.local.port = static_cast<uint16_t>(flow.local.port + 1);
    EXPECT_FALSE(OwnerLookup().Find(flow).has_value());
}

}  // namespace
