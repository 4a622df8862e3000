/*
 * Runs notice checks on a worker thread, one at a time, and raises a re-check signal from a second
 * thread. A check asks the web service, drops an answer whose identifier is recorded as dismissed,
 * stores the outcome as the current notice and only then signals it. The marking and query calls
 * act on that current notice by way of the database. busy_ admits a check, workerMutex_ guards the
 * worker's handle and noticeMutex_ the current notice. Stop has to come before Join, because the
 * scheduler loops until it is interrupted.
 */
#include "DirectorImpl.h"

#include "Logger/Log.h"
#include "NoticeImpl.h"
#include "NoticeServiceWrapper.h"
#include "Platform/Soap.h"
#include "StringHelper/StringHelper.h"

#include <boost/algorithm/string/replace.hpp>
#include <boost/scope_exit.hpp>

#include <exception>

namespace CorvaneNotice {
namespace Detail {

namespace {

const wchar_t* const Component = L"CorvaneNotice";

}  // namespace

constexpr boost::chrono::milliseconds DirectorImpl::Period;

DirectorImpl::DirectorImpl(boost::intrusive_ptr<IParameters> parameters, boost::shared_ptr<const Clock> clock)
    : parameters_(std::move(parameters)),
      clock_(std::move(clock)),
      signals_(DllHelper::Create<SignalsImpl>()),
      canceller_(std::make_shared<Platform::Soap::Canceller>()) {
    try {
        // A database that can't be prepared is logged and not passed on: the director still comes
        // up, and later lookups then answer false.
        database_.Prepare();
    } catch (const std::exception& error) {
        CORVANE_LOG_FUNCTION(Component, "CorvaneNotice::Detail::DirectorImpl::CreateSession", Logger::LevelError,
                             StringHelper::ToWide(error.what()));
    }
    // Started in the body, once clock_ and signals_, which Recheck uses, are set.
    scheduler_ = boost::thread([this] { Recheck(); });
}

DirectorImpl::~DirectorImpl() {
    Stop();
    Join();
}

boost::intrusive_ptr<ISignals> DirectorImpl::Signals() { return signals_; }

// Waits before it signals, so the first signal comes one Period after construction.
// boost::thread_interrupted does not derive from std::exception and needs its own handler: it is
// the normal end after Stop.
void DirectorImpl::Recheck() {
    try {
        for (;;) {
            clock_->Wait(Period);
            boost::this_thread::interruption_point();
            signals_->checkForNoticeByScheduler();
        }
    } catch (const boost::thread_interrupted&) {
    } catch (const std::exception& error) {
        CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(error.what()));
    }
}

void DirectorImpl::CheckForNotice(std::int32_t product, const std::string& language) {
    bool idle = false;
    // Of two callers arriving together exactly one finds the flag false and sets it; the other is
    // refused.
    if (!busy_.compare_exchange_strong(idle, true)) {
        CORVANE_LOG(Component, Logger::LevelInfo, L"notice is busy");
        return;
    }
    try {
        // The lambda copies product and language, since the caller's string may be gone before the
        // worker reads it.
        boost::thread worker([this, product, language] { Check(product, language); });
        boost::lock_guard<boost::mutex> lock(workerMutex_);
        if (worker_.joinable()) worker_.join();  // an earlier worker that has already ended
        worker_ = std::move(worker);
    } catch (const std::exception& error) {
        // No worker to clear the flag: later checks must not be refused for ever.
        busy_.store(false);
        CORVANE_LOG(Component, Logger::LevelError, L"couldn't start the check. " << StringHelper::ToWide(error.what()));
    }
}

void DirectorImpl::Check(std::int32_t product, const std::string& language) {
    // Runs on every way out, after the signal. While handlers run the flag is still set, so a
    // CheckForNotice made from one is refused before it could join its own thread.
    BOOST_SCOPE_EXIT_ALL(this) { busy_.store(false); };
    try {
        CORVANE_LOG(Component, Logger::LevelDebug, L"checking for notice");
        // Commas become dots: 1,2,3,4 is sent as 1.2.3.4.
        const std::wstring version = StringHelper::ToWide(boost::replace_all_copy(std::string(Version), ",", "."));
        const auto result =
            NoticeService::Wrapper::GetNotice(product, StringHelper::ToWide(language), version, canceller_);
        boost::intrusive_ptr<INotice> notice;
        // An empty result means no notice or a failed call alike; both clear the current notice
        // below.
        if (!result || database_.IsDismissed(result->Id)) {
            CORVANE_LOG(Component, Logger::LevelDebug, L"no new notice available");
        } else {
            CORVANE_LOG(Component, Logger::LevelDebug,
                        L"notice available. id=" << NoticeService::Wrapper::LogSafe(result->Id));
            notice = DllHelper::Create<NoticeImpl>();
            notice->Id(result->Id);
            notice->Title(result->Title);
            notice->Short(result->Short);
            notice->DetailUrl(result->DetailUrl);
        }
        // Stored before the signal, so a handler that asks for the current notice finds the new
        // state.
        Replace(notice);
        if (notice)
            signals_->noticeAvailable(notice);
        else
            signals_->noNoticeAvailable();
    } catch (const std::exception& error) {
        CORVANE_LOG(Component, Logger::LevelError, L"the check failed. " << StringHelper::ToWide(error.what()));
    } catch (...) {
        CORVANE_LOG(Component, Logger::LevelError, L"the check failed.");
    }
}

void DirectorImpl::Replace(boost::intrusive_ptr<INotice> notice) {
    boost::lock_guard<boost::recursive_mutex> lock(noticeMutex_);
    // The old notice leaves in the parameter, so its reference is dropped after the lock is
    // released.
    current_.swap(notice);
}

boost::intrusive_ptr<INotice> DirectorImpl::CurrentNotice() {
    boost::lock_guard<boost::recursive_mutex> lock(noticeMutex_);
    return current_;
}

void DirectorImpl::SetCurrentNoticeShowed() {
    // Takes its own reference: the mark goes to this notice even if a check replaces the current
    // one meanwhile.
    const auto notice = CurrentNotice();
    if (!notice) {
        CORVANE_LOG(Component, Logger::LevelError, L"no current notice");
        return;
    }
    try {
        database_.AddShown(notice->Id());
    } catch (const std::exception& error) {
        CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(error.what()));
    }
}

bool DirectorImpl::GetCurrentNoticeShowed() {
    const auto notice = CurrentNotice();
    if (!notice) {
        CORVANE_LOG(Component, Logger::LevelError, L"no current notice");
        return false;
    }
    return database_.IsShown(notice->Id());
}

void DirectorImpl::SetCurrentNoticeDismissed() {
    const auto notice = CurrentNotice();
    if (!notice) {
        CORVANE_LOG(Component, Logger::LevelError, L"no current notice");
        return;
    }
    try {
        database_.AddDismissed(notice->Id());
    } catch (const std::exception& error) {
        CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(error.what()));
    }
    Replace(nullptr);
    signals_->noNoticeAvailable();
}

bool DirectorImpl::GetCurrentNoticeDismissed() {
    const auto notice = CurrentNotice();
    if (!notice) {
        CORVANE_LOG(Component, Logger::LevelError, L"no current notice");
        return false;
    }
    return database_.IsDismissed(notice->Id());
}

// Only asks both threads to end and does not wait. The interrupt is for the scheduler, the
// canceller for a service call in progress.
void DirectorImpl::Stop() {
    if (scheduler_.joinable()) scheduler_.interrupt();
    canceller_->Cancel();
}

void DirectorImpl::Join() {
    if (scheduler_.joinable()) scheduler_.join();
    // Held while waiting for the worker. That can't deadlock, because Check itself does not take
    // this mutex.
    boost::lock_guard<boost::mutex> lock(workerMutex_);
    if (worker_.joinable()) worker_.join();
}

}  // namespace Detail
}  // namespace CorvaneNotice
