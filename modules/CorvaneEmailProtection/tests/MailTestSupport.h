#pragma once

// What the tests that retrieve mail share: messages, the checks of a marked message, and a mail program's side.

#include "CorvaneTestSupport/TestSamples.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace EmailProtectionTests {

using CorvaneTestSupport::Eicar;

inline std::string Base64(const std::string& bytes) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        unsigned value = unsigned(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size()) value |= unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) value |= unsigned(static_cast<unsigned char>(bytes[i + 2]));
        out += alphabet[(value >> 18) & 63];
        out += alphabet[(value >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(value >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[value & 63] : '=';
    }
    return out;
}

inline std::string Decoded(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int bits = 0;
    unsigned value = 0;
    for (char c : text) {
        const std::size_t index = alphabet.find(c);
        if (index == std::string::npos) continue;
        value = (value << 6) | unsigned(index);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((value >> bits) & 0xff);
        }
    }
    return out;
}

inline std::string Mail(const std::string& from, const std::string& subject, const std::string& text) {
    return "From: Sender <" + from + ">\r\nTo: reader@example.test\r\nSubject: " + subject +
           "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n" + text + "\r\n";
}

inline std::string WithAttachment(const std::string& from, const std::string& subject, const std::string& attachment) {
    return "From: Sender <" + from + ">\r\nTo: reader@example.test\r\nSubject: " + subject +
           "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"outer\"\r\n\r\n--outer\r\n"
           "Content-Type: text/plain\r\n\r\nsee the file\r\n--outer\r\nContent-Type: application/octet-stream; "
           "name=\"file.com\"\r\nContent-Disposition: attachment; filename=\"file.com\"\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\n" +
           Base64(attachment) + "\r\n--outer--\r\n";
}

// Ways a sender may spell the fields that open a level. Each gives the header lines of one level (without the
// empty line) for a boundary; the top level's spelling may differ from the parts'.
struct NestingSpelling {
    const char* name;
    std::string (*top)(const std::string& boundary);
    std::string (*part)(const std::string& boundary);
};

inline std::string PlainMultipart(const std::string& boundary) {
    return "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
}

inline const std::vector<NestingSpelling>& NestingSpellings() {
    static const std::vector<NestingSpelling> spellings = {
        {"blank before the colon",
         [](const std::string& b) { return "Content-Type : multipart/mixed; boundary=\"" + b + "\"\r\n"; },
         [](const std::string& b) { return "Content-Type : multipart/mixed; boundary=\"" + b + "\"\r\n"; }},
        {"two Content-Type fields",
         [](const std::string& b) { return PlainMultipart(b) + "Content-Type: text/plain\r\n"; },
         [](const std::string& b) { return PlainMultipart(b) + "Content-Type: text/plain\r\n"; }},
        {"lower case", [](const std::string& b) { return "content-type: MULTIPART/Mixed; BOUNDARY=" + b + "\r\n"; },
         [](const std::string& b) { return "content-type: MULTIPART/Mixed; BOUNDARY=" + b + "\r\n"; }},
        {"folded Content-Type",
         [](const std::string& b) { return "Content-Type:\r\n multipart/mixed;\r\n\tboundary=\"" + b + "\"\r\n"; },
         [](const std::string& b) { return "Content-Type:\r\n multipart/mixed;\r\n\tboundary=\"" + b + "\"\r\n"; }},
        {"Content-Type in the part headers only", PlainMultipart,
         [](const std::string& b) { return "X-Note: x\r\nContent-Type :\r\n  multipart/mixed; boundary=" + b + "\r\n"; }},
        {"the same boundary at every level", [](const std::string&) { return PlainMultipart("same"); },
         [](const std::string&) { return PlainMultipart("same"); }},
        {"nested messages", [](const std::string&) { return std::string("Content-Type : message/rfc822\r\n"); },
         [](const std::string&) { return std::string("CONTENT-TYPE: Message/RFC822\r\n"); }},
    };
    return spellings;
}

// A message nested this many levels deep in the spelling given, with one text part at the bottom.
inline std::string SpelledNestedMessage(const NestingSpelling& spelling, std::size_t levels,
                                        const std::string& bottom = "bottom") {
    std::string head = "From: Sender <deep@example.test>\r\nTo: reader@example.test\r\nSubject: deep\r\n";
    std::vector<std::string> closings;
    for (std::size_t level = 0; level < levels; ++level) {
        const std::string boundary = "b" + std::to_string(level);
        const std::string fields = level == 0 ? spelling.top(boundary) : spelling.part(boundary);
        head += fields + "\r\n";
        if (fields.find("message/rfc822") != std::string::npos || fields.find("RFC822") != std::string::npos)
            continue;
        const std::string delimiter = "--" + (fields.find("\"same\"") != std::string::npos ? "same" : boundary);
        head += delimiter + "\r\n";
        closings.push_back("\r\n" + delimiter + "--\r\n");
    }
    head += "Content-Type: text/plain\r\n\r\n" + bottom;
    for (auto closing = closings.rbegin(); closing != closings.rend(); ++closing) head += *closing;
    return head;
}

inline bool HasTag(const std::string& message, const std::string& tag) {
    return message.find("?B?" + Base64("[" + tag).substr(0, 20)) != std::string::npos;
}

inline bool Blocked(const std::string& message) {
    return HasTag(message, "Malware - Detected") &&
           Decoded(message.substr(message.find("\r\n\r\n"))).find("This email was blocked by Corvane") !=
               std::string::npos &&
           message.find(Eicar()) == std::string::npos &&
           message.find(Base64(Eicar()).substr(0, 40)) == std::string::npos;
}

constexpr char CleanNotice[] = "This email is free from viruses and malware";

// A mail program's side: logs in and retrieves each message, dot-unstuffed.
inline std::vector<std::string> RetrieveAll(std::uint16_t port, int count, const char* address = "127.0.0.1") {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &where.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) return {};
    timeval timeout{60, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string buffer;
    auto until = [&](const std::string& end) -> std::optional<std::string> {
        char chunk[65536];
        for (;;) {
            const std::size_t at = buffer.find(end);
            if (at != std::string::npos) {
                std::string answer = buffer.substr(0, at + end.size());
                buffer.erase(0, at + end.size());
                return answer;
            }
            const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
            if (got <= 0) return std::nullopt;
            buffer.append(chunk, std::size_t(got));
        }
    };
    auto command = [&](const std::string& text) { ::send(fd, text.data(), text.size(), MSG_NOSIGNAL); };
    std::vector<std::string> messages;
    if (!until("\r\n")) return messages;
    command("USER alice\r\n");
    if (!until("\r\n")) return messages;
    command("PASS secret\r\n");
    if (!until("\r\n")) return messages;
    for (int i = 1; i <= count; ++i) {
        command("RETR " + std::to_string(i) + "\r\n");
        const auto status = until("\r\n");
        if (!status || status->compare(0, 3, "+OK") != 0) break;
        const auto body = until("\r\n.\r\n");
        if (!body) break;
        std::string text = body->substr(0, body->size() - 3);
        std::string unstuffed;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find("\r\n", start);
            end = end == std::string::npos ? text.size() : end + 2;
            std::string line = text.substr(start, end - start);
            if (line.compare(0, 2, "..") == 0) line.erase(0, 1);
            unstuffed += line;
            start = end;
        }
        messages.push_back(unstuffed);
    }
    command("QUIT\r\n");
    ::close(fd);
    return messages;
}

}  // namespace EmailProtectionTests
