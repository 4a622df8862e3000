#pragma once

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include <cstdint>

namespace ProcessHelper {

// Events as the system's Win32 events behave: a manual-reset event stays set until reset and
// releases every thread waiting when it is set, even when it is reset again before they have run; an auto-reset
// event releases one waiter and resets itself, or stays set until the next wait when nobody waits. Waits are
// boost interruption points. Any thread may call every operation; mutex_ guards the state.
class Event {
  public:
    Event(bool manualReset, bool initialState) : manualReset_(manualReset), set_(initialState) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set() {
        {
            boost::lock_guard<boost::mutex> lock(mutex_);
            set_ = true;
            ++generation_;
        }
        if (manualReset_)
            condition_.notify_all();
        else
            condition_.notify_one();
    }

    void Reset() {
        boost::lock_guard<boost::mutex> lock(mutex_);
        set_ = false;
    }

    void Wait() {
        boost::unique_lock<boost::mutex> lock(mutex_);
        const std::uint64_t generation = generation_;
        // A manual-reset event also lets go of a waiter when it was set and reset meanwhile.
        while (!set_ && !(manualReset_ && generation_ != generation)) condition_.wait(lock);
        if (!manualReset_) set_ = false;
    }

    // As Wait, for at most the given time: false when it ran out with the event still unset.
    template <class Duration>
    bool WaitFor(const Duration& timeout) {
        boost::unique_lock<boost::mutex> lock(mutex_);
        const std::uint64_t generation = generation_;
        const auto released = [&] { return set_ || (manualReset_ && generation_ != generation); };
        if (!condition_.wait_for(lock, timeout, released)) return false;
        if (!manualReset_) set_ = false;
        return true;
    }
    bool IsSet() const {
        boost::lock_guard<boost::mutex> lock(mutex_);
        return set_;
    }

  private:
    const bool manualReset_;
    mutable boost::mutex mutex_;
    boost::condition_variable condition_;
    bool set_;
    std::uint64_t generation_ = 0;
};

}  // namespace ProcessHelper
