#include "CallbackPool.h"

#include <pthread.h>

namespace Pop3Proxy {

CallbackPool::CallbackPool(std::size_t size) {
    threads_.reserve(size);
    for (std::size_t i = 0; i < size; ++i)
        threads_.emplace_back([this] {
            // Named, so a profile or a debugger tells the callback's threads from the sessions'.
            ::pthread_setname_np(::pthread_self(), "pop3-callback");
            Work();
        });
}

CallbackPool::~CallbackPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) thread.join();
}

bool CallbackPool::TryRun(std::function<void()>& task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (tasks_.size() >= idle_) return false;
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
    return true;
}

void CallbackPool::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        ++idle_;
        wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        --idle_;
        // Tasks taken before the stop still run: their sessions wait for them.
        if (tasks_.empty()) return;
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        task();
        lock.lock();
    }
}

}  // namespace Pop3Proxy
