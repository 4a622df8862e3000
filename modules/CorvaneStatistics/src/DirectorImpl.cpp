#include "DirectorImpl.h"

#include "Logger/Log.h"
#include "MessageImpl.h"
#include "PlatformSoap/Soap.h"
#include "Report.h"
#include "StatisticsFiles.h"
#include "StatisticsServiceWrapper.h"
#include "StringHelper/StringHelper.h"

#include <boost/scope_exit.hpp>
#include <boost/thread/lock_guard.hpp>

#include <exception>

namespace CorvaneStatistics {
namespace Detail {

namespace {

constexpr const wchar_t* Component = L"CorvaneStatistics";

}  // namespace

constexpr boost::chrono::seconds DirectorImpl::Period;

DirectorImpl::DirectorImpl(boost::intrusive_ptr<IParameters> parameters,
                           boost::shared_ptr<const TimeHelper::Clock> clock)
    : parameters_(std::move(parameters)), clock_(std::move(clock)), signals_(DllHelper::Create<SignalsImpl>()) {}

DirectorImpl::~DirectorImpl() {
    Stop();
    Join();
}

boost::intrusive_ptr<ISignals> DirectorImpl::Signals() { return signals_; }

void DirectorImpl::Start() {
    CORVANE_LOG(Component, Logger::LevelInfo, L"starting track of active user");
    bool idle = false;
    if (!busy_.compare_exchange_strong(idle, true)) return;
    try {
        boost::lock_guard<boost::mutex> lock(mutex_);
        // A run of its own: an earlier Stop cancelled the earlier run's calls for good.
        canceller_ = std::make_shared<Platform::Soap::Canceller>();
        if (worker_.joinable()) worker_.join();  // an earlier worker that has already ended
        worker_ = boost::thread([this, canceller = canceller_] { Track(canceller); });
    } catch (...) {
        busy_.store(false);
        throw;
    }
}

void DirectorImpl::Stop() {
    boost::lock_guard<boost::mutex> lock(mutex_);
    if (worker_.joinable()) worker_.interrupt();
    if (canceller_) canceller_->Cancel();
}

void DirectorImpl::Join() {
    boost::thread worker;
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        worker = std::move(worker_);
    }
    if (worker.joinable()) worker.join();
}

void DirectorImpl::Track(std::shared_ptr<Platform::Soap::Canceller> canceller) {
    BOOST_SCOPE_EXIT_ALL(this) { busy_.store(false); };
    try {
        for (;;) {
            boost::this_thread::interruption_point();
            try {
                Pass(canceller);
            } catch (const boost::thread_interrupted&) {
                throw;
            } catch (const std::exception& error) {
                // One bad pass must not end the reports until the next service start.
                CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(error.what()));
            }
            clock_->Sleep(std::chrono::seconds(Period.count()));
        }
    } catch (const boost::thread_interrupted&) {
    }
}

void DirectorImpl::Pass(const std::shared_ptr<Platform::Soap::Canceller>& canceller) {
    const auto last = ReadLastSendDate();
    const boost::gregorian::date today = UtcDate(TimeHelper::ToTimeT(clock_->Now()));
    if (last && *last == today) {
        CORVANE_LOG(Component, Logger::LevelInfo, L"no stats send needed");
        return;
    }
    const boost::intrusive_ptr<IMessage> message = DllHelper::Create<MessageImpl>();
    signals_->messageCreated(message);
    if (Send(message, canceller)) SaveLastSendDate(today);
}

bool DirectorImpl::Send(const boost::intrusive_ptr<IMessage>& message,
                        const std::shared_ptr<Platform::Soap::Canceller>& canceller) {
    CORVANE_LOG(Component, Logger::LevelInfo, L"sending stats");
    const std::wstring json = MakeStatsJson(*message);
    // The report carries the installation's and the machine's identifiers: the log says what went, not what it said.
    CORVANE_LOG(Component, Logger::LevelDebug, L"the active-user report, " << json.size() << L" characters");
    int result = 0;
    if (StatisticsService::Wrapper::TrackActiveUser(json, canceller, &result)) return true;
    // The build's default endpoint sends nothing by design: not a failure to report at 4000.
    CORVANE_LOG(Component, result == Platform::Soap::NotConfigured ? Logger::LevelInfo : Logger::LevelError,
                L"couldn't track active user");
    return false;
}

}  // namespace Detail
}  // namespace CorvaneStatistics
