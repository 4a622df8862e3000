#include "Channel.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace ScanEngine::Channel {

Writer::Writer(Kind kind) { Number(static_cast<std::int64_t>(kind)); }

Writer& Writer::Number(std::int64_t value) {
    char bytes[sizeof(value)];
    std::memcpy(bytes, &value, sizeof(value));
    bytes_.append(bytes, sizeof(bytes));
    return *this;
}

Writer& Writer::Text(std::string_view text, std::size_t limit) {
    text = text.substr(0, limit);
    Number(static_cast<std::int64_t>(text.size()));
    bytes_.append(text.data(), text.size());
    return *this;
}

Reader::Reader(const std::string& bytes) : at_(bytes.data()), end_(bytes.data() + bytes.size()) {
    kind_ = static_cast<Kind>(Number());
}

std::int64_t Reader::Number() {
    std::int64_t value = 0;
    if (end_ - at_ < static_cast<std::ptrdiff_t>(sizeof(value))) {
        ok_ = false;
        return 0;
    }
    std::memcpy(&value, at_, sizeof(value));
    at_ += sizeof(value);
    return value;
}

std::string_view Reader::View() {
    const std::int64_t length = Number();
    if (!ok_ || length < 0 || end_ - at_ < length) {
        ok_ = false;
        return std::string_view();
    }
    const std::string_view text(at_, static_cast<std::size_t>(length));
    at_ += length;
    return text;
}

std::string Reader::Text() { return std::string(View()); }

bool Send(int socket, const Writer& message, std::initializer_list<int> descriptors) {
    iovec part{const_cast<char*>(message.Bytes().data()), message.Bytes().size()};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))] = {};
    if (descriptors.size() > 0) {
        if (descriptors.size() > 4) return false;
        header.msg_control = control;
        header.msg_controllen = CMSG_SPACE(descriptors.size() * sizeof(int));
        cmsghdr* rights = CMSG_FIRSTHDR(&header);
        rights->cmsg_level = SOL_SOCKET;
        rights->cmsg_type = SCM_RIGHTS;
        rights->cmsg_len = CMSG_LEN(descriptors.size() * sizeof(int));
        std::memcpy(CMSG_DATA(rights), descriptors.begin(), descriptors.size() * sizeof(int));
    }
    ssize_t sent;
    do {
        sent = ::sendmsg(socket, &header, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(message.Bytes().size());
}

bool SendAll(int socket, const std::vector<std::string>& messages) {
    std::vector<iovec> parts(messages.size());
    std::vector<mmsghdr> headers(messages.size());
    for (std::size_t i = 0; i < messages.size(); ++i) {
        parts[i] = iovec{const_cast<char*>(messages[i].data()), messages[i].size()};
        headers[i] = mmsghdr{};
        headers[i].msg_hdr.msg_iov = &parts[i];
        headers[i].msg_hdr.msg_iovlen = 1;
    }
    for (std::size_t done = 0; done < headers.size();) {
        const int sent =
            ::sendmmsg(socket, headers.data() + done, static_cast<unsigned>(headers.size() - done), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        done += static_cast<std::size_t>(sent);
    }
    return true;
}

namespace {

// One recvmsg; EAGAIN (with MSG_DONTWAIT) comes back as TimedOut.
Receiving ReceiveOnce(int socket, Message& message, int flags) {
    thread_local std::vector<char> buffer(MaxMessage);
    iovec part{buffer.data(), buffer.size()};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))] = {};
    header.msg_control = control;
    header.msg_controllen = sizeof(control);
    ssize_t got;
    do {
        got = ::recvmsg(socket, &header, MSG_CMSG_CLOEXEC | flags);
    } while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Receiving::TimedOut;
    for (cmsghdr* rights = CMSG_FIRSTHDR(&header); rights; rights = CMSG_NXTHDR(&header, rights)) {
        if (rights->cmsg_level != SOL_SOCKET || rights->cmsg_type != SCM_RIGHTS) continue;
        const std::size_t count = (rights->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int descriptor;
            std::memcpy(&descriptor, CMSG_DATA(rights) + i * sizeof(int), sizeof(int));
            message.descriptors.emplace_back(descriptor);
        }
    }
    if (got == 0) return Receiving::Ended;
    if (got < 0) return errno == ECONNRESET ? Receiving::Ended : Receiving::Failed;
    if (header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) return Receiving::Failed;
    message.bytes.assign(buffer.data(), static_cast<std::size_t>(got));
    return Receiving::Received;
}

}  // namespace

Receiving Receive(int socket, Message& message, int timeoutMilliseconds) {
    message.bytes.clear();
    message.descriptors.clear();
    if (timeoutMilliseconds < 0) return ReceiveOnce(socket, message, 0);
    // A message that is there already costs no wait.
    const Receiving ready = ReceiveOnce(socket, message, MSG_DONTWAIT);
    if (ready != Receiving::TimedOut) return ready;
    pollfd wait{socket, POLLIN, 0};
    int events;
    do {
        events = ::poll(&wait, 1, timeoutMilliseconds);
    } while (events < 0 && errno == EINTR);
    if (events < 0) return Receiving::Failed;
    if (events == 0) return Receiving::TimedOut;
    return ReceiveOnce(socket, message, MSG_DONTWAIT);
}

}  // namespace ScanEngine::Channel
