// The PIN lock's director: the queue of protected changes, the sessions of who confirmed the PIN, the request,
// set-up and mail-out workers. It stays whole because those workers share one core (one mutex, one queue, the
// sessions) whose locking order is read in one place; the store, the options and the web service are apart.

#include "DirectorImpl.h"

#include "Logger/Log.h"
#include "OptionsImpl.h"
#include "PinCodeServiceWrapper.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "SignalsImpl.h"
#include "StringHelper/StringHelper.h"

#include <unistd.h>

#include <boost/chrono/duration.hpp>
#include <boost/exception/diagnostic_information.hpp>
#include <boost/make_shared.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/thread/condition_variable.hpp>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <atomic>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace CorvanePinCode {
namespace Detail {

namespace {

// Whether this thread is a mail-out's worker (whose answer's handlers may ask for the next mail-out).
thread_local bool onMailOutWorker = false;
// Whether this thread runs a protected change (and so is waited for by the actions worker, which it must not join).
thread_local bool onActionRunner = false;

const wchar_t* const Component = L"CorvanePinCode";

constexpr std::chrono::seconds SessionLimit{120};
constexpr std::chrono::milliseconds PromptTimeout{120000};
// How long the actions worker waits for one change before it goes on with the next, and how many changes still
// running after that it lets be before it drops further ones.
constexpr std::chrono::seconds ActionLimit{30};
constexpr std::size_t OverdueLimit = 8;

// A fresh recovery PIN of four digits from the system's random source.
std::string RandomFourDigits() {
    for (;;) {
        std::uint32_t value = 0;
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1)
            throw std::runtime_error("No random recovery PIN");
        // Values past the last whole run of 10,000 would favour the low PINs.
        if (value >= 4294960000u) continue;
        char digits[5];
        std::snprintf(digits, sizeof digits, "%04u", static_cast<unsigned>(value % 10000));
        OPENSSL_cleanse(&value, sizeof value);
        return std::string(digits, 4);
    }
}

}  // namespace

// What the workers share with the director. `mutex` guards the queue and the flags; each flag is an event of the
// lock, set by the side that wakes and consumed by its waiter. `sessionsMutex` guards the sessions.
struct DirectorImpl::Core {
    struct QueuedAction {
        std::uint64_t id;
        std::uint32_t uid;
        bool lockSetting;
        std::wstring what;
        boost::function<void()> action;
    };

    Core(boost::shared_ptr<const TimeHelper::Clock> clock, const boost::filesystem::path& optionsFolder)
        : clock(std::move(clock)),
          signals(DllHelper::Create<SignalsImpl>()),
          options(DllHelper::Create<OptionsImpl>(signals, optionsFolder, this->clock)),
          canceller(std::make_shared<Platform::Soap::Canceller>()) {}

    void ActionsLoop();
    void SetupLoop();
    void MailOut(std::uint32_t requester, std::wstring language, std::int32_t product);
    // A set-up request for `asked`, under `mutex`.
    void RequestSetup(const CorvaneCommon::Recipients& asked);

    // Runs, in arrival order, the queued actions whose requester may change the settings now; the others stay
    // queued. False when none could run.
    bool RunAllowed();
    void EnterPinRequestLoop();
    // Drops every queued action and ends the sessions of their requesters; under `mutex`, so an action pushed
    // meanwhile is either dropped too or wakes the worker again.
    void ClearQueue();
    // Drops the queued actions of `uid` (of everyone when `everyone`) and ends their requesters' sessions; once no
    // action waits, the prompt ends as cancelled (`cancel`) or rejected.
    void EndRequests(std::uint32_t uid, bool everyone, bool cancel);
    // Takes the action out of the queue (under `mutex`).
    void Dequeue(std::deque<QueuedAction>::iterator position);
    // Runs the action on a thread of its own, waiting for it at most ActionLimit; one that takes longer is logged
    // and left to end (kept in `overdueRunners`). What it throws is logged. Each of those failures, and a drop for
    // too many overdue actions, is raised as ActionFailed for the action's requester.
    void RunBounded(QueuedAction queued);
    // The reason of the failure, or nothing when the action ran through.
    static std::optional<std::wstring> RunLogged(const boost::function<void()>& action);
    void Entry(std::uint32_t uid, const std::wstring& pin);
    bool Confirmed(std::uint32_t uid);
    void EndSession(std::uint32_t uid);
    void EndAllSessions();
    void RestartSessions(const std::set<std::uint32_t>* uids);

    const boost::shared_ptr<const TimeHelper::Clock> clock;
    const boost::intrusive_ptr<SignalsImpl> signals;
    const boost::intrusive_ptr<OptionsImpl> options;
    const std::shared_ptr<Platform::Soap::Canceller> canceller;
    boost::signals2::scoped_connection pinChanged;
    std::atomic<bool> mailOutBusy{false};

    boost::mutex mutex;
    boost::condition_variable changed;
    std::deque<QueuedAction> queue;
    // How many of the queued actions each requester has (no entry for none).
    std::map<std::uint32_t, std::size_t> queuedBy;
    std::uint64_t nextId = 0;
    // Counts what may let a waiting change run: each change queued and each PIN entered. The worker prompts only
    // when nothing came since its last look found nothing to run; a change or an entry that arrives between that
    // look and the prompt would otherwise wait for an answer nobody is asked for (or be taken for an old one).
    std::uint64_t arrivals = 0;
    std::uint64_t arrivalsChecked = 0;
    // Threads of changes that ran past ActionLimit, joined by Join.
    std::vector<boost::thread> overdueRunners;
    bool actionAvailable = false;
    bool pinEntered = false;
    bool pinCanceled = false;
    bool actionReject = false;
    bool stopping = false;
    // Who asked for a set-up offer that the worker has not taken yet, and whom the offer it waits to raise is for:
    // the users travel with the offer, so that requests merged into one offer reach each of their users once and no
    // one else.
    CorvaneCommon::Recipients setupPending;
    CorvaneCommon::Recipients setupWaiting;
    // When the last set-up request came, and when the last set-up signal was raised.
    TimeHelper::Clock::WallTime setupRequested;
    TimeHelper::Clock::WallTime setupRaised;

    boost::mutex sessionsMutex;
    // The start of each user's confirmed session: the moment of the right entry or of the last batch that ran.
    std::map<std::uint32_t, TimeHelper::Clock::WallTime> sessions;
};

DirectorImpl::DirectorImpl(boost::intrusive_ptr<IParameters> parameters,
                           boost::shared_ptr<const TimeHelper::Clock> clock)
    : DirectorImpl(std::move(parameters), std::move(clock), CorvaneCommon::DataFolder() / "Options") {}

DirectorImpl::DirectorImpl(boost::intrusive_ptr<IParameters> parameters,
                           boost::shared_ptr<const TimeHelper::Clock> clock,
                           const boost::filesystem::path& optionsFolder)
    : parameters_(std::move(parameters)), core_(boost::make_shared<Core>(std::move(clock), optionsFolder)) {
    // A PIN change ends every session: whoever confirmed the old PIN has not confirmed the new one.
    const boost::weak_ptr<Core> weak = core_;
    core_->pinChanged = core_->signals->SecurityPinChanged([weak](const std::wstring&) {
        if (const auto core = weak.lock()) core->EndAllSessions();
    });
    const boost::shared_ptr<Core> core = core_;
    setupWorker_ = boost::thread([core] { core->SetupLoop(); });
    try {
        actionsWorker_ = boost::thread([core] { core->ActionsLoop(); });
    } catch (...) {
        Stop();
        setupWorker_.join();
        throw;
    }
}

DirectorImpl::~DirectorImpl() {
    Stop();
    Join();
    boost::lock_guard<boost::mutex> lock(threadsMutex_);
    // Released by one of its own actions or signal handlers: that worker ends by itself once it returns.
    for (boost::thread* worker : {&actionsWorker_, &setupWorker_, &mailOutWorker_})
        if (worker->joinable()) worker->detach();
}

boost::intrusive_ptr<IOptions> DirectorImpl::Options() { return core_->options; }

boost::intrusive_ptr<ISignals> DirectorImpl::Signals() { return core_->signals; }

void DirectorImpl::EnterPin(const std::wstring& pin) { EnterPinFor(::geteuid(), pin); }

void DirectorImpl::ForcePin(const std::wstring& pin) { ForcePinFor(::geteuid(), pin); }

void DirectorImpl::ResetEnteredPin() {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Reset entered pin");
    core_->EndAllSessions();
}

void DirectorImpl::ResetTimer() {
    CORVANE_LOG(Component, Logger::LevelDebug, L"Reset timer");
    core_->RestartSessions(nullptr);
}

void DirectorImpl::Cancel() { CancelFor(::geteuid(), true); }

void DirectorImpl::CancelFor(std::uint32_t uid, bool everyone) {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Cancel. Uid = " << uid << L" Everyone = " << everyone);
    core_->EndRequests(uid, everyone, true);
}

void DirectorImpl::RejectFor(std::uint32_t uid, bool everyone) {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Reject. Uid = " << uid << L" Everyone = " << everyone);
    core_->EndRequests(uid, everyone, false);
}

bool DirectorImpl::PinConfirmed() { return PinConfirmedFor(::geteuid()); }

void DirectorImpl::Reject() { RejectFor(::geteuid(), true); }

void DirectorImpl::SendPin(const std::string& pin, const std::wstring& email, const std::wstring& language,
                           std::int32_t product) {
    SendPinFor(::geteuid(), pin, email, language, product);
}

void DirectorImpl::SendPinFor(std::uint32_t uid, const std::string&, const std::wstring& email,
                              const std::wstring& language, std::int32_t product) {
    // The PIN and the address a program gives are not used: the service mails a fresh recovery PIN to the stored
    // address, so no program can have mail sent elsewhere and no PIN crosses the network.
    CORVANE_LOG(Component, Logger::LevelInfo,
                L"Sending PinCode. Email given = " << (email.empty() ? 0 : 1) << L" Product = " << product << L" Uid = "
                                                   << uid);
    if (core_->mailOutBusy.exchange(true)) {
        CORVANE_LOG(Component, Logger::LevelInfo, L"send pin is busy");
        return;
    }
    try {
        // The earlier mail-out released the busy flag before its answer: it has ended or is raising the answer,
        // maybe to a handler that asks again here on that worker's own thread, which must neither join itself nor
        // wait for the lock that Join holds while it joins that thread (it then ends by itself).
        boost::unique_lock<boost::mutex> lock(threadsMutex_, boost::defer_lock);
        if (!onMailOutWorker) {
            lock.lock();
        } else if (!lock.try_lock()) {
            core_->mailOutBusy = false;
            CORVANE_LOG(Component, Logger::LevelInfo, L"send pin is busy");
            return;
        }
        if (mailOutWorker_.joinable()) {
            if (onMailOutWorker)
                mailOutWorker_.detach();
            else
                mailOutWorker_.join();
        }
        const boost::shared_ptr<Core> core = core_;
        mailOutWorker_ = boost::thread([core, uid, language, product] {
            onMailOutWorker = true;
            core->MailOut(uid, language, product);
        });
    } catch (const std::exception& e) {
        core_->mailOutBusy = false;
        CORVANE_LOG(Component, Logger::LevelError,
                    L"Couldn't start the mail-out worker. " << StringHelper::ToWide(e.what()));
    }
}

void DirectorImpl::RequestPinCodeSetup() {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Request PinCode Setup");
    boost::lock_guard<boost::mutex> lock(core_->mutex);
    core_->RequestSetup(CorvaneCommon::Recipients::Everyone());
}

void DirectorImpl::RequestPinCodeSetupFor(std::uint32_t uid) {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Request PinCode Setup. Uid = " << uid);
    boost::lock_guard<boost::mutex> lock(core_->mutex);
    core_->RequestSetup(CorvaneCommon::Recipients::User(uid));
}

void DirectorImpl::Core::RequestSetup(const CorvaneCommon::Recipients& asked) {
    // The offer on its way reaches these users already: a second offer would be a second one for them.
    if (setupWaiting.Covers(asked)) {
        CORVANE_LOG(Component, Logger::LevelDebug, L"The set-up offer on its way answers the request");
        return;
    }
    setupPending.Add(asked);
    setupRequested = clock->Now();
    changed.notify_all();
}

void DirectorImpl::Reset() {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Reseting PinCode");
    core_->options->SetPin(std::wstring());
    core_->options->RetrievalEmail(std::wstring());
    core_->options->PinSetupCompleted(false);
    core_->options->Enable(false);
}

void DirectorImpl::Stop() {
    CORVANE_LOG(Component, Logger::LevelDebug, L"Stopping");
    {
        boost::lock_guard<boost::mutex> lock(core_->mutex);
        core_->stopping = true;
        core_->changed.notify_all();
    }
    core_->canceller->Cancel();
}

void DirectorImpl::Join() {
    CORVANE_LOG(Component, Logger::LevelDebug, L"Joining");
    boost::lock_guard<boost::mutex> lock(threadsMutex_);
    for (boost::thread* worker : {&actionsWorker_, &setupWorker_, &mailOutWorker_}) {
        // A change releasing the lock runs on a thread the actions worker waits for: that worker ends by itself.
        if (worker == &actionsWorker_ && onActionRunner) continue;
        if (worker->joinable() && worker->get_id() != boost::this_thread::get_id()) worker->join();
    }
    std::vector<boost::thread> overdue;
    {
        boost::lock_guard<boost::mutex> core(core_->mutex);
        overdue.swap(core_->overdueRunners);
    }
    for (boost::thread& runner : overdue) {
        if (runner.get_id() == boost::this_thread::get_id())
            runner.detach();
        else
            runner.join();
    }
}

void DirectorImpl::Execute(const boost::function<void()>& action) {
    ExecuteFor(::geteuid(), false, std::wstring(), action);
}

bool DirectorImpl::ExecuteFor(std::uint32_t uid, bool lockSetting, const std::wstring& what,
                              const boost::function<void()>& action) {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Pushing action to queue");
    {
        boost::lock_guard<boost::mutex> lock(core_->mutex);
        // The room is each requester's own: one user's flood leaves every other user's room as it was.
        std::size_t& queued = core_->queuedBy[uid];
        if (!core_->stopping && queued < QueueCapacity) {
            ++queued;
            core_->queue.push_back(Core::QueuedAction{core_->nextId++, uid, lockSetting, what, action});
            ++core_->arrivals;
            core_->actionAvailable = true;
            core_->changed.notify_all();
            return true;
        }
        if (queued == 0) core_->queuedBy.erase(uid);
    }
    CORVANE_LOG(Component, Logger::LevelError, L"Couldn't push action. Uid = " << uid);
    return false;
}

void DirectorImpl::EnterPinFor(std::uint32_t uid, const std::wstring& pin) {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Pin entered");
    core_->Entry(uid, pin);
    boost::lock_guard<boost::mutex> lock(core_->mutex);
    ++core_->arrivals;
    core_->pinEntered = true;
    core_->changed.notify_all();
}

void DirectorImpl::ForcePinFor(std::uint32_t uid, const std::wstring& pin) {
    CORVANE_LOG(Component, Logger::LevelDebug, L"Force pin");
    core_->Entry(uid, pin);
}

void DirectorImpl::ResetEnteredPinFor(std::uint32_t uid) {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Reset entered pin. Uid = " << uid);
    core_->EndSession(uid);
}

bool DirectorImpl::PinConfirmedFor(std::uint32_t uid) { return core_->Confirmed(uid); }

std::uint32_t DirectorImpl::LockOutSecondsFor(std::uint32_t uid) { return core_->options->LockOutSeconds(uid); }

void DirectorImpl::Core::Entry(std::uint32_t uid, const std::wstring& pin) {
    // Checked at once and not kept: only the session it opens is.
    const OptionsImpl::Entry entry = options->CheckEntry(uid, pin);
    boost::lock_guard<boost::mutex> lock(sessionsMutex);
    if (entry == OptionsImpl::Entry::Right)
        sessions[uid] = clock->Now();
    else
        sessions.erase(uid);
}

bool DirectorImpl::Core::Confirmed(std::uint32_t uid) {
    if (!options->PinCodeExists()) {
        CORVANE_LOG(Component, Logger::LevelDebug, L"PinCode check skipped. Pin exists = " << 0);
        return true;
    }
    boost::lock_guard<boost::mutex> lock(sessionsMutex);
    const auto session = sessions.find(uid);
    if (session == sessions.end()) return false;
    const auto age = std::chrono::duration_cast<std::chrono::nanoseconds>(clock->Now() - session->second);
    // A clock set back counts as an expired session, not as a longer one.
    if (age.count() < 0 || std::chrono::duration_cast<std::chrono::seconds>(age) >= SessionLimit) {
        CORVANE_LOG(Component, Logger::LevelDebug,
                    L"Session timeout. Elapsed time = " << age.count() << L"ns Session limit = " << SessionLimit.count()
                                                        << L"s");
        sessions.erase(session);
        return false;
    }
    CORVANE_LOG(Component, Logger::LevelDebug, L"Current session is active. Elapsed time = " << age.count() << L"ns");
    return true;
}

void DirectorImpl::Core::EndSession(std::uint32_t uid) {
    boost::lock_guard<boost::mutex> lock(sessionsMutex);
    sessions.erase(uid);
}

void DirectorImpl::Core::EndAllSessions() {
    boost::lock_guard<boost::mutex> lock(sessionsMutex);
    sessions.clear();
}

void DirectorImpl::Core::RestartSessions(const std::set<std::uint32_t>* uids) {
    const TimeHelper::Clock::WallTime now = clock->Now();
    boost::lock_guard<boost::mutex> lock(sessionsMutex);
    for (auto& session : sessions)
        if (!uids || uids->count(session.first) != 0) session.second = now;
}

void DirectorImpl::Core::ActionsLoop() {
    for (;;) {
        CORVANE_LOG(Component, Logger::LevelInfo, L"Waiting for actions...");
        {
            boost::unique_lock<boost::mutex> lock(mutex);
            while (!actionAvailable && !stopping) clock->WaitUntil(lock, changed, TimeHelper::Clock::WallTime::max());
            if (!actionAvailable) break;
            actionAvailable = false;
        }
        CORVANE_LOG(Component, Logger::LevelInfo, L"Actions available");
        // Actions queued while a batch ran make the next batch; only what may not run now prompts.
        while (RunAllowed()) {
        }
        bool waiting = false;
        {
            boost::lock_guard<boost::mutex> lock(mutex);
            waiting = !queue.empty();
        }
        if (waiting) EnterPinRequestLoop();
        boost::lock_guard<boost::mutex> lock(mutex);
        if (stopping) break;
    }
    ClearQueue();
    CORVANE_LOG(Component, Logger::LevelInfo, L"Loop stopped");
}

bool DirectorImpl::Core::RunAllowed() {
    std::vector<std::pair<std::uint32_t, bool>> requesters;
    std::vector<std::uint64_t> ids;
    {
        boost::lock_guard<boost::mutex> lock(mutex);
        arrivalsChecked = arrivals;
        for (const QueuedAction& queued : queue) {
            requesters.emplace_back(queued.uid, queued.lockSetting);
            ids.push_back(queued.id);
        }
    }
    if (ids.empty()) return false;
    const bool exists = options->PinCodeExists();
    if (!exists) CORVANE_LOG(Component, Logger::LevelDebug, L"PinCode check skipped. Pin exists = " << 0);
    const bool enabled = !exists || options->Enabled();
    std::map<std::pair<std::uint32_t, bool>, bool> decided;
    std::set<std::uint64_t> allowed;
    std::set<std::uint32_t> ran;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        auto found = decided.find(requesters[i]);
        if (found == decided.end()) {
            // The lock's own settings need the requester's session whenever a PIN is stored, even with the lock off.
            const bool may = !exists || (!requesters[i].second && !enabled) || Confirmed(requesters[i].first);
            found = decided.emplace(requesters[i], may).first;
        }
        if (found->second) {
            allowed.insert(ids[i]);
            ran.insert(requesters[i].first);
        }
    }
    if (allowed.empty()) return false;

    CORVANE_LOG(Component, Logger::LevelInfo, L"Pin has been confirmed");
    CORVANE_LOG(Component, Logger::LevelInfo, L"Executing all actions");
    for (;;) {
        QueuedAction action;
        {
            boost::lock_guard<boost::mutex> lock(mutex);
            const auto next = std::find_if(queue.begin(), queue.end(),
                                           [&](const QueuedAction& queued) { return allowed.count(queued.id) != 0; });
            if (next == queue.end()) break;
            action = std::move(*next);
            Dequeue(next);
        }
        CORVANE_LOG(Component, Logger::LevelInfo, L"Pop & Run function");
        RunBounded(std::move(action));
    }
    RestartSessions(&ran);
    signals->pinCodeConfirmed(true);
    return true;
}

std::optional<std::wstring> DirectorImpl::Core::RunLogged(const boost::function<void()>& action) {
    std::wstring reason;
    try {
        if (!action) throw std::invalid_argument("empty action");
        action();
        return std::nullopt;
    } catch (const std::exception& e) {
        // The requester is told the failure's own words; the log keeps where it was thrown as well.
        reason = StringHelper::ToWide(e.what());
        CORVANE_LOG(Component, Logger::LevelError,
                    StringHelper::ToWide(boost::current_exception_diagnostic_information()));
        return reason;
    } catch (...) {
        // Whatever else an action throws (a thread interruption above all) ends only that action.
        reason = StringHelper::ToWide(boost::current_exception_diagnostic_information());
    }
    CORVANE_LOG(Component, Logger::LevelError, reason);
    return reason;
}

void DirectorImpl::Core::RunBounded(QueuedAction queued) {
    const auto failed = [this, &queued](const std::wstring& reason) {
        try {
            signals->actionFailed(queued.uid, queued.what, reason);
        } catch (const std::exception& e) {
            CORVANE_LOG(Component, Logger::LevelError, L"ActionFailed handler: " << StringHelper::ToWide(e.what()));
        }
    };
    const boost::function<void()>& action = queued.action;
    struct Run {
        boost::mutex mutex;
        boost::condition_variable finished;
        bool done = false;
        // Written by the runner before it sets `done`, read once `done` is seen.
        std::optional<std::wstring> failure;
    };
    bool drop = false;
    {
        boost::lock_guard<boost::mutex> lock(mutex);
        // A thread that ended since is joined now; those still running keep their room.
        for (auto overdue = overdueRunners.begin(); overdue != overdueRunners.end();)
            overdue = overdue->try_join_for(boost::chrono::milliseconds(0)) ? overdueRunners.erase(overdue)
                                                                            : std::next(overdue);
        drop = overdueRunners.size() >= OverdueLimit;
        if (drop)
            CORVANE_LOG(Component, Logger::LevelError,
                        L"Action dropped: " << overdueRunners.size() << L" earlier actions are still running");
    }
    if (drop) {
        failed(L"not made: earlier changes are still running");
        return;
    }
    const auto run = boost::make_shared<Run>();
    boost::thread runner;
    try {
        runner = boost::thread([run, action] {
            onActionRunner = true;
            run->failure = RunLogged(action);
            boost::lock_guard<boost::mutex> lock(run->mutex);
            run->done = true;
            run->finished.notify_all();
        });
    } catch (const boost::thread_resource_error&) {
        CORVANE_LOG(Component, Logger::LevelError, L"No thread for the action: it runs on the actions worker");
        if (const std::optional<std::wstring> failure = RunLogged(action)) failed(*failure);
        return;
    }
    const TimeHelper::Clock::SteadyTime deadline = clock->Steady() + ActionLimit;
    {
        boost::unique_lock<boost::mutex> lock(run->mutex);
        while (!run->done && clock->Steady() < deadline) clock->WaitUntil(lock, run->finished, deadline);
        if (run->done) {
            lock.unlock();
            runner.join();
            if (run->failure) failed(*run->failure);
            return;
        }
    }
    // A module that never answers must not hold every later change: the queue goes on, and what the change would
    // have made is not there for the next read. Stop joins the thread, within the service's stop bound.
    CORVANE_LOG(Component, Logger::LevelError,
                L"Action still running after " << ActionLimit.count()
                                               << L" s: not applied yet, the next actions run without it");
    {
        boost::lock_guard<boost::mutex> lock(mutex);
        overdueRunners.push_back(std::move(runner));
    }
    failed(L"not made yet: still running after " + std::to_wstring(ActionLimit.count()) + L" s");
}

void DirectorImpl::Core::EnterPinRequestLoop() {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Enter pin request loop");
    bool retry = false;
    for (;;) {
        {
            boost::lock_guard<boost::mutex> lock(mutex);
            if (stopping) {
                CORVANE_LOG(Component, Logger::LevelInfo, L"Actions rejected");
                ClearQueue();
                break;
            }
        }
        while (RunAllowed()) retry = false;
        {
            boost::lock_guard<boost::mutex> lock(mutex);
            if (queue.empty()) break;
            if (arrivals != arrivalsChecked) continue;
            // Answers given before this prompt do not count.
            pinCanceled = false;
            actionReject = false;
            pinEntered = false;
        }
        // The 120 s run from the prompt on, however late this worker gets to wait.
        const TimeHelper::Clock::WallTime deadline = clock->Now() + PromptTimeout;
        if (retry) {
            CORVANE_LOG(Component, Logger::LevelInfo, L"Pin not confirmed. Requesting retry.");
            signals->pinCodeConfirmed(false);
        } else {
            CORVANE_LOG(Component, Logger::LevelInfo, L"Requesting pin");
            signals->pinCodeRequested();
        }
        enum { Entered, Canceled, Rejected, TimedOut } outcome;
        {
            boost::unique_lock<boost::mutex> lock(mutex);
            while (!pinEntered && !pinCanceled && !actionReject && !stopping && clock->Now() < deadline)
                clock->WaitUntil(lock, changed, deadline);
            outcome = pinCanceled ? Canceled : actionReject || stopping ? Rejected : pinEntered ? Entered : TimedOut;
            pinCanceled = actionReject = pinEntered = false;
        }
        if (outcome == Entered) {
            retry = true;
            continue;
        }
        if (outcome == Canceled || outcome == Rejected) {
            bool stop = false, waiting = false;
            {
                boost::lock_guard<boost::mutex> lock(mutex);
                stop = stopping;
                waiting = !queue.empty();
            }
            if (stop) {
                CORVANE_LOG(Component, Logger::LevelInfo, L"Actions rejected");
                ClearQueue();
                break;
            }
            // The answer ended its user's changes (EndRequests); another user's that came since still wait.
            if (waiting) continue;
            CORVANE_LOG(Component, Logger::LevelInfo,
                        (outcome == Canceled ? L"Actions canceled" : L"Actions rejected"));
            if (outcome == Canceled) signals->pinCodeEnterCanceled();
        } else {
            CORVANE_LOG(Component, Logger::LevelInfo, L"Pin entering timeout");
            ClearQueue();
            signals->pinCodeEnterTimeout();
        }
        break;
    }
    CORVANE_LOG(Component, Logger::LevelInfo, L"Exit pin request loop");
}

void DirectorImpl::Core::Dequeue(std::deque<QueuedAction>::iterator position) {
    const auto count = queuedBy.find(position->uid);
    if (count != queuedBy.end() && --count->second == 0) queuedBy.erase(count);
    queue.erase(position);
}

void DirectorImpl::Core::EndRequests(std::uint32_t uid, bool everyone, bool cancel) {
    std::set<std::uint32_t> requesters;
    {
        boost::lock_guard<boost::mutex> lock(mutex);
        for (auto queued = queue.begin(); queued != queue.end();) {
            if (!everyone && queued->uid != uid) {
                ++queued;
                continue;
            }
            requesters.insert(queued->uid);
            const auto count = queuedBy.find(queued->uid);
            if (count != queuedBy.end() && --count->second == 0) queuedBy.erase(count);
            queued = queue.erase(queued);
        }
        // Only an answer that leaves nothing waiting ends the prompt: the others wait for their own users.
        if (queue.empty()) {
            actionAvailable = false;
            (cancel ? pinCanceled : actionReject) = true;
            changed.notify_all();
        }
    }
    boost::lock_guard<boost::mutex> lock(sessionsMutex);
    for (const std::uint32_t requester : requesters) sessions.erase(requester);
}

void DirectorImpl::Core::ClearQueue() {
    std::set<std::uint32_t> requesters;
    {
        boost::lock_guard<boost::mutex> lock(mutex);
        if (queue.empty() && !actionAvailable) return;
        CORVANE_LOG(Component, Logger::LevelInfo, L"Clearing queue");
        for (const QueuedAction& queued : queue) requesters.insert(queued.uid);
        queue.clear();
        queuedBy.clear();
        actionAvailable = false;
    }
    boost::lock_guard<boost::mutex> lock(sessionsMutex);
    for (const std::uint32_t uid : requesters) sessions.erase(uid);
}

void DirectorImpl::Core::SetupLoop() {
    for (;;) {
        CORVANE_LOG(Component, Logger::LevelInfo, L"Waiting for pin code setup request");
        CorvaneCommon::Recipients offer;
        {
            boost::unique_lock<boost::mutex> lock(mutex);
            while (setupPending.None() && !stopping)
                clock->WaitUntil(lock, changed, TimeHelper::Clock::WallTime::max());
            if (stopping) return;
            offer = setupPending.Take();
            setupWaiting = offer;
            // SetupDelay after the request. Requests made during the delay by the users this offer is for are part of
            // it; the others collapse into one more offer, SetupDelay after this one.
            const TimeHelper::Clock::WallTime deadline = std::max(setupRequested, setupRaised) + SetupDelay;
            while (!stopping && clock->Now() < deadline) clock->WaitUntil(lock, changed, deadline);
            if (stopping) return;
            setupRaised = clock->Now();
            setupWaiting = CorvaneCommon::Recipients();
        }
        CORVANE_LOG(Component, Logger::LevelInfo, L"Requesting pincode setup");
        signals->pinCodeSetupRequested(offer);
    }
}

void DirectorImpl::Core::MailOut(std::uint32_t requester, std::wstring language, std::int32_t product) {
    // Called within a handler: what it names is the exception being handled.
    const auto logFailure = [] {
        CORVANE_LOG(
            Component, Logger::LevelError,
            L"The mail-out failed. " << StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    };
    std::optional<bool> sent;
    try {
        sent = false;
        std::wstring address;
        if (options->MayMailOut(address)) {
            std::string recovery = RandomFourDigits();
            // Made before the call: once the service has mailed it, only the store may still fail.
            const PinHash hash = PinHash::Make(StringHelper::ToWide(recovery));
            sent = PinCodeService::Wrapper::SendPin(recovery, address, language, product, canceller) &&
                   options->RecordMailOut(hash);
            OPENSSL_cleanse(&recovery[0], recovery.size());
        }
    } catch (...) {
        sent.reset();
        logFailure();
    }
    // Free before the answer goes out: a program that asks again as soon as it hears the answer is not turned away
    // as busy by the mail-out that has just answered it.
    mailOutBusy = false;
    if (!sent) return;
    try {
        if (*sent)
            signals->pinCodeSendSucceeded(requester);
        else
            signals->pinCodeSendFailed(requester);
    } catch (...) {
        logFailure();
    }
}

}  // namespace Detail
}  // namespace CorvanePinCode
