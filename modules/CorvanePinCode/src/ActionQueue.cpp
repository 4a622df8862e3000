#include "ActionQueue.h"

#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include <deque>
#include <utility>

namespace CorvanePinCode {
namespace Detail {

namespace {
const wchar_t* const Component = L"CorvanePinCode";
}

// What the worker shares with the queue's owner. `mutex` guards `queue` and `stopping`; no lock is held while the
// check or an action runs, so an action may Push.
struct ActionQueue::State {
    explicit State(Check check) : check(std::move(check)) {}

    void Run();
    void RunBatch(std::deque<Action>& batch);
    bool Stopping() {
        boost::lock_guard<boost::mutex> lock(mutex);
        return stopping;
    }

    const Check check;
    boost::mutex mutex;
    boost::condition_variable changed;
    std::deque<Action> queue;
    bool stopping = false;
};

ActionQueue::ActionQueue(Check check) : state_(boost::make_shared<State>(std::move(check))) {
    worker_ = boost::thread([state = state_] { state->Run(); });
}

ActionQueue::~ActionQueue() {
    Stop();
    if (worker_.joinable() && worker_.get_id() == boost::this_thread::get_id())
        worker_.detach();
    else
        Join();
}

bool ActionQueue::Push(const Action& action) {
    if (!action) return false;
    {
        boost::lock_guard<boost::mutex> lock(state_->mutex);
        if (state_->stopping || state_->queue.size() >= Capacity) return false;
        state_->queue.push_back(action);
    }
    state_->changed.notify_all();
    return true;
}

void ActionQueue::Stop() {
    {
        boost::lock_guard<boost::mutex> lock(state_->mutex);
        state_->stopping = true;
    }
    state_->changed.notify_all();
}

void ActionQueue::Join() {
    if (worker_.joinable() && worker_.get_id() != boost::this_thread::get_id()) worker_.join();
}

void ActionQueue::State::Run() {
    for (;;) {
        std::deque<Action> batch;
        {
            boost::unique_lock<boost::mutex> lock(mutex);
            changed.wait(lock, [this] { return stopping || !queue.empty(); });
            if (stopping) {
                if (!queue.empty()) {
                    CORVANE_LOG(Component, Logger::LevelInfo, L"Clearing queue");
                    queue.clear();
                }
                return;
            }
            batch.swap(queue);
        }
        RunBatch(batch);
    }
}

void ActionQueue::State::RunBatch(std::deque<Action>& batch) {
    bool allowed = false;
    try {
        allowed = check && check();
    } catch (...) {
        CORVANE_LOG(Component, Logger::LevelError,
                    StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    }
    if (!allowed) {
        CORVANE_LOG(Component, Logger::LevelInfo, L"Clearing queue");
        return;
    }

    CORVANE_LOG(Component, Logger::LevelInfo, L"Executing all actions");
    while (!batch.empty()) {
        // A stop between two actions leaves the rest of the batch unrun, as it does with the queue.
        if (Stopping()) {
            CORVANE_LOG(Component, Logger::LevelInfo, L"Clearing queue");
            return;
        }
        const Action action = std::move(batch.front());
        batch.pop_front();
        CORVANE_LOG(Component, Logger::LevelDebug, L"Pop & Run function");
        try {
            action();
        } catch (...) {
            // Whatever an action throws (a module's exception, a thread interruption, anything) ends only that
            // action: the changes queued after it were asked for as well.
            CORVANE_LOG(Component, Logger::LevelError,
                        StringHelper::ToWide(boost::current_exception_diagnostic_information()));
        }
    }
}

}  // namespace Detail
}  // namespace CorvanePinCode
