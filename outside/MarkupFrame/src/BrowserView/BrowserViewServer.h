#pragma once

#include "ViewModel.h"

#include <boost/asio/ip/address.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace MarkupFrame {
namespace Detail {

// One dialog the loop's thread waits on while the browser answers it. The loop's thread makes it and waits; the
// server's thread answers it. mutex guards answered and path.
struct BrowserViewDialog {
    std::uint64_t id = 0;
    // The "dialog" message that asks the browser.
    std::string message;

    std::mutex mutex;
    std::condition_variable condition;
    bool answered = false;
    // Empty: cancelled.
    std::string path;

    // The first answer counts; false for a later one.
    bool Answer(const std::string& answer);
    // True when answered in time; a time-out answers cancelled.
    bool Wait(std::chrono::milliseconds timeout);
};

// The loopback HTTP and WebSocket server of the browser view. All its connections live on one thread of its
// own, which Start starts and Stop (or the destructor) stops and joins; the view calls both on the loop's
// thread. Every other member may be called from any thread: the work goes to the server's thread.
//
// Who may talk to it: a request must name the bound address and port as its Host, and a WebSocket upgrade must
// come from the served origin. The run's token is no ambient credential (a cookie would reach every port of the
// host, other users' servers included): the address carries it in its fragment, which no browser sends, the page
// keeps it for its tab and sends it as its socket's first message. Only a socket that did so gets the window or
// may act; the HTTP files (the view's and the skin's) carry nothing secret and need none. Connections that showed
// no token are few and short-lived (see the source). Nothing here reads the page tree: actions and the close
// request go to the handlers, which post them to the loop.
class BrowserViewServer {
  public:
    struct Handlers {
        // Server's thread: a browser action, the window's close button, and the minimized window's restore.
        std::function<void(const ViewAction&)> action;
        std::function<void()> close;
        std::function<void()> restore;
        // Server's thread: a file of the skin by its checked name, or nothing when there is none.
        std::function<std::optional<std::string>(const std::wstring& name)> skinFile;
    };

    // Binds and listens at once: throws boost::system::system_error when the address cannot be bound.
    BrowserViewServer(const boost::asio::ip::address& address, std::uint16_t port, Handlers handlers);
    ~BrowserViewServer();
    BrowserViewServer(const BrowserViewServer&) = delete;
    BrowserViewServer& operator=(const BrowserViewServer&) = delete;

    void Start();
    void Stop();

    std::uint16_t Port() const;
    // "http://127.0.0.1:<port>"; the token is never part of it.
    std::string Origin() const;
    // The address a browser opens once: the origin with the token in its fragment ("/#token=<token>").
    std::string AddressWithToken() const;

    // The latest snapshot message replaces one not yet sent; a browser that connects later gets it too.
    void Publish(std::shared_ptr<const std::string> snapshotMessage);
    // Sends one message to every browser connected now.
    void Broadcast(std::shared_ptr<const std::string> message);
    // Asks every connected browser; with none connected the dialog is answered cancelled at once.
    void Ask(std::shared_ptr<BrowserViewDialog> dialog);
    // The dialog is over (answered, or timed out): the browsers close their prompts.
    void Forget(std::shared_ptr<BrowserViewDialog> dialog);

    // Limits of what a browser may send. A socket that has not shown the token sends at most maximumMessageBytes;
    // one that has, at most maximumProvenMessageBytes: room for the longest text a page's field takes (a support
    // ticket's 65,536 characters, up to six bytes each once written as JSON), which the socket is told in its
    // first message after the proof ({"type":"limits","messageBytes":N}), so the view tells of a longer text
    // rather than send what would close the socket.
    static constexpr std::size_t maximumHeaderBytes = 8 * 1024;
    static constexpr std::size_t maximumBodyBytes = 4 * 1024;
    static constexpr std::size_t maximumMessageBytes = 64 * 1024;
    static constexpr std::size_t maximumProvenMessageBytes = 1024 * 1024;

    // What the connections share; the server's source only.
    struct State;

  private:
    std::unique_ptr<State> state_;
    std::thread thread_;
};

}  // namespace Detail
}  // namespace MarkupFrame
