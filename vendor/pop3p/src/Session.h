#pragma once

#include "MultiLineReader.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace Pop3Proxy {

struct Context;
class MessageStore;
class Retrieval;

// One mail program's connection: relays its POP3 dialogue with the server and intercepts every retrieved message.
// The commands still waiting for their answers are queued, so pipelined answers are matched in order. Messages of a
// mail program that asked for several at once are offered side by side on the callback workers (at most
// messagesInFlight at once) while the server is read on; they reach the client in the order asked.
//
// Threads: Run runs on the session's own thread, which reads both sides and calls the callback itself when no
// worker is free or the latest callback returned at once. A worker touches the message it was handed; then, under
// output_, marks it back and sends what is next in turn to the client; last, under mutex_, it counts itself out and
// wakes the session through wake_. Run returns only after every handed-over message came back. Cancel may be called
// from any thread and only shuts the sockets down and wakes the session, which ends Run.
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
    bool RelayOversized(const char* why);
    // Queues `retrieval` for the client and offers it to the callback when its turn comes.
    bool Queue(std::unique_ptr<Retrieval> retrieval);
    // Hands the messages waiting for the callback to workers while fewer than messagesInFlight are out, or offers
    // them here when the callback returns at once and a place is free (one at a time: always here, waiting for a
    // place as long as the client may wait).
    bool Dispatch();
    // On a worker: offers the messages waiting for the callback, one after the other, until none is left.
    void OfferWaiting();
    // Records how long the callback took on the latest message: a quick one is offered on the session's thread.
    void Took(std::chrono::steady_clock::duration callback);
    // Runs the callback for the message (a place of it held), counted as at work meanwhile; how long it took.
    std::chrono::steady_clock::duration Offer(Retrieval& retrieval);
    // Whether the server is not read for now (output_ held): the client is behind, or enough messages are held.
    bool Holding() const;
    // A worker changed what the session waits for, or the session was cancelled.
    bool Woken();
    // Whether a message is with the callback or waiting for it: the client waits for the proxy then, not idle.
    bool Offering();
    void WaitForCallbacks();
    // Closes the client's descriptor now, reset when answers are still queued for it (output_ and mutex_ taken).
    void CloseClient();
    // Moves the queued messages and the bytes behind them to the client, as far as it takes them.
    bool Pump();
    bool PumpLocked();
    // For the client, in order: behind a message still being written out, else at once.
    bool SendClient(const char* data, std::size_t size);
    bool SendClient(const std::string& text) { return SendClient(text.data(), text.size()); }
    // Sends now what it can, queueing the rest; output_ held.
    bool Write(const char* data, std::size_t size);
    bool FlushClient();
    bool FlushLocked();
    // What the session's thread needs to know of the client's side, in one look.
    struct Output {
        bool held = false;
        bool queued = false;
        bool empty = true;
        bool failed = false;
        std::chrono::steady_clock::time_point lastTaken;
        std::chrono::steady_clock::time_point queuedSince;
    };
    Output Look();
    // Sends now what the server takes, queueing the rest (the session's thread only).
    bool SendServer(const std::string& text);
    bool FlushServer();

    Context& context_;
    // -1 once closed; changed under both output_ and mutex_.
    int client_;
    int server_ = -1;
    // Readable when a worker brought a message back or the session was cancelled.
    int wake_;
    std::mutex mutex_;
    std::condition_variable scanned_;
    bool cancelled_ = false;  // mutex_; server_ is set under it too
    // mutex_: the session's thread and workers taking messages to offer (at most messagesInFlight), those of them
    // that have not taken one yet, and the messages waiting for the callback, in order.
    std::size_t running_ = 0;
    std::size_t starting_ = 0;
    // mutex_: the callbacks at work for this session's messages.
    std::size_t inCallback_ = 0;
    std::deque<Retrieval*> unscanned_;
    // mutex_: the session is ending: no further message is offered.
    bool closing_ = false;
    // Whether the callback was quick on the latest message (false before the first).
    std::atomic<bool> quick_{false};

    std::string fromClient_;
    std::string fromServer_;
    std::deque<Kind> pending_;
    State state_ = State::Status;
    // The server asked for an AUTH continuation: the client's next line is its answer, not a command.
    bool continuation_ = false;
    std::string status_;
    // How the message under way is read: only CR LF ends its lines.
    bool crlfOnly_ = true;
    std::unique_ptr<MultiLineReader> reader_;
    std::unique_ptr<MessageStore> store_;

    // The client's side, written by the session's thread and by the worker that brings back the message next in
    // turn: what follows is guarded by output_ (and the Retrievals' Ready flags are set under it).
    std::mutex output_;
    // Sent to the client as fast as it reads, so reading the server goes on meanwhile.
    std::string toClient_;
    // A message too large to go to toClient_ at once, and what follows it, wait here in order: each entry a
    // message or bytes.
    struct Waiting {
        std::unique_ptr<Retrieval> retrieval;
        std::string bytes;
    };
    std::deque<Waiting> waiting_;
    std::size_t waitingBytes_ = 0;
    // The messages in waiting_: with messagesInFlight or more the server is not read until half of them are gone.
    std::size_t held_ = 0;
    // The client closed or stopped taking data, or a kept message could not be read: nothing more is sent.
    bool failed_ = false;
    // When the client last took data, and since when toClient_ holds bytes.
    std::chrono::steady_clock::time_point lastTaken_;
    std::chrono::steady_clock::time_point queuedSince_;
    // What the session's thread waits for, as it last looked: the server is not read, the client is waited on for
    // room; or everything, as it only delivers what is left.
    bool holding_ = false;
    bool pollingOut_ = false;
    bool ending_ = false;
    std::chrono::steady_clock::time_point lastClient_;
    std::chrono::steady_clock::time_point lastServer_;
    // What the server has not taken yet, and when it last took some (the session's thread only).
    std::string toServer_;
    std::chrono::steady_clock::time_point lastServerTaken_;
    // The session ended by one of its time limits (the session's thread only).
    bool timedOut_ = false;
};

}  // namespace Pop3Proxy
