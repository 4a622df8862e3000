/*
 * Runs a small POP3 server over IPv4 that serves messages held in memory and can misbehave on
 * request. The constructor binds, listens, prepares the wire form of the messages and starts an
 * accepting thread, which gives each connection a thread of its own running the command loop. The
 * open descriptors, session threads and last peer are shared under mutex_, while deletion marks
 * belong to one session and vanish with it. Destruction ends accepting first, then wakes the
 * sessions and joins them.
 */
#include "CorvaneTestSupport/Pop3TestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <stdexcept>

namespace CorvaneTestSupport {

namespace {

// send may take only part of the data, so the loop advances until nothing is left. MSG_NOSIGNAL
// turns a closed peer into a false result; without it SIGPIPE would end the whole test process.
bool SendAll(int descriptor, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(descriptor, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool SendAll(int descriptor, const std::string& text) { return SendAll(descriptor, text.data(), text.size()); }

// Packs three bytes into 24 bits and writes them as four 6-bit letters. One or two bytes left over
// are padded with '=': "M" (77) gives indices 19 and 16, so "TQ==".
std::string Base64(const std::string& in) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
                           static_cast<unsigned char>(in[i + 2]);
        out += {alphabet[v >> 18], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63], alphabet[v & 63]};
    }
    if (i + 1 == in.size()) {
        const unsigned v = static_cast<unsigned char>(in[i]) << 16;
        out += {alphabet[v >> 18], alphabet[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == in.size()) {
        const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8);
        out += {alphabet[v >> 18], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63], '='};
    }
    return out;
}

// Reads one line (without its line end) from the descriptor, buffering what follows it.
bool ReadLine(int descriptor, std::string& buffer, std::string& line) {
    for (;;) {
        // The buffer is searched before receiving, so several commands that arrived in one chunk
        // are answered one by one without waiting for more data.
        const auto end = buffer.find('\n');
        if (end != std::string::npos) {
            line = buffer.substr(0, end);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            buffer.erase(0, end + 1);
            return true;
        }
        char chunk[4096];
        const ssize_t got = ::recv(descriptor, chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        buffer.append(chunk, static_cast<std::size_t>(got));
    }
}

std::string Upper(std::string text) {
    // Taking the character as unsigned char keeps bytes above 127 from reaching toupper as
    // negative values, which it doesn't accept.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

}  // namespace

Pop3TestServer::Pop3TestServer(Options options) : options_(std::move(options)) {
    // A descriptor given in the options is used in place of a new one and belongs to the server
    // from here on: it is closed when listening fails and on destruction.
    listener_ = options_.socket >= 0 ? options_.socket : ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw std::runtime_error("POP3 test server: no socket");
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(options_.port);
    if (::inet_pton(AF_INET, options_.address.c_str(), &address.sin_addr) != 1 ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 64) != 0) {
        ::close(listener_);
        throw std::runtime_error("POP3 test server: cannot listen on " + options_.address);
    }
    // With port 0 the kernel picks a free port, so the real number has to be read back from the
    // socket.
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Filled before any thread exists and not changed afterwards, so sessions read it without the
    // lock.
    for (const auto& message : options_.messages) stuffed_.push_back(Stuffed(message));
    acceptor_ = std::thread([this] { Accept(); });
}

Pop3TestServer::~Pop3TestServer() {
    // Set before the shutdown that wakes accept, so the accepting thread finds it and leaves its
    // loop. Once that thread is joined, no further session can be added to the lists below.
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    ::close(listener_);
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only shut down, not closed: this wakes a session blocked in recv or send, and the
        // session closes its descriptor itself.
        for (const int descriptor : open_) ::shutdown(descriptor, SHUT_RDWR);
        // The threads are moved out and joined without the lock, because each session takes the
        // same mutex as it ends; joining under it would deadlock.
        threads.swap(threads_);
    }
    for (auto& thread : threads) thread.join();
}

std::string Pop3TestServer::Endpoint() const { return options_.address + ":" + std::to_string(port_); }

std::string Pop3TestServer::LastPeer() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastPeer_;
}

// Doubles a dot at the start of a line, so that a lone dot can only mean the end, then adds that
// end. "a\r\n.b" becomes "a\r\n..b\r\n.\r\n", and an empty message becomes just ".\r\n".
std::string Pop3TestServer::Stuffed(const std::string& message) {
    std::string out;
    out.reserve(message.size() + message.size() / 64 + 8);
    bool lineStart = true;
    for (std::size_t i = 0; i < message.size(); ++i) {
        if (lineStart && message[i] == '.') out += '.';
        out += message[i];
        // Only a full CR LF starts a new line; a dot after a bare LF is left single.
        lineStart = message[i] == '\n' && i > 0 && message[i - 1] == '\r';
    }
    if (!message.empty() && !(message.size() >= 2 && message.compare(message.size() - 2, 2, "\r\n") == 0))
        out += "\r\n";
    out += ".\r\n";
    return out;
}

void Pop3TestServer::Accept() {
    while (!stopping_) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const int descriptor = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if (descriptor < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
        ++sessions_;
        std::lock_guard<std::mutex> lock(mutex_);
        lastPeer_ = text;
        // A connection accepted after destruction has begun is closed here and gets no thread.
        if (stopping_) {
            ::close(descriptor);
            return;
        }
        open_.push_back(descriptor);
        threads_.emplace_back([this, descriptor] { Serve(descriptor); });
    }
}

void Pop3TestServer::Serve(int descriptor) {
    const auto& messages = options_.messages;
    std::set<std::size_t> deleted;
    std::string buffer, line;
    auto send = [&](const std::string& text) { return SendAll(descriptor, text); };
    // Without a pause the text goes out in one call. Otherwise it goes in pieces: 25 bytes with a
    // slowChunk of 10 are sent as 10, 10 and 5, with a pause after each.
    auto sendMessage = [&](const std::string& text) {
        if (options_.slowPause.count() == 0) return send(text);
        for (std::size_t at = 0; at < text.size(); at += options_.slowChunk) {
            if (!SendAll(descriptor, text.data() + at, std::min(options_.slowChunk, text.size() - at))) return false;
            // The slow server a test asks for: the pause is what it sets up.
            std::this_thread::sleep_for(options_.slowPause);
        }
        return true;
    };
    // The message a command names, or 0.
    auto number = [&](const std::string& argument) -> std::size_t {
        std::size_t n = 0;
        try {
            n = std::stoul(argument);
        } catch (...) {
            return 0;
        }
        // Message numbers start at 1. With three messages "3" gives 3, while "0", "4", "abc" and
        // the number of a deleted message give 0.
        return n >= 1 && n <= messages.size() && !deleted.count(n) ? n : 0;
    };
    bool ok = send("+OK " + options_.greeting + "\r\n");
    while (ok && ReadLine(descriptor, buffer, line)) {
        const auto space = line.find(' ');
        // Without a space, find returns npos and substr takes the whole line as the command.
        const std::string command = Upper(line.substr(0, space));
        const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
        if (command == "CAPA") {
            std::string answer = "+OK Capability list follows\r\nUSER\r\nUIDL\r\nTOP\r\nSASL PLAIN\r\n";
            if (options_.pipelining) answer += "PIPELINING\r\n";
            if (options_.offerStls) answer += "STLS\r\n";
            ok = send(answer + ".\r\n");
        } else if (command == "USER") {
            ok = send("+OK send PASS\r\n");
        } else if (command == "PASS") {
            ok = send(argument == options_.password ? "+OK logged in\r\n" : "-ERR wrong password\r\n");
        } else if (command == "AUTH") {
            // SASL PLAIN joins an empty authorization identity, the user and the password with NUL
            // bytes. The first NUL is built by count, since a "\0" literal would convert to an
            // empty string.
            const std::string expected = Base64(std::string(1, '\0') + options_.user + '\0' + options_.password);
            std::string token;
            // The client may wait for the "+" challenge and send its token on a line of its own,
            // or put it on the AUTH line.
            if (Upper(argument) == "PLAIN") {
                if (!send("+ \r\n") || !ReadLine(descriptor, buffer, token)) break;
            } else if (Upper(argument.substr(0, 6)) == "PLAIN ") {
                token = argument.substr(6);
            } else {
                ok = send("-ERR unknown mechanism\r\n");
                continue;
            }
            ok = send(token == expected ? "+OK authenticated\r\n" : "-ERR authentication failed\r\n");
        } else if (command == "STAT") {
            std::size_t count = 0, total = 0;
            // Sizes are those of the messages before dot-stuffing; deleted holds numbers from 1,
            // hence i + 1.
            for (std::size_t i = 0; i < messages.size(); ++i)
                if (!deleted.count(i + 1)) ++count, total += messages[i].size();
            ok = send("+OK " + std::to_string(count) + " " + std::to_string(total) + "\r\n");
        } else if (command == "LIST" || command == "UIDL") {
            // Deleting a message doesn't renumber the others, so after DELE 1 the second message
            // is still listed as 2, with "uid-2".
            auto entry = [&](std::size_t n) {
                return std::to_string(n) + " " +
                       (command == "LIST" ? std::to_string(messages[n - 1].size()) : "uid-" + std::to_string(n));
            };
            if (!argument.empty()) {
                const std::size_t n = number(argument);
                ok = send(n ? "+OK " + entry(n) + "\r\n" : "-ERR no such message\r\n");
            } else {
                std::string answer = "+OK\r\n";
                for (std::size_t n = 1; n <= messages.size(); ++n)
                    if (!deleted.count(n)) answer += entry(n) + "\r\n";
                ok = send(answer + ".\r\n");
            }
        } else if (command == "RETR") {
            const std::size_t n = number(argument);
            if (!n) {
                ok = send("-ERR no such message\r\n");
                continue;
            }
            // Counted before anything is sent, so a retrieval that is cut short counts too.
            ++retrievals_;
            const std::string& message = messages[n - 1];
            const std::string& stuffed = stuffed_[n - 1];
            ok = send("+OK " + std::to_string(message.size()) + " octets\r\n");
            // The full size is announced, but only the first half of the stuffed text is sent
            // before the connection ends.
            if (static_cast<int>(n) == options_.closeMidMessage) {
                sendMessage(stuffed.substr(0, stuffed.size() / 2));
                break;
            }
            if (static_cast<int>(n) == options_.missingTerminator) {
                // Cuts exactly the final ".\r\n". Stuffed always appends it, so the subtraction
                // can't go below zero.
                sendMessage(stuffed.substr(0, stuffed.size() - 3));
                // Silent until the peer gives up.
                while (ReadLine(descriptor, buffer, line)) {
                }
                break;
            }
            ok = ok && sendMessage(stuffed);
        } else if (command == "TOP") {
            const auto split = argument.find(' ');
            const std::size_t n = number(argument.substr(0, split));
            if (!n || split == std::string::npos) {
                ok = send("-ERR no such message\r\n");
                continue;
            }
            std::size_t lines = std::stoul(argument.substr(split + 1));
            const std::string& message = messages[n - 1];
            std::size_t headerEnd = message.find("\r\n\r\n");
            std::size_t end = headerEnd == std::string::npos ? message.size() : headerEnd + 4;
            // Starts behind the blank line that ends the header and adds one body line per pass.
            // For "A: 1\r\n\r\nx\r\ny\r\n" and one line, end moves from 8 to 11, which takes in
            // "x\r\n"; zero lines sends the header alone.
            while (lines-- > 0 && end < message.size()) {
                const auto next = message.find("\r\n", end);
                end = next == std::string::npos ? message.size() : next + 2;
            }
            // The cut text needs stuffing and an end of its own, as stuffed_ holds whole messages
            // only.
            ok = send("+OK top of message follows\r\n" + Stuffed(message.substr(0, end)));
        } else if (command == "DELE") {
            const std::size_t n = number(argument);
            // Only marks the number for this session; the stored message stays, and another
            // connection still sees it. A second DELE of it is refused, because number() then
            // gives 0.
            if (n) deleted.insert(n);
            ok = send(n ? "+OK deleted\r\n" : "-ERR no such message\r\n");
        } else if (command == "NOOP" || command == "RSET") {
            if (command == "RSET") deleted.clear();
            ok = send("+OK\r\n");
        } else if (command == "STLS" && options_.offerStls) {
            // Bytes that arrived behind the STLS line already sit in the buffer and would not come
            // from recv again, so they are echoed first.
            if (!send("+OK begin TLS negotiation\r\n")) break;
            // Stands for the TLS layer: whatever comes is sent back unchanged.
            if (!buffer.empty() && !send(buffer)) break;
            char chunk[4096];
            for (;;) {
                const ssize_t got = ::recv(descriptor, chunk, sizeof chunk, 0);
                if (got <= 0 || !SendAll(descriptor, chunk, static_cast<std::size_t>(got))) break;
            }
            break;
        } else if (command == "QUIT") {
            send("+OK bye\r\n");
            break;
        } else {
            ok = send("-ERR unknown command\r\n");
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Removed from the list before closing, under the lock: otherwise the destructor could shut
    // down a descriptor number that had since been reused.
    open_.erase(std::remove(open_.begin(), open_.end(), descriptor), open_.end());
    ::close(descriptor);
}

}  // namespace CorvaneTestSupport
