#pragma once

// What the tests of the two modules built on the item keeper share: a clock the test steps and a record of the
// signals.
#include "CorvaneTestSupport/TestClock.h"

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace KeeperTests {

using namespace std::chrono_literals;

// A clock whose waits end when the test says so; it notes every period it was asked to wait.
class StepClock : public CorvaneTestSupport::TestClock {
  public:
    void Sleep(std::chrono::milliseconds period) const override {
        boost::unique_lock<boost::mutex> lock(mutex_);
        periods_.push_back(period.count());
        changed_.notify_all();
        const std::size_t mine = periods_.size();
        while (released_ < mine) changed_.wait(lock);  // an interruption point
    }
    void Release() {
        boost::lock_guard<boost::mutex> lock(mutex_);
        ++released_;
        changed_.notify_all();
    }
    bool WaitForWaits(std::size_t n) {
        boost::unique_lock<boost::mutex> lock(mutex_);
        return changed_.wait_for(lock, boost::chrono::seconds(5), [&] { return periods_.size() >= n; });
    }
    std::vector<long long> Periods() const {
        boost::lock_guard<boost::mutex> lock(mutex_);
        return periods_;
    }

  private:
    mutable boost::mutex mutex_;
    mutable boost::condition_variable changed_;
    mutable std::vector<long long> periods_;
    std::size_t released_ = 0;
};

// What the director's signals said, in order: "available:<id>", "none", "recheck".
class Events {
  public:
    void Add(const std::string& event) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
        changed_.notify_all();
    }
    bool WaitFor(std::size_t n, std::chrono::milliseconds deadline = 10s) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, deadline, [&] { return events_.size() >= n; });
    }
    std::vector<std::string> All() {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    std::string Last() {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_.empty() ? "" : events_.back();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
};

// The text of the request's element `name` (prefix ns); "(absent)" when there is none, "" when it is empty.
inline std::string Element(const std::string& body, const std::string& name) {
    const std::size_t open = body.find("<ns:" + name);
    if (open == std::string::npos) return "(absent)";
    const std::size_t end = body.find('>', open);
    if (body[end - 1] == '/') return "";
    const std::size_t close = body.find("</ns:" + name + ">", end);
    return body.substr(end + 1, close - end - 1);
}

}  // namespace KeeperTests
