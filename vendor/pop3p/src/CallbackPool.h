#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Pop3Proxy {

// The workers that offer messages to the callback side by side when a mail program asked for several at once.
// A task is only taken when a worker is free for it, so a session never waits behind callbacks of other sessions:
// it runs its callback itself instead.
//
// Threads: `size` workers, started by the constructor and joined by the destructor, which the proxy destroys only
// after every session ended (every task it took has then run). mutex_ guards the queue and the idle count.
class CallbackPool {
  public:
    explicit CallbackPool(std::size_t size);
    ~CallbackPool();
    CallbackPool(const CallbackPool&) = delete;
    CallbackPool& operator=(const CallbackPool&) = delete;

    // Hands `task` to a free worker; false, and `task` not taken, when every worker is busy.
    bool TryRun(std::function<void()>& task);

  private:
    void Work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;  // mutex_
    std::size_t idle_ = 0;                     // mutex_: workers waiting for a task
    bool stopping_ = false;                    // mutex_
    std::vector<std::thread> threads_;
};

}  // namespace Pop3Proxy
