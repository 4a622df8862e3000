// The scan engine library's reader of what a scanning worker sends: a worker parses hostile content, so its
// records are outside bytes. Byte 0 even: raw records, each [16-bit length][flags][bytes] (flags bit 0: a
// descriptor rides along), read with the library's inbox as a scan reads them; a message it hands out is never a
// bundle, and a bundle that came with descriptors is refused. Byte 0 odd: messages, each [kind][16-bit
// length][repeat][bytes], sent as a worker sends them (bundled) and read back: exactly those messages, in order.
// The writer runs on a thread of its own, so that records beyond the socket's buffer do not block the reader.

#include "Channel.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace ScanEngine;

struct Record {
    std::string bytes;
    bool withDescriptor = false;
};

std::uint16_t Length(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }

void SendRecords(int socket, const std::vector<Record>& records) {
    const int descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    for (const Record& record : records) {
        // The bytes as they stand: a writer holding them is the simplest record there is.
        iovec part{const_cast<char*>(record.bytes.data()), record.bytes.size()};
        msghdr header{};
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        if (record.withDescriptor && descriptor >= 0) {
            header.msg_control = control;
            header.msg_controllen = sizeof(control);
            cmsghdr* rights = CMSG_FIRSTHDR(&header);
            rights->cmsg_level = SOL_SOCKET;
            rights->cmsg_type = SCM_RIGHTS;
            rights->cmsg_len = CMSG_LEN(sizeof(int));
            *reinterpret_cast<int*>(CMSG_DATA(rights)) = descriptor;
        }
        if (::sendmsg(socket, &header, MSG_NOSIGNAL) < 0) break;
    }
    if (descriptor >= 0) ::close(descriptor);
}

void RawRecords(int reading, int writing, const std::uint8_t* data, std::size_t size) {
    std::vector<Record> records;
    std::size_t total = 0;
    while (size >= 3) {
        const std::size_t length = std::min<std::size_t>(Length(data), size - 3);
        Record record;
        record.withDescriptor = (data[2] & 1) != 0;
        record.bytes.assign(reinterpret_cast<const char*>(data + 3), length);
        // An empty record reads as the peer's end; the inbox never sees one from a live worker.
        total += record.bytes.size();
        if (!record.bytes.empty()) records.push_back(std::move(record));
        data += 3 + length;
        size -= 3 + length;
    }
    std::thread writer([&] {
        SendRecords(writing, records);
        ::shutdown(writing, SHUT_WR);
    });
    Channel::Inbox inbox;
    for (std::size_t taken = 0;; ++taken) {
        Channel::Message message;
        const Channel::Receiving received = inbox.Next(reading, message);
        if (received != Channel::Receiving::Received) break;
        if (message.bytes.size() >= sizeof(std::int64_t) &&
            Channel::Reader(message.bytes).MessageKind() == Channel::Kind::Bundle)
            std::abort();  // a bundle's parts are messages, never bundles of their own
        // A record is one message or a bundle of parts of at least a length and a kind each.
        if (taken > records.size() + total / (2 * sizeof(std::int64_t))) std::abort();
    }
    // A writer still sending into a reader that gave up gets an error instead of waiting.
    ::shutdown(reading, SHUT_RD);
    writer.join();
}

void RoundTrip(int reading, int writing, const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> messages;
    while (size >= 4) {
        // Every kind but the bundle, as a worker's messages are.
        const auto kind = static_cast<Channel::Kind>(1 + data[0] % static_cast<int>(Channel::Kind::Done));
        const std::size_t length = std::min<std::size_t>(Length(data + 1), size - 4);
        const std::size_t repeat = 1 + data[3] % 16;
        std::string text;
        for (std::size_t i = 0; i < repeat && text.size() < Channel::MaxMessage; ++i)
            text.append(reinterpret_cast<const char*>(data + 4), length);
        // What a worker sends fits in a record.
        messages.push_back(Channel::Writer(kind).Text(text, Channel::MaxMessage - 64).Bytes());
        data += 4 + length;
        size -= 4 + length;
    }
    bool sent = false;
    std::thread writer([&] {
        sent = Channel::SendAll(writing, messages);
        ::shutdown(writing, SHUT_WR);
    });
    Channel::Inbox inbox;
    std::vector<std::string> read;
    Channel::Receiving received;
    for (;;) {
        Channel::Message message;
        received = inbox.Next(reading, message);
        if (received != Channel::Receiving::Received) break;
        if (!message.descriptors.empty() || read.size() == messages.size()) std::abort();
        read.push_back(std::move(message.bytes));
    }
    ::shutdown(reading, SHUT_RD);
    writer.join();
    if (!messages.empty() && !sent) std::abort();
    if (received != Channel::Receiving::Ended || read != messages) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return 0;
    const UniqueFd reading(pair[0]);
    const UniqueFd writing(pair[1]);
    // A reader that waits past this has lost a record.
    if (!Channel::SetReceiveTimeout(reading.Get(), 10000)) return 0;
    if (data[0] & 1)
        RoundTrip(reading.Get(), writing.Get(), data + 1, size - 1);
    else
        RawRecords(reading.Get(), writing.Get(), data + 1, size - 1);
    return 0;
}
