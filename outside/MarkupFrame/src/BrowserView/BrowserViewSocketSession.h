// The browser view's WebSocket session, private to the page model. Its members are compiled in three files (the
// session's life, its accept and its reading and writing): in one file the WebSocket protocol's composed operations
// took over half a minute of optimising, the longest compile of the product; apart they take less than half of that.

#pragma once

#include "BrowserViewServerState.h"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>
#include <memory>
#include <string>
#include <utility>

namespace MarkupFrame {
namespace Detail {

namespace websocket = boost::beast::websocket;

// One WebSocket connection: the snapshots and dialogs go out, actions and answers come in. Server's thread.
// Its first message must carry the run's token, within unprovenTime: until then it gets nothing and what it sends
// is not read as an action.
class SocketSession : public Unproven, public std::enable_shared_from_this<SocketSession> {
  public:
    SocketSession(BrowserViewServer::State& server, beast::tcp_stream stream);

    void Drop() override { Close(); }

    void Accept(http::request<http::string_body> request);

    void Send(std::shared_ptr<const std::string> message);

    void SendSnapshot(std::shared_ptr<const std::string> message);

    void Close();

  private:
    // The first message: {"type": "hello", "token": "<token>"}.
    bool Proves(const std::string& text) const;

    void Read();

    void Flush();

    BrowserViewServer::State& server_;
    websocket::stream<beast::tcp_stream> socket_;
    beast::flat_buffer buffer_;
    std::deque<std::shared_ptr<const std::string>> queue_;
    std::shared_ptr<const std::string> snapshot_;
    bool writing_ = false;
    boost::asio::steady_timer proofTimer_;
    bool proved_ = false;
};

}  // namespace Detail
}  // namespace MarkupFrame
