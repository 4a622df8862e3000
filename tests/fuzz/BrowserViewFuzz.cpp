// The desktop's browser-view server, run for real in this process on loopback: what any local program may send it
// before and after showing the run's token. Byte 0 picks what the rest is:
//   0: the bytes of an HTTP connection (request heads, bodies, several requests, upgrades); "@@" stands for the
//      server's address, so that a request may pass the Host and Origin checks;
//   1: the bytes of a WebSocket connection after a well-formed upgrade: frames, masked or not, of any kind;
//   2: the messages of a socket that showed the token while dialog 7 waits for its answer: one text message a
//      line (actions, dialog answers, window commands, anything else).
// Every connection is read to its end, so each input is done with before the next one starts.

#include "BrowserViewServer.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <pthread.h>
#include <signal.h>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using asio::ip::tcp;
using MarkupFrame::Detail::BrowserViewDialog;
using MarkupFrame::Detail::BrowserViewServer;

constexpr std::chrono::seconds clientTime(10);

struct Fixture {
    BrowserViewServer server;
    std::string host;
    std::string token;

    Fixture() : server(asio::ip::address_v4::loopback(), 0, Handlers()) {
        host = server.Origin().substr(7);
        const std::string address = server.AddressWithToken();
        token = address.substr(address.find("#token=") + 7);
        server.Publish(std::make_shared<const std::string>(R"({"type":"snapshot","window":{}})"));
        server.Start();
    }

    static BrowserViewServer::Handlers Handlers() {
        BrowserViewServer::Handlers handlers;
        handlers.action = [](const MarkupFrame::Detail::ViewAction&) {};
        handlers.close = [] {};
        handlers.restore = [] {};
        handlers.skinFile = [](const std::wstring& name) -> std::optional<std::string> {
            if (name == L"style.css") return std::string("body { color: black }");
            return std::nullopt;
        };
        return handlers;
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

std::string WithAddress(std::string text, const std::string& host) {
    for (std::size_t at = text.find("@@"); at != std::string::npos; at = text.find("@@", at + host.size()))
        text.replace(at, 2, host);
    return text;
}

tcp::socket Connect(asio::io_context& context, const Fixture& fixture) {
    tcp::socket socket(context);
    socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), fixture.server.Port()));
    return socket;
}

// Sends the bytes, says no more will come, and reads until the server hangs up (or the client's time is over).
void SendAndDrain(beast::tcp_stream& stream, const std::string& bytes) {
    beast::error_code error;
    stream.expires_after(clientTime);
    asio::write(stream, asio::buffer(bytes), error);
    stream.socket().shutdown(tcp::socket::shutdown_send, error);
    char buffer[16384];
    for (;;) {
        stream.expires_after(clientTime);
        stream.read_some(asio::buffer(buffer), error);
        if (error) break;
    }
}

void RawHttp(Fixture& fixture, const std::string& bytes) {
    asio::io_context context;
    beast::tcp_stream stream(Connect(context, fixture));
    SendAndDrain(stream, WithAddress(bytes, fixture.host));
}

void RawSocket(Fixture& fixture, const std::string& bytes) {
    asio::io_context context;
    beast::tcp_stream stream(Connect(context, fixture));
    const std::string upgrade = "GET /socket HTTP/1.1\r\nHost: " + fixture.host +
                                "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nOrigin: http://" +
                                fixture.host + "\r\n\r\n";
    beast::error_code error;
    stream.expires_after(clientTime);
    asio::write(stream, asio::buffer(upgrade), error);
    if (error) return;
    asio::streambuf head;
    asio::read_until(stream, head, "\r\n\r\n", error);
    if (error) std::abort();  // the upgrade is well-formed: the server must take it
    SendAndDrain(stream, bytes);
}

void Messages(Fixture& fixture, const std::string& bytes) {
    asio::io_context context;
    websocket::stream<beast::tcp_stream> socket(Connect(context, fixture));
    const std::string origin = "http://" + fixture.host;
    socket.set_option(websocket::stream_base::decorator(
        [origin](websocket::request_type& request) { request.set(http::field::origin, origin); }));
    beast::get_lowest_layer(socket).expires_after(clientTime);
    socket.handshake(fixture.host, "/socket");
    socket.text(true);
    socket.write(asio::buffer(R"({"type":"hello","token":")" + fixture.token + "\"}"));
    beast::flat_buffer received;
    socket.read(received);  // the snapshot: the server took the token
    received.consume(received.size());
    auto dialog = std::make_shared<BrowserViewDialog>();
    dialog->id = 7;  // the same for every input, so that a corpus's answers name it
    dialog->message = R"({"type":"dialog","id":)" + std::to_string(dialog->id) + "}";
    fixture.server.Ask(dialog);
    socket.read(received);  // the dialog: the server holds it now
    beast::error_code error;
    for (std::size_t start = 0; start <= bytes.size() && !error;) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        socket.write(asio::buffer(bytes.data() + start, end - start), error);
        start = end + 1;
    }
    fixture.server.Forget(dialog);
    if (!error) socket.close(websocket::close_code::normal, error);
    // What is left (dialog-closed messages, the close frame) until the server hangs up.
    while (!error) {
        beast::get_lowest_layer(socket).expires_after(clientTime);
        received.consume(received.size());
        socket.read(received, error);
    }
}

// The harness's side, on a thread of its own that libFuzzer's timer signal never interrupts (an interrupted
// blocking call of the client would end the input halfway).
void Run(Fixture& fixture, int mode, const std::string& rest) {
    try {
        switch (mode) {
            case 0:
                RawHttp(fixture, rest);
                break;
            case 1:
                RawSocket(fixture, rest);
                break;
            default:
                Messages(fixture, rest);
                break;
        }
    } catch (const std::exception& e) {
        // The harness's own steps are well-formed: a server that fails them is a fault.
        std::fprintf(stderr, "browser view harness: %s\n", e.what());
        std::abort();
    }
}

// Starts `work` on a thread with SIGALRM blocked (the server's thread is started so too) and waits for it.
template <class Work>
void WithoutTimerSignal(Work work) {
    sigset_t alarm;
    sigset_t previous;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm, &previous);
    std::thread thread(work);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    thread.join();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    WithoutTimerSignal([&] { Run(TheFixture(), data[0] % 3, rest); });
    return 0;
}
