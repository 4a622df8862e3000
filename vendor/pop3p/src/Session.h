#pragma once

#include "MultiLineReader.h"

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace Pop3Proxy {

struct Context;
class MessageStore;
class Retrieval;

// One mail program's connection: relays its POP3 dialogue with the server and intercepts every retrieved message.
// The commands still waiting for their answers are queued, so pipelined answers are matched in order.
//
// Threads: Run runs on the session's own thread, which also calls the callback for its messages; Cancel may be
// called from any thread and only shuts the sockets down, which ends Run.
class Session {
  public:
    Session(Context& context, int client);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void Run();
    void Cancel();

  private:
    enum class Kind { Greeting, Single, MultiLine, Retrieve, Auth, Stls };
    enum class State { Status, Relay, Retrieve, Blind };

    void Serve();
    bool ConnectUpstream();
    bool FromClient();
    bool FromServer();
    // Handles what the server sent; keeps what cannot be judged yet for the next read.
    bool ProcessServer(const char* data, std::size_t size);
    // Handles `data` as far as it can be judged, advancing past what it took.
    bool Process(const char*& data, std::size_t& size);
    bool StartAnswer(const std::string& line);
    bool FinishRetrieval();
    bool RelayOversized();
    // Offers `retrieval` to the callback and queues it for the client.
    bool Queue(std::unique_ptr<Retrieval> retrieval);
    // Moves the queued messages and the bytes behind them to the client, as far as it takes them.
    bool Pump();
    // For the client, in order: behind a message still being written out, else at once.
    bool SendClient(const char* data, std::size_t size);
    bool SendClient(const std::string& text) { return SendClient(text.data(), text.size()); }
    // Sends now what it can, queueing the rest.
    bool Write(const char* data, std::size_t size);
    bool FlushClient();
    bool SendServer(const std::string& text);

    Context& context_;
    int client_;
    int server_ = -1;
    std::mutex mutex_;
    bool cancelled_ = false;  // mutex_; server_ is set under it too

    std::string fromClient_;
    std::string fromServer_;
    // Sent to the client as fast as it reads, so reading the server goes on meanwhile.
    std::string toClient_;
    std::deque<Kind> pending_;
    State state_ = State::Status;
    // The server asked for an AUTH continuation: the client's next line is its answer, not a command.
    bool continuation_ = false;
    std::string status_;
    // How the message under way is read: only CR LF ends its lines.
    bool crlfOnly_ = true;
    std::unique_ptr<MultiLineReader> reader_;
    std::unique_ptr<MessageStore> store_;
    // A message too large to go to toClient_ at once, and what follows it, wait here in order: each entry a
    // message or bytes.
    struct Waiting {
        std::unique_ptr<Retrieval> retrieval;
        std::string bytes;
    };
    std::deque<Waiting> waiting_;
    std::size_t waitingBytes_ = 0;
    // The client closed or stopped taking data: nothing more is sent.
    bool clientGone_ = false;
    std::chrono::steady_clock::time_point lastClient_;
    std::chrono::steady_clock::time_point lastServer_;
};

}  // namespace Pop3Proxy
