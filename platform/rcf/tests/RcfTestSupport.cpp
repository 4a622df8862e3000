/*
 * Provides the servants, the gate, the server fixture and the plain-socket client that the tests
 * share. The fixture starts a server on a fresh pipe with TestService bound; a test calls it
 * through framework clients, or builds bytes with Request and Frame, sends them with RawClient and
 * takes the answer apart with ReadFrame and ParseReply. Servants and tests run on different
 * threads, so recorded state is kept under mutexes and the tests' waits are limited by Patience. A
 * call held at a gate has no such limit: the gate must be released before the server can go.
 */
#include "RcfTestSupport.h"

#include "CorvaneTestSupport/Wait.h"
#include "RCF/Exception.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace RcfTest {

std::wstring NewPipeName() {
    static std::atomic<unsigned> counter{0};
    wchar_t name[64];
    // The counter fills the last twelve hex digits, so the eleventh name ends in 00000000000A. It
    // makes names unique within one process.
    std::swprintf(name, 64, L"{7E57C0DE-0000-4000-8000-%012X}", counter++);
    return name;
}

std::string SocketPath(const std::wstring& pipeName) { return RCF::UnixLocalEndpoint(pipeName).getSocketPath(); }

sockaddr_un SocketAddress(const std::string& path) {
    // Zeroed first and copied one byte short of the array, so the path stays terminated; a longer
    // one is cut.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

bool WaitUntil(const std::function<bool()>& condition) { return CorvaneTestSupport::PollUntil(condition, Patience); }

// The wait gives up the mutex, so other calls can enter and the test can look at the counts
// meanwhile. The gate doesn't close again: calls after Release pass straight through.
void Gate::Enter() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++entered_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
    ++left_;
    changed_.notify_all();
}

void Gate::Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
}

// Counts every call that has entered so far, including those that have left. False means Patience
// ran out.
bool Gate::WaitEntered(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, Patience, [&] { return entered_ >= count; });
}

int Gate::Left() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return left_;
}

void TestService::QueryItems(std::uint64_t offset, std::uint64_t count, std::vector<Item>& items) {
    items.clear();
    for (std::uint64_t i = offset; i < offset + count; ++i)
        items.push_back({L"/scan/\u00e9t\u00e9/" + std::to_wstring(i), i, Status::Busy, static_cast<double>(i) / 2});
}

// The item travels both ways: path "/p" with id 7 comes back as "/p/7" and size 7. A negative id
// leaves it untouched.
bool TestService::QueryItem(std::int32_t id, Item& item) {
    if (id < 0) return false;
    item.path += L"/" + std::to_wstring(id);
    item.size = static_cast<std::uint64_t>(id);
    return true;
}

bool TestService::QueryItem(std::int32_t id, std::wstring& text) {
    text += L"+" + std::to_wstring(id);
    return true;
}

void TestService::Label(const std::wstring& label) {
    std::lock_guard<std::mutex> lock(mutex_);
    label_ = label;
}

std::wstring TestService::Label() {
    std::lock_guard<std::mutex> lock(mutex_);
    return label_;
}

void TestService::Record(std::int32_t value) {
    std::lock_guard<std::mutex> lock(mutex_);
    recorded_.push_back(value);
}

std::vector<std::int32_t> TestService::Recorded() {
    std::lock_guard<std::mutex> lock(mutex_);
    return recorded_;
}

void TestService::Block() { gate.Enter(); }

PeerInfo TestService::Peer() {
    const RCF::PeerCredentials& peer = RCF::getCurrentRcfSession().getPeerCredentials();
    return {peer.pid, peer.uid, peer.gid};
}

namespace {
struct ConnectionNumberObject {
    std::uint32_t number = 0;
};
}  // namespace

std::uint32_t TestService::ConnectionNumber() {
    auto* object = RCF::getCurrentRcfSession().getSessionObject<ConnectionNumberObject>(true);
    // Zero means that this session has no number yet. Counting starts at 1 to keep it free, and
    // later calls on the connection return the same number.
    if (object->number == 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        object->number = ++connections_;
    }
    return object->number;
}

void TestService::Throw(std::int32_t kind) {
    if (kind == 0) throw std::runtime_error("the servant failed");
    throw RCF::Exception(RCF::RcfError_AccessDenied, "denied", 5);
}

std::string TestService::Join8(bool flag, std::int8_t small, std::uint16_t port, std::int32_t number, std::uint64_t big,
                               double position, const std::string& text, Status::Enum status) {
    char joined[256];
    // The 64-bit value is cast to match %llu on every platform. Text beyond 255 characters is cut.
    std::snprintf(joined, sizeof joined, "%d|%d|%u|%d|%llu|%.2f|%s|%d", flag, small, port, number,
                  static_cast<unsigned long long>(big), position, text.c_str(), static_cast<int>(status));
    return joined;
}

void SignalReceiver::Event(std::int32_t value) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(value);
    changed_.notify_all();
}

void SignalReceiver::Payload(const std::string&) {
    if (holdPayloads) gate.Enter();
}

// The count is a total since the receiver was made, not a number of new events.
bool SignalReceiver::WaitForEvents(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, Patience, [&] { return events_.size() >= count; });
}

std::vector<std::int32_t> SignalReceiver::Events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

ServerFixture::ServerFixture()
    : pipeName(NewPipeName()), server(std::make_unique<RCF::RcfServer>(RCF::Win32NamedPipeEndpoint(pipeName))) {
    server->bind<ITest>(service);
    server->start();
}

// The gate opens first, because the server waits for running calls when it stops and a call still
// held in Block would keep it waiting for good.
ServerFixture::~ServerFixture() {
    service.gate.Release();
    server.reset();
}

RawClient::RawClient(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const sockaddr_un address = SocketAddress(path);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("couldn't connect to " + path + ": " + std::strerror(errno));
    // With this timeout a silent server makes recv fail and ReadFrame throw, instead of hanging
    // the test.
    timeval patience{static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(Patience).count()), 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
}

RawClient::~RawClient() { ::close(fd_); }

void RawClient::Send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error rather than a SIGPIPE that ends the process.
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0) throw std::runtime_error(std::string("send: ") + std::strerror(errno));
        sent += static_cast<std::size_t>(n);
    }
}

void RawClient::ShutdownWrite() { ::shutdown(fd_, SHUT_WR); }

std::optional<std::string> RawClient::ReadFrame() {
    auto readExactly = [this](char* data, std::size_t size) {
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n = ::recv(fd_, data + got, size - got, 0);
            if (n == 0 || (n < 0 && errno == ECONNRESET)) return false;
            if (n < 0) throw std::runtime_error(std::string("recv: ") + std::strerror(errno));
            got += static_cast<std::size_t>(n);
        }
        return true;
    };
    unsigned char header[4];
    if (!readExactly(reinterpret_cast<char*>(header), 4)) return std::nullopt;
    // Little-endian: 14 00 00 00 is 20. The top byte is made unsigned before its shift, since 0x80
    // and above would overflow an int.
    const std::uint32_t length =
        header[0] | header[1] << 8 | header[2] << 16 | static_cast<std::uint32_t>(header[3]) << 24;
    std::string body(length, '\0');
    if (!readExactly(body.data(), length)) throw std::runtime_error("the connection ended inside a frame");
    return body;
}

std::string Frame(const std::string& body) {
    // The length doesn't count its own four bytes: a body of 5 makes a frame of 9.
    const auto length = static_cast<std::uint32_t>(body.size());
    return Encode(length) + body;
}

std::string Request(std::uint8_t kind, std::uint32_t requestId, const std::string& name, std::int32_t methodId,
                    const std::string& arguments) {
    return Frame(Encode(kind, requestId, name, methodId) + arguments);
}

Reply ParseReply(const std::string& body) {
    Reply reply;
    SF::Archive in(body.data(), body.size());
    // clang-format off
    in & reply.status & reply.requestId;
    // Only an error reply carries these fields. What is left unread becomes the payload: a 13-byte
    // success reply has 5 bytes read and 8 of payload.
    if (reply.status == 1) in & reply.errorId & reply.subSystemError & reply.errorString;
    // clang-format on
    reply.payload = body.substr(body.size() - in.remaining());
    return reply;
}

}  // namespace RcfTest
