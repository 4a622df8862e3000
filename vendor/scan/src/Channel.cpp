/*
 * Packs kinds, numbers and texts into flat byte records and carries them, with file descriptors,
 * over sockets that keep record bounds. A Reader takes fields back in the order a Writer appended
 * them, so both ends must agree on the sequence for each kind. Send moves one record; SendAll
 * packs several messages into bundles, which Inbox takes apart again, while Receive hands a bundle
 * over as it came. Both receiving paths go through ReceiveOnce.
 */
#include "Channel.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ScanEngine::Channel {

Writer::Writer(Kind kind) { Number(static_cast<std::int64_t>(kind)); }

Writer& Writer::Restart(Kind kind) {
    bytes_.clear();
    return Number(static_cast<std::int64_t>(kind));
}

Writer& Writer::Number(std::int64_t value) {
    char bytes[sizeof(value)];
    std::memcpy(bytes, &value, sizeof(value));
    bytes_.append(bytes, sizeof(bytes));
    return *this;
}

Writer& Writer::Text(std::string_view text, std::size_t limit) {
    // The cut comes before the length is written, so that length and bytes agree: 20000 bytes
    // under the default limit go out as the number 16384 and 16384 bytes.
    text = text.substr(0, limit);
    Number(static_cast<std::int64_t>(text.size()));
    bytes_.append(text.data(), text.size());
    return *this;
}

Reader::Reader(std::string_view bytes) : at_(bytes.data()), end_(bytes.data() + bytes.size()) {
    // A record shorter than 8 bytes gives kind 0, which no enumerator has, and Ok() is false from
    // the start.
    kind_ = static_cast<Kind>(Number());
}

std::int64_t Reader::Number() {
    std::int64_t value = 0;
    if (end_ - at_ < static_cast<std::ptrdiff_t>(sizeof(value))) {
        // Nothing sets ok_ back to true, so a caller may read several fields and ask Ok() once
        // after the last.
        ok_ = false;
        return 0;
    }
    std::memcpy(&value, at_, sizeof(value));
    at_ += sizeof(value);
    return value;
}

std::string_view Reader::View() {
    const std::int64_t length = Number();
    // The length comes from the peer and is checked before it becomes a size: a negative one would
    // turn huge as size_t, and 100 with 40 bytes left would read past the record.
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
    return Send(socket, message, descriptors.begin(), descriptors.size());
}

bool Send(int socket, const Writer& message, const int* descriptors, std::size_t count) {
    iovec part{const_cast<char*>(message.Bytes().data()), message.Bytes().size()};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(MaxDescriptors * sizeof(int))] = {};
    if (count > 0) {
        if (count > MaxDescriptors) return false;
        header.msg_control = control;
        // The room includes padding, while cmsg_len below does not, since the receiver works out
        // the count from it: one descriptor on 64-bit Linux takes 24 and 20 bytes. It must be set
        // before CMSG_FIRSTHDR, which gives null when there is no room for a header.
        header.msg_controllen = CMSG_SPACE(count * sizeof(int));
        cmsghdr* rights = CMSG_FIRSTHDR(&header);
        rights->cmsg_level = SOL_SOCKET;
        rights->cmsg_type = SCM_RIGHTS;
        rights->cmsg_len = CMSG_LEN(count * sizeof(int));
        std::memcpy(CMSG_DATA(rights), descriptors, count * sizeof(int));
    }
    ssize_t sent;
    do {
        // With MSG_NOSIGNAL a peer that is gone makes the call fail instead of raising SIGPIPE,
        // which would end the process by default.
        sent = ::sendmsg(socket, &header, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(message.Bytes().size());
}

bool SendAll(int socket, const std::vector<std::string>& messages) {
    // Consecutive messages go in one bundle as long as it fits in a record; one that fits in none with another
    // goes alone, as it is.
    std::vector<std::string> records;
    std::size_t bundled = 0;
    // Closes the record of the messages from bundled up to end, end not included. It adds nothing
    // when there are none, as when the very first message is too large to share a record.
    const auto endRecord = [&](std::size_t end) {
        if (end - bundled == 1) {
            records.push_back(messages[bundled]);
        } else if (end > bundled) {
            Writer bundle(Kind::Bundle);
            for (std::size_t i = bundled; i < end; ++i) bundle.Text(messages[i], MaxMessage);
            records.push_back(bundle.Bytes());
        }
        bundled = end;
    };
    // A bundle costs 8 bytes for its kind and 8 for each message's length; the check keeps 8 more
    // spare. After a first message of 65520 bytes size is 65536, so a second of 65520 just fits
    // (131072), and one of 65521 starts a new record.
    constexpr std::size_t Overhead = 2 * sizeof(std::int64_t);
    std::size_t size = sizeof(std::int64_t);
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (size + messages[i].size() + Overhead > MaxMessage) {
            endRecord(i);
            size = sizeof(std::int64_t);
        }
        size += messages[i].size() + sizeof(std::int64_t);
    }
    endRecord(messages.size());

    // Sized once, as each header points into parts and each part into records: growing either
    // vector later would leave those pointers dangling.
    std::vector<iovec> parts(records.size());
    std::vector<mmsghdr> headers(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        parts[i] = iovec{const_cast<char*>(records[i].data()), records[i].size()};
        headers[i] = mmsghdr{};
        headers[i].msg_hdr.msg_iov = &parts[i];
        headers[i].msg_hdr.msg_iovlen = 1;
    }
    for (std::size_t done = 0; done < headers.size();) {
        const int sent =
            ::sendmmsg(socket, headers.data() + done, static_cast<unsigned>(headers.size() - done), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        // The kernel may take only the first few records, so the next call goes on behind them. A
        // false result can therefore come after some records have gone out.
        done += static_cast<std::size_t>(sent);
    }
    return true;
}

namespace {

// One recvmsg; EAGAIN (with MSG_DONTWAIT) comes back as TimedOut.
Receiving ReceiveOnce(int socket, Message& message, int flags) {
    // One buffer a thread spares an allocation of the largest record's size on each receive; the
    // bytes are copied out before the next receive overwrites them.
    thread_local std::vector<char> buffer(MaxMessage);
    iovec part{buffer.data(), buffer.size()};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(MaxDescriptors * sizeof(int))];
    header.msg_control = control;
    header.msg_controllen = sizeof(control);
    ssize_t got;
    do {
        got = ::recvmsg(socket, &header, MSG_CMSG_CLOEXEC | flags);
    } while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Receiving::TimedOut;
    for (cmsghdr* rights = CMSG_FIRSTHDR(&header); rights; rights = CMSG_NXTHDR(&header, rights)) {
        if (rights->cmsg_level != SOL_SOCKET || rights->cmsg_type != SCM_RIGHTS) continue;
        // The reverse of Send's CMSG_LEN: on 64-bit Linux a cmsg_len of 20 less 16 for the header
        // leaves 4 bytes, one descriptor.
        const std::size_t count = (rights->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int descriptor;
            std::memcpy(&descriptor, CMSG_DATA(rights) + i * sizeof(int), sizeof(int));
            message.descriptors.emplace_back(descriptor);
        }
    }
    // A Writer's record has at least the 8 bytes of its kind, so zero bytes mean that the peer has
    // closed.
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
    // The wait happens inside recvmsg, so a bound from SetReceiveTimeout still applies and can
    // give TimedOut.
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
    // Still without blocking: if another reader took the message after poll saw it, this gives
    // TimedOut rather than waiting past the bound.
    return ReceiveOnce(socket, message, MSG_DONTWAIT);
}

bool SetReceiveTimeout(int socket, int milliseconds) {
    // 1500 becomes 1 second and 500000 microseconds. Zero takes the bound away, as SO_RCVTIMEO
    // reads it.
    const timeval bound{milliseconds / 1000, (milliseconds % 1000) * 1000};
    return ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof(bound)) == 0;
}

Receiving Inbox::Next(int socket, Message& message) {
    message.bytes.clear();
    message.descriptors.clear();
    // What is left of the last bundle goes out before the socket is touched, which keeps the
    // sender's order.
    if (next_ < parts_.size()) {
        message.bytes.assign(record_, parts_[next_].first, parts_[next_].second);
        ++next_;
        return Receiving::Received;
    }
    parts_.clear();
    next_ = 0;
    const Receiving received = ReceiveOnce(socket, message, 0);
    if (received != Receiving::Received || Reader(message.bytes).MessageKind() != Kind::Bundle) return received;
    // The bundle moves into record_ before its parts are measured, as their offsets count from
    // record_'s start and must hold over later calls.
    record_.swap(message.bytes);
    Reader bundle(record_);
    bool whole = true;
    while (bundle.Ok() && !bundle.AtEnd()) {
        const std::string_view part = bundle.View();
        if (!bundle.Ok()) break;
        // A part too short for a kind, or another bundle, makes the whole bundle a failure.
        if (part.size() < sizeof(std::int64_t) ||
            Reader(part).MessageKind() == Kind::Bundle)
            whole = false;
        // The first message of a bundle lies at offset 16, behind the bundle's kind and its own
        // length.
        parts_.emplace_back(static_cast<std::size_t>(part.data() - record_.data()), part.size());
    }
    // A bundle is read whole or not at all: a cut one, one holding no message, a part too short for a kind or
    // another bundle, or one that came with descriptors.
    whole = whole && bundle.Ok() && !parts_.empty() && message.descriptors.empty();
    if (!whole) {
        parts_.clear();
        message.bytes.clear();
        return Receiving::Failed;
    }
    message.bytes.assign(record_, parts_[0].first, parts_[0].second);
    next_ = 1;
    return Receiving::Received;
}

}  // namespace ScanEngine::Channel
