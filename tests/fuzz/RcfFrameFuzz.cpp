// The remote-call frame reader as a server connection runs it: the bytes a peer sends, read frame by frame with
// the peer's account under small limits, each frame's request header decoded with the call's budget. Whatever
// arrives, nothing may be held for the peer once its connection is gone.

#include "Connection.h"
#include "FrameMemory.h"
#include "Protocol.h"
#include "RCF/Exception.h"
#include "SF/Archive.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t PeerUser = 1000;

RCF::Detail::FrameMemory& Memory() {
    static RCF::Detail::FrameMemory* memory = [] {
        auto* made = new RCF::Detail::FrameMemory(0);
        made->SetLimits(1024 * 1024, 2 * 1024 * 1024);
        return made;
    }();
    return *memory;
}

void Serve(RCF::Detail::Connection& connection) {
    for (;;) {
        std::string_view body;
        int error = 0;
        const auto status = connection.Receive(body, RCF::Detail::Deadline::After(2000), -1, error);
        if (status != RCF::Detail::ReceiveStatus::Frame) return;
        RCF::Detail::CallMemory memory(connection.Account());
        SF::Archive in(body.data(), body.size());
        in.SetBudget(&memory);
        std::uint8_t kind = 0;
        std::uint32_t requestId = 0;
        std::string name;
        std::int32_t methodId = 0;
        std::string reply;
        try {
            in& kind& requestId& name& methodId;
            RCF::Detail::BeginSuccessReply(reply, requestId);
            RCF::Detail::FinishFrame(reply);
        } catch (const RCF::Exception& e) {
            RCF::Detail::MakeErrorReply(reply, requestId, e.getErrorId(), e.getSubSystemError(), e.getErrorString());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0) return 0;
    {
        RCF::PeerCredentials peer;
        peer.uid = PeerUser;
        RCF::Detail::Connection connection(fds[0], peer);
        connection.LimitFrames(Memory().OpenAccount(PeerUser), 0);
        // The peer writes everything and hangs up; the socket's buffer may hold less than the input.
        std::thread peerThread([&] {
            std::size_t written = 0;
            while (written < size) {
                const ssize_t sent = ::send(fds[1], data + written, size - written, MSG_NOSIGNAL);
                if (sent > 0) {
                    written += static_cast<std::size_t>(sent);
                } else if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
                    std::this_thread::yield();
                } else {
                    break;
                }
            }
            ::shutdown(fds[1], SHUT_WR);
        });
        Serve(connection);
        connection.Close();
        peerThread.join();
        ::close(fds[1]);
    }
    if (Memory().Held(PeerUser) != 0) std::abort();  // the connection's account must give everything back
    return 0;
}
