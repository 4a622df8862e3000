#include "DirectorImpl.h"

#include "CorvaneDefinitionsUpdater/Mode.h"
#include "DllHelper/DllObject.h"
#include "ExceptionHelper/Exception.h"
#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/thread/lock_guard.hpp>

#include <algorithm>
#include <utility>

namespace CorvaneDefinitionsUpdaterScheduler {
namespace Detail {

namespace {
const wchar_t* const Component = L"CorvaneDefinitionsUpdaterScheduler";
}  // namespace

DirectorImpl::DirectorImpl(boost::intrusive_ptr<IParameters> parameters,
                           boost::shared_ptr<const TimeHelper::Clock> clock)
    : parameters_(std::move(parameters)), clock_(std::move(clock)) {
    try {
        ValidateParameters();
        signals_ = DllHelper::Create<SignalsImpl>();
        enabledConnection_ = signals_->Enabled([this](bool enabled) {
            if (enabled)
                Start();
            else
                Stop();
        });
        intervalConnection_ = signals_->IntervalChanged([this](std::uint64_t) { Restart(); });
        // Only after the updater check: a refused director never opens the database.
        options_ = DllHelper::Create<OptionsImpl>(signals_);
        if (options_->Enabled()) Start();
    } catch (const boost::exception&) {
        const std::string diagnostic = boost::current_exception_diagnostic_information();
        intervalConnection_.disconnect();
        enabledConnection_.disconnect();
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(diagnostic));
    }
}

DirectorImpl::~DirectorImpl() {
    Stop();
    Join();
    intervalConnection_.disconnect();
    enabledConnection_.disconnect();
}

void DirectorImpl::ValidateParameters() const {
    if (!parameters_ || !parameters_->DefinitionsUpdater())
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("No definitions updater"));
}

boost::intrusive_ptr<IOptions> DirectorImpl::Options() { return options_; }

boost::intrusive_ptr<ISignals> DirectorImpl::Signals() { return signals_; }

void DirectorImpl::Stop() {
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
}

void DirectorImpl::Restart() {
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        restart_ = true;
    }
    changed_.notify_all();
}

void DirectorImpl::Join() {
    boost::lock_guard<boost::mutex> start(startMutex_);
    if (worker_.joinable() && worker_.get_id() != boost::this_thread::get_id()) worker_.join();
}

void DirectorImpl::Start() {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Definitions updater scheduler start");
    boost::lock_guard<boost::mutex> start(startMutex_);
    if (running_.test_and_set()) {
        bool stopping = false;
        {
            boost::lock_guard<boost::mutex> lock(mutex_);
            stopping = stop_ || ending_;
        }
        // A worker that was told to stop ends without waiting for anything: wait for it, so that the switch,
        // turned on again at once, gets a worker of its own.
        if (!stopping || !worker_.joinable()) {
            CORVANE_LOG(Component, Logger::LevelInfo, L"Definitions updater scheduler is busy");
            return;
        }
        worker_.join();
        if (running_.test_and_set()) {
            CORVANE_LOG(Component, Logger::LevelInfo, L"Definitions updater scheduler is busy");
            return;
        }
    }
    // A finished worker has released the run lock as its last step; joining it costs nothing.
    if (worker_.joinable()) worker_.join();
    {
        // A stop set while no worker ran belongs to the switch being off, not to this worker.
        boost::lock_guard<boost::mutex> lock(mutex_);
        stop_ = false;
        ending_ = false;
    }
    worker_ = boost::thread([this] { Run(); });
}

std::chrono::milliseconds DirectorImpl::Wait(std::uint64_t hours) {
    if (hours == 0) {
        // Zero would ask the definitions server again after every run: wait the default hour instead.
        if (!zeroLogged_)
            CORVANE_LOG(Component, Logger::LevelWarning,
                        L"Definitions updater scheduler interval 0. Waiting 1 hour between requests");
        zeroLogged_ = true;
        hours = 1;
    } else {
        zeroLogged_ = false;
    }
    return std::chrono::hours(std::min<std::uint64_t>(hours, MaximumWaitHours));
}

void DirectorImpl::Run() {
    {
        boost::unique_lock<boost::mutex> lock(mutex_);
        for (;;) {
            // On the steady clock: setting the date neither brings the next request nearer nor puts it off.
            const TimeHelper::Clock::SteadyTime deadline = clock_->Steady() + Wait(options_->Interval());
            bool request = false;
            for (;;) {
                // The stop event first: when both are set, the worker stops.
                if (stop_) {
                    stop_ = false;
                    ending_ = true;
                    break;
                }
                if (restart_) {
                    restart_ = false;
                    CORVANE_LOG(Component, Logger::LevelInfo, L"Definitions updater scheduler restarted");
                    break;
                }
                if (clock_->Steady() >= deadline) {
                    request = true;
                    break;
                }
                clock_->WaitUntil(lock, changed_, deadline);
            }
            if (ending_) break;
            if (!request) continue;
            lock.unlock();
            RequestUpdate();
            lock.lock();
        }
    }
    CORVANE_LOG(Component, Logger::LevelInfo, L"Definitions updater scheduler stopped");
    running_.clear();
}

void DirectorImpl::RequestUpdate() {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Definitions updater scheduler update requested");
    // An exception of the updater must not end the worker, and with it the process.
    try {
        const boost::intrusive_ptr<CorvaneDefinitionsUpdater::IDirector> updater = parameters_->DefinitionsUpdater();
        if (updater) updater->Start(CorvaneDefinitionsUpdater::Mode::Automatic);
    } catch (...) {
        CORVANE_LOG(Component, Logger::LevelError,
                    L"Definitions updater scheduler update request failed. "
                        << StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    }
}

}  // namespace Detail
}  // namespace CorvaneDefinitionsUpdaterScheduler
