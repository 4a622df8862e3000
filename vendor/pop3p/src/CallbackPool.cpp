/*
 * Runs queued tasks on a fixed set of threads and separately counts the places that limit
 * callbacks. Run queues a task and wakes a worker in Work; taking a task takes no place, so
 * whoever offers a message pairs TryTakePlace or TakePlace with GivePlace. One mutex guards both,
 * with a condition variable for each. Close ends only the giving of places, while the destructor
 * lets the workers empty the queue and joins them.
 */
#include "CallbackPool.h"

#include <pthread.h>

#include <exception>
#include <memory>
#include <system_error>

namespace Pop3Proxy {

SizedThread::SizedThread(std::size_t stack, std::function<void()> body) {
    // The new thread may first run after this constructor has returned, so the body lives on the
    // heap. The thread owns it once started; if the start fails, it is deleted here.
    auto* start = new std::function<void()>(std::move(body));
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    ::pthread_attr_setstacksize(&attributes, stack);
    const int error = ::pthread_create(
        &thread_, &attributes,
        [](void* argument) -> void* {
            const std::unique_ptr<std::function<void()>> run(static_cast<std::function<void()>*>(argument));
            (*run)();
            return nullptr;
        },
        start);
    ::pthread_attr_destroy(&attributes);
    if (error != 0) {
        delete start;
        throw std::system_error(error, std::generic_category(), "pthread_create");
    }
    joinable_ = true;
}

SizedThread::SizedThread(SizedThread&& other) noexcept : thread_(other.thread_), joinable_(other.joinable_) {
    // Only one object may own the thread, or the destructor of the moved-from one would end the
    // process.
    other.joinable_ = false;
}

SizedThread& SizedThread::operator=(SizedThread&& other) noexcept {
    if (joinable_) std::terminate();
    thread_ = other.thread_;
    joinable_ = other.joinable_;
    other.joinable_ = false;
    return *this;
}

SizedThread::~SizedThread() {
    if (joinable_) std::terminate();
}

void SizedThread::join() {
    ::pthread_join(thread_, nullptr);
    joinable_ = false;
}

CallbackPool::CallbackPool(std::size_t size) : places_(size) {
    threads_.reserve(size);
    for (std::size_t i = 0; i < size; ++i)
        threads_.emplace_back(SizedThread::CallbackStack, [this] {
            // Named, so a profile or a debugger tells the callback's threads from the sessions'.
            ::pthread_setname_np(::pthread_self(), "pop3-callback");
            Work();
        });
}

CallbackPool::~CallbackPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so a worker that has just found nothing to do cannot miss the
        // wake-up.
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) thread.join();
}

void CallbackPool::Run(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

bool CallbackPool::TryTakePlace() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_ || places_ == 0) return false;
    --places_;
    return true;
}

bool CallbackPool::TakePlace(std::optional<std::chrono::steady_clock::time_point> deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto ready = [this] { return closed_ || places_ > 0; };
    if (deadline)
        placeFree_.wait_until(lock, *deadline, ready);
    else
        placeFree_.wait(lock, ready);
    // The wait can also end at the deadline with no place free, and after Close a free place is
    // refused too.
    if (closed_ || places_ == 0) return false;
    --places_;
    return true;
}

void CallbackPool::GivePlace() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Must follow exactly one successful take; an extra call would raise the limit for good.
        ++places_;
    }
    placeFree_.notify_one();
}

void CallbackPool::Close() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
    }
    placeFree_.notify_all();
}

void CallbackPool::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        // Tasks taken before the stop still run: their sessions wait for them.
        if (tasks_.empty()) return;
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        // The task runs unlocked, so it can itself call Run or take a place, and other workers go
        // on meanwhile.
        lock.unlock();
        task();
        lock.lock();
    }
}

}  // namespace Pop3Proxy
