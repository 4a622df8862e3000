/*
 * Sends one support form at a time on a background thread. Send claims the busy flag, then under
 * mutex_ makes a canceller and starts a worker; SendInternal copies the form into a service
 * wrapper, packs the logs if asked, makes the web call and fires one closing signal. Stop and
 * StopFor reach the run both by thread interruption and through the canceller. The worker never
 * takes mutex_, so Send can join an ended run while holding it.
 */
#include "DirectorImpl.h"

#include "FeedbackImpl.h"
#include "FeedbackServiceWrapper.h"
#include "Logger/Log.h"
#include "LogsArchive.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformSoap/Soap.h"
#include "StringHelper/StringHelper.h"

#include <boost/scope_exit.hpp>
#include <boost/thread/lock_guard.hpp>

namespace CorvaneFeedback {
namespace Detail {

namespace {

constexpr const wchar_t* Component = L"CorvaneFeedback";

}  // namespace

DirectorImpl::DirectorImpl(boost::intrusive_ptr<IParameters> parameters)
    : parameters_(std::move(parameters)), signals_(DllHelper::Create<SignalsImpl>()) {}

// The worker holds a bare `this`, so it must have ended before the members go; stopping first
// keeps the join short.
DirectorImpl::~DirectorImpl() {
    Stop();
    Join();
}

boost::intrusive_ptr<ISignals> DirectorImpl::Signals() { return signals_; }

boost::intrusive_ptr<IFeedback> DirectorImpl::CreateFeedback() { return DllHelper::Create<FeedbackImpl>(); }

boost::filesystem::path DirectorImpl::LogsFolder() { return CorvaneCommon::DataFolder() / "Logs"; }

bool DirectorImpl::Send(boost::intrusive_ptr<IFeedback> feedback) {
    bool idle = false;
    // Of two callers at once, one swaps false for true; the other is refused here without waiting
    // for the lock.
    if (!busy_.compare_exchange_strong(idle, true)) {
        CORVANE_LOG(Component, Logger::LevelInfo, L"Feedback is busy");
        return false;
    }
    try {
        boost::lock_guard<boost::mutex> lock(mutex_);
        // A run of its own: a Stop of an earlier run cancelled that run's calls for good.
        canceller_ = std::make_shared<Platform::Soap::Canceller>();
        sender_ = feedback ? feedback->Sender().uid : static_cast<std::uint32_t>(-1);
        // An earlier run that has ended: its thread returns right after clearing the flag.
        if (worker_.joinable()) worker_.join();
        // The run owns its own references to the form and the canceller, so a later Send that
        // replaces canceller_ leaves them alone.
        worker_ = boost::thread(
            [this, feedback = std::move(feedback), canceller = canceller_] { SendInternal(feedback, canceller); });
    } catch (...) {
        // No run to clear the flag: later forms must not be refused for ever.
        busy_.store(false);
        throw;
    }
    return true;
}

void DirectorImpl::Stop() {
    boost::lock_guard<boost::mutex> lock(mutex_);
    if (worker_.joinable()) worker_.interrupt();
    if (canceller_) canceller_->Cancel();
}

bool DirectorImpl::StopFor(std::uint32_t uid) {
    boost::lock_guard<boost::mutex> lock(mutex_);
    // The busy flag is set before Send takes the lock: a run that is only starting counts as the one before it did.
    if (!busy_.load()) return true;
    // The lock is held from this check to the cancel, so no other sender's run can slip in
    // between.
    if (sender_ != uid) return false;
    if (worker_.joinable()) worker_.interrupt();
    if (canceller_) canceller_->Cancel();
    return true;
}

// Idle counts as yes: during a run for uid 501 this gives true for 501 and false for 502, and true
// for both once it ends.
bool DirectorImpl::SendsFor(std::uint32_t uid) {
    boost::lock_guard<boost::mutex> lock(mutex_);
    return !busy_.load() || sender_ == uid;
}

void DirectorImpl::Join() {
    boost::thread worker;
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        // Moving the thread out lets the join wait without the mutex; otherwise Stop would block
        // until the run ended.
        worker = std::move(worker_);
    }
    if (worker.joinable()) worker.join();
}

void DirectorImpl::SendInternal(const boost::intrusive_ptr<IFeedback>& feedback,
                                const std::shared_ptr<Platform::Soap::Canceller>& canceller) {
    BOOST_SCOPE_EXIT_ALL(this) { busy_.store(false); };
    CORVANE_LOG(Component, Logger::LevelInfo, L"Sending feedback.");
    // The events are the sender's: they carry whose form this run sends.
    const std::uint32_t sender = feedback ? feedback->Sender().uid : static_cast<std::uint32_t>(-1);
    try {
        signals_->started(sender);
        FeedbackService::Wrapper wrapper;
        wrapper.Email = feedback->Email();
        wrapper.UserName = feedback->UserName();
        wrapper.Description = feedback->Description();
        wrapper.ProductVersion = feedback->ProductVersion();
        wrapper.Product = feedback->Product();
        wrapper.ProblemType = feedback->ProblemType();
        if (feedback->AttachLogs()) {
            LogsArchiveLimits limits;
            // This only asks for the interruption and does not throw, so the archive code can
            // still close its zip.
            limits.cancelled = [canceller] {
                return canceller->IsCancelled() || boost::this_thread::interruption_requested();
            };
            limits.afterReadForTesting = archiveReadHook_;
            if (CreateLogsAttach(LogsFolder(), feedback->Sender(), feedback->ProgramLogs(), wrapper.AttachmentContent,
                                 limits))
                wrapper.AttachmentName = L"logs.zip";
        }
        // A cancelled archive looks like a form without logs, so both ways of stopping are checked
        // before anything is sent.
        boost::this_thread::interruption_point();
        if (canceller->IsCancelled()) throw boost::thread_interrupted();
        int status = 0;
        const bool sent = wrapper.SendFeedback(canceller, &status);
        // SendFeedback gives false for a cancel and for a failure alike; the status tells them
        // apart.
        if (status == Platform::Soap::Cancelled) throw boost::thread_interrupted();
        if (sent)
            signals_->done(sender);
        else
            signals_->failed(sender);
    } catch (const boost::thread_interrupted&) {
        // thread_interrupted does not derive from std::exception, so it needs this handler of its
        // own.
        signals_->stoped(sender);
    } catch (const std::exception& error) {
        CORVANE_LOG(Component, Logger::LevelError, L"the run failed. " << StringHelper::ToWide(error.what()));
        signals_->failed(sender);
    }
}

}  // namespace Detail
}  // namespace CorvaneFeedback
