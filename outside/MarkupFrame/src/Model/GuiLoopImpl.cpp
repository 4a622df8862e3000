#include "GuiLoopImpl.h"

#include "ExceptionText.h"
#include "Node.h"
#include "TimeHelper/Clock.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace MarkupFrame {
namespace Detail {

class GuiLoopImpl::Runner {
  public:
    explicit Runner(GuiLoopImpl& loop) : loop_(loop) {
        std::lock_guard<std::mutex> lock(loop_.mutex_);
        if (loop_.runner_) {
            throw std::logic_error(*loop_.runner_ == std::this_thread::get_id()
                                       ? "The user-interface loop is already running on this thread"
                                       : "Another thread runs the user-interface loop");
        }
        loop_.runner_ = std::this_thread::get_id();
    }
    ~Runner() {
        std::lock_guard<std::mutex> lock(loop_.mutex_);
        loop_.runner_.reset();
    }
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

  private:
    GuiLoopImpl& loop_;
};

GuiLoopImpl::GuiLoopImpl(ProblemReporter reportProblem) : reportProblem_(std::move(reportProblem)) {}

void GuiLoopImpl::Run() {
    Runner runner(*this);
    const std::shared_ptr<IViewObserver> observer = Observer();
    if (observer) {
        Tell(observer, "LoopStarted", [](IViewObserver& told) { told.LoopStarted(); });
        reported_ = ModelChanges();
        Tell(observer, "ModelMayHaveChanged", [](IViewObserver& told) { told.ModelMayHaveChanged(); });
    }
    for (;;) {
        boost::intrusive_ptr<IGuiLoopAction> action;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return ended_ || !queue_.empty(); });
            if (ended_) break;
            action = std::move(queue_.front());
            queue_.pop_front();
        }
        RunOne(action);
    }
    // The actions left go before the view hears of the end: what they release is part of the run.
    { std::deque<boost::intrusive_ptr<IGuiLoopAction>> dropped = TakeQueue(); }
    if (observer) Tell(observer, "LoopEnded", [](IViewObserver& told) { told.LoopEnded(); });
}

void GuiLoopImpl::Quit() {
    std::deque<boost::intrusive_ptr<IGuiLoopAction>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
        // A thread that runs the loop releases the queue itself, on the loop's thread; with none, it goes now.
        if (!runner_) dropped.swap(queue_);
    }
    changed_.notify_all();
}

bool GuiLoopImpl::Ended() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ended_;
}

void GuiLoopImpl::Post(boost::intrusive_ptr<IGuiLoopAction> action) {
    if (!action) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (ended_) return;  // released here, unrun, when action leaves this scope
        queue_.push_back(std::move(action));
    }
    changed_.notify_all();
}

std::size_t GuiLoopImpl::RunUntilIdle(std::size_t limit) {
    Runner runner(*this);
    std::size_t count = 0;
    for (;;) {
        boost::intrusive_ptr<IGuiLoopAction> action;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (ended_ || queue_.empty()) break;
            action = std::move(queue_.front());
            queue_.pop_front();
        }
        if (count == limit) {
            // Put it back: the actions keep posting each other and the loop would never run dry.
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_front(std::move(action));
            throw std::logic_error("The user-interface loop does not run dry");
        }
        RunOne(action);
        ++count;
    }
    std::deque<boost::intrusive_ptr<IGuiLoopAction>> dropped = TakeQueue();
    return count;
}

bool GuiLoopImpl::RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    Runner runner(*this);
    const auto deadline = TimeHelper::Clock::System()->Steady() + timeout;
    // A condition that another thread makes true without posting is looked at again every few milliseconds.
    const auto slice = std::chrono::milliseconds(5);
    for (;;) {
        if (condition()) return true;
        boost::intrusive_ptr<IGuiLoopAction> action;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            const auto now = TimeHelper::Clock::System()->Steady();
            if (now >= deadline) break;
            const bool ready = changed_.wait_until(lock, std::min(deadline, now + slice),
                                                   [this] { return ended_ || !queue_.empty(); });
            if (ended_) break;
            if (!ready) continue;
            action = std::move(queue_.front());
            queue_.pop_front();
        }
        RunOne(action);
    }
    std::deque<boost::intrusive_ptr<IGuiLoopAction>> dropped = TakeQueue();
    return condition();
}

bool GuiLoopImpl::IsRunningElsewhere() {
    std::lock_guard<std::mutex> lock(mutex_);
    return runner_ && *runner_ != std::this_thread::get_id();
}

bool GuiLoopImpl::MayRunHere() {
    std::lock_guard<std::mutex> lock(mutex_);
    return runner_ ? *runner_ == std::this_thread::get_id() : home_ == std::this_thread::get_id();
}

void GuiLoopImpl::RunOne(boost::intrusive_ptr<IGuiLoopAction>& action) {
    inAction_ = true;
    try {
        action->Run();
    } catch (...) {
        reportProblem_("An action of the user-interface loop failed: " + CurrentExceptionText());
    }
    // Released here, on the loop's thread, before the next action runs.
    action.reset();
    inAction_ = false;
    ReportChanges();
}

void GuiLoopImpl::SetObserver(std::shared_ptr<IViewObserver> observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    observer_ = std::move(observer);
    // What came before is the observer's to read when it starts (Run tells it once at once).
    reported_ = ModelChanges();
}

std::shared_ptr<IViewObserver> GuiLoopImpl::Observer() {
    std::lock_guard<std::mutex> lock(mutex_);
    return observer_;
}

void GuiLoopImpl::ReportChanges() {
    // Within an action (test-driver work the action does) the end of the action reports.
    if (inAction_) return;
    const std::shared_ptr<IViewObserver> observer = Observer();
    if (!observer) return;
    const std::uint64_t changes = ModelChanges();
    if (changes == reported_) return;
    reported_ = changes;
    Tell(observer, "ModelMayHaveChanged", [](IViewObserver& told) { told.ModelMayHaveChanged(); });
}

template <class Call>
void GuiLoopImpl::Tell(const std::shared_ptr<IViewObserver>& observer, const char* what, Call call) {
    try {
        call(*observer);
    } catch (...) {
        reportProblem_(std::string(what) + " of the view failed: " + CurrentExceptionText());
    }
}

std::deque<boost::intrusive_ptr<IGuiLoopAction>> GuiLoopImpl::TakeQueue() {
    std::deque<boost::intrusive_ptr<IGuiLoopAction>> taken;
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_) taken.swap(queue_);
    return taken;
}

}  // namespace Detail
}  // namespace MarkupFrame
