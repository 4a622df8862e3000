#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>

namespace CorvaneScanner {
namespace Detail {

// The elapsed time of a run with its pauses left out, as `now` reads the steady clock (the scanner's clock, so
// that a test moves it): it starts running when made, Stop holds it and Resume lets it run on. Stop on a held watch
// and Resume on a running one change nothing. The pause protocol stops and resumes it on worker threads while the
// progress thread reads it; mutex_ guards the state.
class Stopwatch {
  public:
    typedef std::function<std::chrono::steady_clock::time_point()> Now;

    explicit Stopwatch(Now now) : now_(std::move(now)), started_(now_()) {}

    void Stop() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!running_) return;
        held_ += now_() - started_;
        running_ = false;
    }

    void Resume() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (running_) return;
        started_ = now_();
        running_ = true;
    }

    std::int64_t ElapsedNanoseconds() const {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::chrono::steady_clock::duration total = running_ ? held_ + (now_() - started_) : held_;
        return std::chrono::duration_cast<std::chrono::nanoseconds>(total).count();
    }

    // Nanoseconds divided by 10^9 in single precision, as the progress and the report's end time take it.
    float ElapsedSeconds() const { return static_cast<float>(ElapsedNanoseconds()) / 1e9f; }

  private:
    const Now now_;
    mutable std::mutex mutex_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::duration held_{};
    bool running_ = true;
};

}  // namespace Detail
}  // namespace CorvaneScanner
