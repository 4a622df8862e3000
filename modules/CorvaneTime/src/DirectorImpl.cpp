#include "DirectorImpl.h"

#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"

#include <boost/optional.hpp>
#include <boost/scope_exit.hpp>

#include <exception>
#include <utility>

namespace CorvaneTime {
namespace Detail {

namespace {

const wchar_t* const Component = L"CorvaneTime";

// Today's date in UTC, or nothing when it cannot be read (logged): the clock looks again after its next wait.
boost::optional<boost::gregorian::date> Today(const TimeHelper::Clock& clock) {
    try {
        return TimeHelper::ToUniversalTime(clock.Now()).date();
    } catch (const std::exception& error) {
        CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(error.what()));
        return boost::none;
    }
}

}  // namespace

constexpr boost::chrono::milliseconds DirectorImpl::Period;

DirectorImpl::DirectorImpl(boost::intrusive_ptr<IParameters> parameters,
                           boost::shared_ptr<const TimeHelper::Clock> clock)
    : parameters_(std::move(parameters)), clock_(std::move(clock)), signals_(DllHelper::Create<SignalsImpl>()) {
    Start();
}

DirectorImpl::~DirectorImpl() {
    if (thread_.joinable()) {
        thread_.interrupt();
        thread_.join();
    }
}

boost::intrusive_ptr<ISignals> DirectorImpl::Signals() { return signals_; }

void DirectorImpl::Stop() {
    if (thread_.joinable()) thread_.interrupt();
}

void DirectorImpl::Join() {
    if (thread_.joinable()) thread_.join();
}

void DirectorImpl::Start() {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Alarm clock started");
    busy_.store(true);
    try {
        thread_ = boost::thread([this] { Loop(); });
    } catch (...) {
        busy_.store(false);
        throw;
    }
}

void DirectorImpl::Loop() {
    // The flag is cleared however the run ends.
    BOOST_SCOPE_EXIT_ALL(this) { busy_.store(false); };
    try {
        boost::optional<boost::gregorian::date> remembered = Today(*clock_);
        for (;;) {
            boost::this_thread::interruption_point();
            // Elapsed time on the steady clock: a change of the date or the time neither shortens nor lengthens it.
            clock_->Sleep(std::chrono::milliseconds(Period.count()));
            const boost::optional<boost::gregorian::date> today = Today(*clock_);
            if (!today) continue;
            // A clock that could not read the date at its start takes the first date it reads as the one it knew.
            if (!remembered) {
                remembered = today;
                continue;
            }
            if (*today == *remembered) continue;
            remembered = today;
            // A failing handler costs this emission (the handlers after it miss this day), never the clock.
            try {
                signals_->newDay();
            } catch (const boost::thread_interrupted&) {
                throw;
            } catch (const std::exception& error) {
                CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(error.what()));
            } catch (...) {
                CORVANE_LOG(Component, Logger::LevelError, L"NewDay handler failed");
            }
        }
    } catch (const boost::thread_interrupted&) {
        // Stop or the director's destruction.
    }
}

}  // namespace Detail
}  // namespace CorvaneTime
