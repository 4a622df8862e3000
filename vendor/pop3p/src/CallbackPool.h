#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <pthread.h>
#include <functional>
#include <chrono>
#include <optional>
#include <mutex>
#include <thread>
#include <vector>

namespace Pop3Proxy {

// A joinable thread with a stack of the given size. The callback runs on the pool's workers and on the sessions'
// threads, and models messages there; std::thread would take the process's default stack, which the limit of
// whatever started the service decides.
class SizedThread {
  public:
    // What every thread that may run the callback gets: the e-mail module's model of a message nested to its limit
    // (32 levels) runs on 256 KiB in its tests; the rest is margin for the engines the callback calls.
    static constexpr std::size_t CallbackStack = 8u << 20;

    SizedThread() = default;
    // Throws std::system_error when the thread cannot be started, as std::thread does.
    SizedThread(std::size_t stack, std::function<void()> body);
    SizedThread(SizedThread&& other) noexcept;
    SizedThread& operator=(SizedThread&& other) noexcept;
    SizedThread(const SizedThread&) = delete;
    SizedThread& operator=(const SizedThread&) = delete;
    // As std::thread: a thread still joinable here ends the process.
    ~SizedThread();

    bool joinable() const { return joinable_; }
    void join();

  private:
    pthread_t thread_{};
    bool joinable_ = false;
};

// The workers that offer messages to the callback side by side, and the places of the callback: at most `size`
// callbacks run at once over all sessions, whichever thread runs them. A worker or a session's own thread takes a
// place for each message it offers; a message that waits for one is not modelled meanwhile.
//
// Threads: `size` workers, started by the constructor and joined by the destructor, which the proxy destroys only
// after every session ended (every task it took has then run). mutex_ guards the queue and the places.
class CallbackPool {
  public:
    explicit CallbackPool(std::size_t size);
    ~CallbackPool();
    CallbackPool(const CallbackPool&) = delete;
    CallbackPool& operator=(const CallbackPool&) = delete;

    // Queues `task` for the next free worker.
    void Run(std::function<void()> task);

    // A place for one callback: at once or not at all; or waiting until `deadline` (none: until one is free).
    // False once Close was called.
    bool TryTakePlace();
    bool TakePlace(std::optional<std::chrono::steady_clock::time_point> deadline);
    void GivePlace();
    // No place is given from now on; whoever waits for one is woken.
    void Close();

  private:
    void Work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable placeFree_;
    std::deque<std::function<void()>> tasks_;  // mutex_
    std::size_t places_;                       // mutex_: free places
    bool closed_ = false;                      // mutex_
    bool stopping_ = false;                    // mutex_
    std::vector<SizedThread> threads_;
};

}  // namespace Pop3Proxy
