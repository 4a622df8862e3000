#pragma once

#include "MarkupFrame/IGuiLoop.h"
#include "ViewModel.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace MarkupFrame {
namespace Detail {

// The user-interface loop. Actions run one at a time, first in first out, on whichever thread runs the loop
// (Run, or a test driver's RunUntilIdle or RunUntil); only one thread may do so at a time. mutex_ guards the
// queue, the ended flag and the runner's identity; actions run and are released with it not held.
//
// The loop's own thread is the one that made it (the program's, which later calls Run): while no thread runs the
// loop, library work may run directly on that thread only (MayRunHere); any other thread posts it.
//
// Once ended the loop never runs an action again: the queue is released by the thread that runs the loop (or
// by Quit itself when none does), and later posts are released at once.
//
// The view observer (set before Run) is told on the thread that runs the loop: Run calls LoopStarted first (then
// ModelMayHaveChanged once, so a view starts from the model as the program built it) and LoopEnded last, after
// the queue went; after every action (Run, RunUntil, RunUntilIdle) ReportChanges calls ModelMayHaveChanged when
// the model's change counter moved since it last did. The test driver calls ReportChanges after work it ran
// outside an action. What the observer throws is reported as a problem of the loop.
class GuiLoopImpl : public IGuiLoop {
  public:
    typedef std::function<void(const std::string& problem)> ProblemReporter;

    explicit GuiLoopImpl(ProblemReporter reportProblem);

    void Run() override;
    void Quit() override;
    bool Ended() override;
    void Post(boost::intrusive_ptr<IGuiLoopAction> action) override;

    std::size_t RunUntilIdle(std::size_t limit);
    bool RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
    // True when some other thread runs the loop now.
    bool IsRunningElsewhere();
    // True when the calling thread may do the loop's work now: it runs the loop, or none does and it is the
    // loop's own thread.
    bool MayRunHere();

    void SetObserver(std::shared_ptr<IViewObserver> observer);
    // Tells the observer, if any, that the model may have changed, unless nothing changed since it was last told
    // or an action runs (its end tells). On the loop's thread only.
    void ReportChanges();

  private:
    // Marks the calling thread as the one that runs actions; throws std::logic_error when a thread already does.
    class Runner;

    void RunOne(boost::intrusive_ptr<IGuiLoopAction>& action);
    // Takes the queue away (under the lock); the caller releases it unlocked.
    std::deque<boost::intrusive_ptr<IGuiLoopAction>> TakeQueue();
    std::shared_ptr<IViewObserver> Observer();
    // Runs one call of the observer, reporting what it throws.
    template <class Call>
    void Tell(const std::shared_ptr<IViewObserver>& observer, const char* what, Call call);

    const ProblemReporter reportProblem_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<boost::intrusive_ptr<IGuiLoopAction>> queue_;
    bool ended_ = false;
    std::optional<std::thread::id> runner_;
    const std::thread::id home_ = std::this_thread::get_id();
    std::shared_ptr<IViewObserver> observer_;
    // The change counter when the observer was last told; the loop's thread's only.
    std::atomic<std::uint64_t> reported_{0};
    // Whether an action runs now; the loop's thread's only.
    bool inAction_ = false;
};

}  // namespace Detail
}  // namespace MarkupFrame
