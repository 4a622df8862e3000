#pragma once

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/thread.hpp>

#include <cstddef>

namespace CorvanePinCode {
namespace Detail {

// The PIN lock's queue of protected changes and the worker that runs them.
//
// The worker takes every queued action as one batch, asks `check` whether the batch may run (the PIN check) and
// then runs its actions one after the other in queue order, or drops them all when the check says no. What an
// action throws is logged and the next action runs. Actions queued while a batch runs wait for the next batch.
//
// Threads: Push from any thread. The constructor starts the worker; Stop (any thread) asks it to end after the
// action it runs, Join and the destructor join it. An action may itself end the last holder of the queue: the
// destructor then runs on the worker, which it cannot join, so it lets the worker finish alone; the worker keeps
// the state it needs (see State) and touches nothing else once stopped.
class ActionQueue {
  public:
    typedef boost::function<void()> Action;
    // True when the queued actions may run: the lock is off or the PIN was confirmed.
    typedef boost::function<bool()> Check;

    static constexpr std::size_t Capacity = 1024;

    explicit ActionQueue(Check check);
    ~ActionQueue();

    ActionQueue(const ActionQueue&) = delete;
    ActionQueue& operator=(const ActionQueue&) = delete;

    // False when the queue refuses the action: the worker was asked to stop, the action is empty, or Capacity
    // actions already wait.
    bool Push(const Action& action);
    // The worker finishes the action it runs and ends; actions still queued then never run.
    void Stop();
    void Join();

  private:
    struct State;

    const boost::shared_ptr<State> state_;
    boost::thread worker_;
};

}  // namespace Detail
}  // namespace CorvanePinCode
