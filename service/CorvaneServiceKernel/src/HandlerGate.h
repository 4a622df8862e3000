#pragma once

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/lock_types.hpp>
#include <boost/thread/mutex.hpp>

namespace CorvaneServiceKernel {

// Lets the kernel's module-signal handlers in until the kernel starts to go, and lets the kernel wait for the
// handlers that got in to leave before it stops the modules and lets go of what they read. A signal can still
// reach a handler right after its connection was cut, and a handler can run on any module or remote-call
// thread, so cutting the connections alone does not say that no handler runs any more.
//
// Threads: Pass is made on the handler's thread; Close runs once, on the thread that tears the kernel down, and
// never on a handler's thread (it would wait for itself). `mutex_` guards both counters.
class HandlerGate {
  public:
    // Admitted while the gate is open; leaves again when it goes.
    class Pass {
      public:
        explicit Pass(HandlerGate& gate) : gate_(gate), admitted_(gate.Enter()) {}
        ~Pass() {
            if (admitted_) gate_.Leave();
        }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

        explicit operator bool() const { return admitted_; }

      private:
        HandlerGate& gate_;
        const bool admitted_;
    };

    HandlerGate() = default;
    HandlerGate(const HandlerGate&) = delete;
    HandlerGate& operator=(const HandlerGate&) = delete;

    // Admits no handler any more and waits until every admitted one has left.
    void Close() {
        boost::unique_lock<boost::mutex> lock(mutex_);
        closed_ = true;
        while (inside_ > 0) left_.wait(lock);
    }

  private:
    bool Enter() {
        boost::lock_guard<boost::mutex> lock(mutex_);
        if (closed_) return false;
        ++inside_;
        return true;
    }

    void Leave() {
        boost::lock_guard<boost::mutex> lock(mutex_);
        if (--inside_ == 0) left_.notify_all();
    }

    boost::mutex mutex_;
    boost::condition_variable left_;
    bool closed_ = false;
    int inside_ = 0;
};

}  // namespace CorvaneServiceKernel
