#pragma once

#include "Connection.h"
#include "RCF/ClientTransport.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace RCF::Detail {

// The one-way frames on their way out through one callback connection (a connection a program turned around,
// taken over by the service), and that connection. A call through a callback stub never waits for the program:
// what the socket takes now is written at once on the calling thread, the rest waits here and the process's one
// callback writer (see CallbackQueue.cpp) sends it as the program reads. A program that lets its queue fill up,
// or reads nothing of a waiting frame for the stub's send time-out, is dropped: its connection is shut down, one
// line naming its process and user is logged, and every later call through the stub fails with sub-system error
// 232, as for a program that hung up. Frames still waiting when the stub goes are sent (or dropped so) all the
// same, so the last callbacks of a service that ends reach the programs that read.
//
// Threads: Push, Lend, Return, Connected, Release and Close come from the stub under its call lock; the writer
// flushes from its own thread. `mutex_` guards everything below it; the writer touches the connection only while
// frames wait, and the stub only while none does, but for one thing: the writer also watches an idle connection
// (neither lent nor with frames waiting) and closes it, under `mutex_`, as soon as its program hangs up.
class CallbackQueue : public std::enable_shared_from_this<CallbackQueue> {
  public:
    explicit CallbackQueue(ClientTransportAutoPtr transport);
    ~CallbackQueue();
    CallbackQueue(const CallbackQueue&) = delete;
    CallbackQueue& operator=(const CallbackQueue&) = delete;

    // Sends or queues the whole frame `frame`. `stallMs` (0: no limit) is how long the program may read nothing
    // of a waiting frame; `describe` names the stub in errors. Throws RCF::Exception RcfError_PeerDisconnect
    // with sub-system error 232 when the program is gone or dropped, or is dropped now because its queue is full.
    void Push(std::string frame, unsigned stallMs, const std::string& describe);

    // For a two-way call: waits until no frame waits (at most until `deadline`) and hands the connection to the
    // caller, who gives it back with Return. Throws as Push does when the program is gone or dropped, and
    // RcfError_ClientCallTimeout when the frames before did not go out in time.
    ClientTransportAutoPtr Lend(const Deadline& deadline, const std::string& describe);
    // Gives a lent connection back; an empty one means the call closed it.
    void Return(ClientTransportAutoPtr transport);

    // Whether the program still has the connection and was not dropped.
    bool Connected();
    // Takes the connection out unless frames wait (then nullptr); the queue counts as closed afterwards.
    ClientTransportAutoPtr Release();
    // Closes the connection now; waiting frames are dropped.
    void Close();

    // Has the writer close the connection as soon as its program hangs up, while no frame waits: a program that
    // ended does not hold a socket of the service until the next callback finds it gone.
    void Watch();
    // The writer's watch: the descriptor to watch for the program's hang-up, -1 while the connection is lent or
    // frames wait, Closed once it is closed or dropped (the watch ends).
    static constexpr int Closed = -2;
    int IdleFd();
    // Closes the idle connection when its program hung up.
    void CloseIfHungUp();

    // The writer's part. Writes what the socket takes of the waiting frames; drops the program when it read
    // nothing for its stall time, or its connection failed. Returns whether frames still wait (the writer then
    // keeps the queue); false leaves the queue idle, and the next Push hands it to the writer again.
    bool Flush();
    // The descriptor the writer waits on, and until when it may wait before the stall time runs out (never when
    // no limit applies).
    int Fd();
    Deadline StallDeadline();

  private:
    // Under mutex_: writes from the first waiting frame on; false when the connection failed.
    bool WriteWaiting();
    // Under mutex_: shuts the connection down, forgets the waiting frames and logs why.
    void Drop(const std::string& reason);
    // Under mutex_: closes the connection, or only shuts it down while the writer holds the queue.
    void CloseConnection();
    [[noreturn]] void ThrowGone(const std::string& describe) const;

    std::mutex mutex_;
    std::condition_variable idle_;
    ClientTransportAutoPtr transport_;
    bool dropped_ = false;
    // Whether the writer holds the queue (frames wait, or it has yet to see that none do).
    bool scheduled_ = false;
    std::deque<std::string> frames_;
    std::size_t queuedBytes_ = 0;
    // How much of the first waiting frame is written.
    std::size_t offset_ = 0;
    unsigned stallMs_ = 0;
    // When the program last took bytes (or the first frame began to wait).
    Clock::time_point lastProgress_{};
};

}  // namespace RCF::Detail
