#pragma once

#include <boost/thread/thread.hpp>

#include <mutex>
#include <vector>

namespace CorvaneQuarantine {
namespace Detail {

// Joins the worker threads that ended their own director. A worker's pass keeps its director alive, so the
// last reference may go on that worker; a thread can neither join itself nor be let go unjoined (it may still be
// running this library's code when the library is unloaded), so it hands itself over here instead.
//
// Threads: any thread adopts or joins. mutex_ guards the list only; no thread is joined while it is held.
// Who joins: the next thread that starts or joins a worker of any director, and at the latest the destructor,
// which runs when this library is unloaded or the program ends, before the code those threads run goes.
class ThreadReaper {
  public:
    static ThreadReaper& Instance();

    ~ThreadReaper();

    // Takes the thread (the caller's own) to be joined by another thread.
    void Adopt(boost::thread thread);
    // Joins every adopted thread but the caller's own.
    void JoinAdopted();

  private:
    ThreadReaper() = default;

    std::mutex mutex_;
    std::vector<boost::thread> adopted_;
};

}  // namespace Detail
}  // namespace CorvaneQuarantine
