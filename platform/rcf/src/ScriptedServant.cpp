/*
 * Answers calls from per-method scripts, then from a table of default replies, and otherwise with
 * the unknown-method error. InvokeRaw picks the script under the state's mutex, runs it unlocked
 * and then records the method id, which wakes waitForCalls. The same mutex guards the scripts and
 * the recorded ids, so both may be used while calls run.
 */
#include "RCF/ScriptedServant.h"

#include "RCF/Exception.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>

namespace RCF::Detail {

class ScriptedServantBase::State {
  public:
    explicit State(const DefaultReplyFunction* defaults) : defaultReplies(defaults) {}

    const DefaultReplyFunction* defaultReplies;
    mutable std::mutex mutex;
    mutable std::condition_variable answered;
    // Shared pointers let a running call keep its handler when Script or Clear drops the map's
    // entry.
    std::map<std::int32_t, std::shared_ptr<std::function<void(ServerCall&)>>> scripts;
    std::vector<std::int32_t> calls;
};

ScriptedServantBase::ScriptedServantBase(const DefaultReplyFunction* defaultReplies)
    : state_(std::make_unique<State>(defaultReplies)) {}

ScriptedServantBase::~ScriptedServantBase() = default;

void ScriptedServantBase::Script(std::int32_t methodId, std::function<void(ServerCall&)> handler) {
    auto shared = std::make_shared<std::function<void(ServerCall&)>>(std::move(handler));
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->scripts[methodId] = std::move(shared);
}

void ScriptedServantBase::Fail(std::int32_t methodId, int errorId, std::string errorString, int subSystemError) {
    // The values are captured by copy because the throw happens in later calls, after Fail has
    // returned.
    Script(methodId, [errorId, errorString, subSystemError](ServerCall&) {
        throw Exception(errorId, errorString, subSystemError);
    });
}

void ScriptedServantBase::Clear(std::int32_t methodId) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->scripts.erase(methodId);
}

std::vector<std::int32_t> ScriptedServantBase::calls() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->calls;
}

std::size_t ScriptedServantBase::CallCount(std::int32_t methodId) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return static_cast<std::size_t>(std::count(state_->calls.begin(), state_->calls.end(), methodId));
}

bool ScriptedServantBase::waitForCalls(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(state_->mutex);
    // Counts the calls of all methods together and returns at once if enough have already ended.
    // On timeout the result is the condition's last value.
    return state_->answered.wait_for(lock, timeout, [&] { return state_->calls.size() >= count; });
}

void ScriptedServantBase::InvokeRaw(ServerCall& call) {
    const std::int32_t methodId = call.MethodId();
    std::shared_ptr<std::function<void(ServerCall&)>> handler;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        const auto found = state_->scripts.find(methodId);
        if (found != state_->scripts.end()) handler = found->second;
    }
    // Recording in a destructor makes a call count whether its handler returns or throws. The id
    // is added after the handler ends, so overlapping calls are listed in the order they finished.
    struct Record {
        State& state;
        std::int32_t methodId;
        ~Record() {
            std::lock_guard<std::mutex> lock(state.mutex);
            state.calls.push_back(methodId);
            state.answered.notify_all();
        }
    } record{*state_, methodId};

    // A script wins even for an id outside the default table. Without one, the range check must
    // come before the table lookup.
    if (handler) {
        (*handler)(call);
    } else if (methodId >= 0 && methodId <= MaxMethodId && state_->defaultReplies[methodId]) {
        state_->defaultReplies[methodId](call);
    } else {
        ThrowUnknownMethod(call.InterfaceName(), methodId);
    }
}

}  // namespace RCF::Detail
