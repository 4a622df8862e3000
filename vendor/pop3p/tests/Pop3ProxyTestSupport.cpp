#include "Pop3ProxyTestSupport.h"

#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "StringHelper/StringHelper.h"

#include <boost/filesystem/operations.hpp>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Pop3ProxyTest {

Library::Library() {
    handle = ::dlopen(POP3_PROXY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw std::runtime_error(::dlerror());
    init = reinterpret_cast<BdpProxyInitFunction>(::dlsym(handle, "BDP_PROXY_INIT_CPP"));
    setOption = reinterpret_cast<BdpProxySetOptionFunction>(::dlsym(handle, "BDP_PROXY_SET_OPTION"));
    cleanup = reinterpret_cast<BdpProxyCleanupFunction>(::dlsym(handle, "BDP_PROXY_CLEANUP_CPP"));
}

Library::~Library() {
    if (cleanup) cleanup();
    ::dlclose(handle);
}

_BdpScanResult RecordingCallbacks::ScanMessage(BdpIMessage* message) {
    BdpMessageBody body{};
    Offered offered;
    if (message->GetBody(&body) == BDP_SUCCESS) {
        offered.type = body.type;
        if (body.type == BdpMessageBody::Buffer)
            offered.content.assign(static_cast<const char*>(body.data), static_cast<std::size_t>(body.size));
        else if (body.type == BdpMessageBody::File)
            offered.content =
                ReadFile(StringHelper::ToNarrow(StringHelper::FromUtf16(static_cast<const char16_t*>(body.data))));
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.push_back(offered);
    }
    if (handler) handler(message, offered);
    return answer ? answer(offered) : BDP_SCAN_RESULT_DELIVER;
}

std::vector<Offered> RecordingCallbacks::Seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
}

Client::Client(std::uint16_t port, const char* address, int receiveBuffer) {
    descriptor_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receiveBuffer > 0) ::setsockopt(descriptor_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &target.sin_addr);
    if (::connect(descriptor_, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

Client::~Client() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

void Client::Send(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const ssize_t sent = ::send(descriptor_, text.data() + at, text.size() - at, MSG_NOSIGNAL);
        if (sent <= 0) return;
        at += static_cast<std::size_t>(sent);
    }
}

bool Client::Fill(int timeoutMs) {
    pollfd descriptor{descriptor_, POLLIN, 0};
    if (::poll(&descriptor, 1, timeoutMs) <= 0) return false;
    char chunk[65536];
    const ssize_t got = ::recv(descriptor_, chunk, sizeof chunk, 0);
    if (got <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(got));
    return true;
}

std::string Client::Line(int timeoutMs) {
    for (;;) {
        const auto end = buffer_.find("\r\n");
        if (end != std::string::npos) {
            std::string line = buffer_.substr(0, end + 2);
            buffer_.erase(0, end + 2);
            return line;
        }
        if (!Fill(timeoutMs)) return "";
    }
}

std::string Client::MultiLine(bool* closed, int timeoutMs) {
    if (closed) *closed = false;
    for (;;) {
        std::size_t end = std::string::npos;
        if (buffer_.compare(0, 3, ".\r\n") == 0)
            end = 3;
        else if (const auto at = buffer_.find("\r\n.\r\n"); at != std::string::npos)
            end = at + 5;
        if (end != std::string::npos) {
            std::string answer = buffer_.substr(0, end);
            buffer_.erase(0, end);
            return answer;
        }
        if (!Fill(timeoutMs)) {
            if (closed) *closed = true;
            std::string partial;
            partial.swap(buffer_);
            return partial;
        }
    }
}

std::string Client::Raw(std::size_t atLeast, int timeoutMs) {
    while (buffer_.size() < atLeast)
        if (!Fill(timeoutMs)) break;
    std::string out;
    out.swap(buffer_);
    return out;
}

bool Client::ClosedWithin(int timeoutMs) {
    pollfd descriptor{descriptor_, POLLIN, 0};
    while (::poll(&descriptor, 1, timeoutMs) > 0) {
        char chunk[65536];
        const ssize_t got = ::recv(descriptor_, chunk, sizeof chunk, 0);
        if (got <= 0) return true;
        buffer_.append(chunk, static_cast<std::size_t>(got));
    }
    return false;
}

bool Client::EndedUnreadWithin(int timeoutMs) {
    // No event asked for: poll still reports the end of the connection, and nothing is taken from it.
    pollfd descriptor{descriptor_, 0, 0};
    return ::poll(&descriptor, 1, timeoutMs) > 0 && (descriptor.revents & (POLLHUP | POLLERR)) != 0;
}

void Client::ShutDown() { ::shutdown(descriptor_, SHUT_RDWR); }

ProxyFixture::ProxyFixture(CorvaneTestSupport::Pop3TestServer::Options options,
                           std::vector<std::pair<std::string, std::string>> settings) {
    server = std::make_unique<CorvaneTestSupport::Pop3TestServer>(std::move(options));
    const std::string root = std::getenv("CORVANE_TEST_RUN_ROOT");
    logFile_ = root + "/pop3-proxy.log";
    const std::string portFile = root + "/pop3-proxy.port";
    ::unlink(portFile.c_str());
    settings.insert(settings.begin(), {{"CORVANE_POP3_PROXY_LISTEN", "127.0.0.1:0"},
                                       {"CORVANE_POP3_PROXY_PORT_FILE", portFile},
                                       {"CORVANE_POP3_PROXY_UPSTREAM", server->Endpoint()},
                                       {"CORVANE_POP3_PROXY_LOG", logFile_}});
    for (const auto& [name, value] : settings)
        environment_.push_back(std::make_unique<CorvaneTestSupport::ScopedEnvironment>(name, value));
    std::uint32_t version = BdpInterfaceVersion;
    const std::uint16_t ports[] = {110};
    status_ = library.init(&callbacks, &version, ports, 1);
    const std::uint32_t on = 1;
    library.setOption("PARSE CRLF", &on);
    if (Started()) port_ = static_cast<std::uint16_t>(std::stoul(ReadFile(portFile)));
}

ProxyFixture::~ProxyFixture() { library.cleanup(); }

std::string ProxyFixture::LogText() const { return ReadFile(logFile_); }

std::vector<std::string> SpillFiles() {
    std::vector<std::string> files;
    const auto root = CorvaneCommon::DataFolder() / "Pop3Proxy";
    boost::system::error_code error;
    for (boost::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
        if (boost::filesystem::is_regular_file(it->path())) files.push_back(it->path().string());
    return files;
}

std::string MessageOfSize(std::size_t size) {
    std::string message = "Subject: size\r\n\r\n";
    if (size <= message.size()) return message.substr(0, size);
    while (message.size() + 2 <= size) {
        const std::size_t line = std::min<std::size_t>(76, size - message.size() - 2);
        message.append(line, 'a' + static_cast<char>(message.size() % 26));
        message += "\r\n";
    }
    message.append(size - message.size(), 'z');
    return message.substr(0, size);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace Pop3ProxyTest
