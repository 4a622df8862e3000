#include "RawMessage.h"

#include "BaseMessage.h"
#include "ExceptionHelper/Exception.h"
#include "FileSystemHelper/Descriptor.h"
#include "StringHelper/StringHelper.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

namespace CorvaneEmailProtection {

namespace {

// The bytes before the first empty line.
std::string HeaderOf(const char* data, std::size_t size) {
    const std::string_view text(data, size);
    std::size_t end = size;
    for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1)) {
        const std::size_t next = i + 1;
        if ((next < size && text[next] == '\n') || (next + 1 < size && text[next] == '\r' && text[next + 1] == '\n')) {
            end = next;
            break;
        }
    }
    return std::string(text.substr(0, end));
}

std::string ReadAt(int fd, off_t offset) {
    std::vector<char> buffer(RawMessage::MaximumHeaderBytes);
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const ssize_t got = ::pread(fd, buffer.data() + filled, buffer.size() - filled, offset + off_t(filled));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't read the message header.", errno));
        if (got == 0) break;
        filled += std::size_t(got);
    }
    return HeaderOf(buffer.data(), filled);
}

// The header's fields, each with its original lines (folding kept).
std::vector<std::string> Fields(const std::string& header) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start < header.size()) {
        std::size_t end = header.find('\n', start);
        end = end == std::string::npos ? header.size() : end + 1;
        const std::string line = header.substr(start, end - start);
        if ((line[0] == ' ' || line[0] == '\t') && !fields.empty())
            fields.back() += line;
        else
            fields.push_back(line);
        start = end;
    }
    return fields;
}

std::string NameOf(const std::string& field) {
    const std::size_t colon = field.find(':');
    if (colon == std::string::npos) return std::string();
    return boost::algorithm::to_lower_copy(boost::algorithm::trim_copy(field.substr(0, colon)));
}

std::string Unfolded(const std::string& field) {
    std::string value = field.substr(field.find(':') + 1);
    std::string out;
    for (const char c : value)
        if (c != '\r' && c != '\n') out += c;
    return boost::algorithm::trim_copy(out);
}

std::string WithLineEnd(std::string field) {
    while (!field.empty() && (field.back() == '\n' || field.back() == '\r')) field.pop_back();
    return field + "\r\n";
}

}  // namespace

std::string RawMessage::ReadHeader(const BdpMessageBody& body) {
    switch (body.type) {
        case BdpMessageBody::Buffer: {
            const std::size_t size = std::size_t(std::min<std::uint64_t>(body.size, MaximumHeaderBytes));
            return body.data ? HeaderOf(static_cast<const char*>(body.data), size) : std::string();
        }
        case BdpMessageBody::File: {
            const std::string path =
                StringHelper::ToNarrow(StringHelper::FromUtf16(static_cast<const char16_t*>(body.data)));
            FileSystemHelper::Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
            if (fd.Get() < 0) BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't open the message.", errno));
            return ReadAt(fd.Get(), 0);
        }
        case BdpMessageBody::Handle: {
            // From the start, as the model reads it; the proxy's position is left alone.
            return ReadAt(static_cast<int>(reinterpret_cast<std::intptr_t>(body.data)), 0);
        }
        default:
            return std::string();
    }
}

std::string RawMessage::Field(const std::string& header, const std::string& name) {
    const std::string wanted = boost::algorithm::to_lower_copy(name);
    for (const std::string& field : Fields(header))
        if (NameOf(field) == wanted) return Unfolded(field);
    return std::string();
}

std::string RawMessage::SenderAddress(const std::string& header) {
    const std::string from = Field(header, "From");
    const std::size_t open = from.rfind('<');
    if (open != std::string::npos) {
        const std::size_t close = from.find('>', open);
        if (close != std::string::npos) return boost::algorithm::trim_copy(from.substr(open + 1, close - open - 1));
    }
    return from;
}

std::string RawMessage::Replacement(const std::string& header, const std::string& tag, const std::wstring& text,
                                    std::size_t fieldLimit) {
    std::string out;
    std::string subject;
    for (const std::string& field : Fields(header)) {
        const std::string name = NameOf(field);
        if (field.size() > fieldLimit) continue;
        if (name == "from" || name == "to" || name == "cc" || name == "date" || name == "message-id")
            out += WithLineEnd(field);
        else if (name == "subject" && subject.empty())
            subject = Unfolded(field);
    }
    out += "Subject: " + BaseMessage::MakeEncodedWord(tag, "UTF-8") + (subject.empty() ? "" : " " + subject) + "\r\n";
    out +=
        "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=\"UTF-8\"\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    const std::string encoded = BaseMessage::Base64(StringHelper::ToNarrow(text, StringHelper::CodePageUtf8));
    for (std::size_t i = 0; i < encoded.size(); i += 76) out += encoded.substr(i, 76) + "\r\n";
    return out;
}

}  // namespace CorvaneEmailProtection
