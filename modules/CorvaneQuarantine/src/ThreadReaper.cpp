/*
 * Keeps threads that could not join themselves in a locked list until another thread joins them.
 */
#include "ThreadReaper.h"

#include <utility>

namespace CorvaneQuarantine {
namespace Detail {

ThreadReaper& ThreadReaper::Instance() {
    static ThreadReaper reaper;
    return reaper;
}

ThreadReaper::~ThreadReaper() { JoinAdopted(); }

void ThreadReaper::Adopt(boost::thread thread) {
    if (!thread.joinable()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    adopted_.push_back(std::move(thread));
}

void ThreadReaper::JoinAdopted() {
    std::vector<boost::thread> taken;
    {
        // The list is emptied under the lock and joined outside it, so a thread being joined can
        // still call Adopt without a deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        taken.swap(adopted_);
    }
    const boost::thread::id self = boost::this_thread::get_id();
    std::vector<boost::thread> own;
    for (boost::thread& thread : taken) {
        if (thread.get_id() == self)
            own.push_back(std::move(thread));
        else
            thread.join();
    }
    // The caller's own thread goes back on the list, for a later call from another thread.
    if (own.empty()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    for (boost::thread& thread : own) adopted_.push_back(std::move(thread));
}

}  // namespace Detail
}  // namespace CorvaneQuarantine
