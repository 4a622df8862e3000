#include "DirectorImpl.h"

#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/scope_exit.hpp>

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace CorvaneReset {
namespace Detail {

namespace {

const wchar_t* const Component = L"CorvaneReset";

}  // namespace

DirectorImpl::DirectorImpl(boost::intrusive_ptr<IParameters> parameters)
    : parameters_(std::move(parameters)), signals_(DllHelper::Create<SignalsImpl>()) {}

DirectorImpl::~DirectorImpl() {
    // The worker refers to this director without holding it: it must have ended before the members go.
    if (worker_.joinable()) {
        worker_.interrupt();
        worker_.join();
    }
}

boost::intrusive_ptr<ISignals> DirectorImpl::Signals() { return signals_; }

void DirectorImpl::Start() {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Reset started");
    if (busy_.exchange(true)) {
        CORVANE_LOG(Component, Logger::LevelInfo, L"Reset is already in progress");
        return;
    }
    try {
        boost::thread worker([this] { Run(); });
        // The worker of a finished run has already cleared the flag; it is let go without a wait.
        if (worker_.joinable()) worker_.detach();
        worker_ = std::move(worker);
    } catch (...) {
        // No run is in progress when its worker never started: a later request must not be refused for it.
        busy_.store(false);
        CORVANE_LOG(
            Component, Logger::LevelError,
            L"Couldn't start the reset: " << StringHelper::ToWide(boost::current_exception_diagnostic_information()));
        throw;
    }
}

void DirectorImpl::ResetNow() {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Reset started");
    if (busy_.exchange(true)) {
        CORVANE_LOG(Component, Logger::LevelInfo, L"Reset is already in progress");
        throw std::runtime_error("a reset is already in progress");
    }
    std::string failure;
    {
        BOOST_SCOPE_EXIT_ALL(this) { busy_.store(false); };
        failure = Stages();
    }
    if (!failure.empty()) throw std::runtime_error("the reset could not be made in full: " + failure);
}

void DirectorImpl::Stop() {
    if (worker_.joinable()) worker_.interrupt();
}

void DirectorImpl::Join() {
    if (worker_.joinable()) worker_.join();
}

void DirectorImpl::Run() {
    // The flag is cleared however the run ends.
    BOOST_SCOPE_EXIT_ALL(this) { busy_.store(false); };
    try {
        Stages();
    } catch (const boost::thread_interrupted&) {
        // Shut-down: the service goes, and with it the programs' wait for the end of the reset.
    }
}

std::string DirectorImpl::Stages() {
    Raise(signals_->resetStarted, L"ResetStarted");
    const std::string failure = Raise(signals_->resetting, L"Resetting");
    Raise(signals_->resetFinished, L"ResetFinished");
    return failure;
}

std::string DirectorImpl::Raise(boost::signals2::signal<void()>& stage, const wchar_t* name) {
    try {
        stage();
        return std::string();
    } catch (const boost::thread_interrupted&) {
        throw;
    } catch (const std::exception& error) {
        CORVANE_LOG(Component, Logger::LevelError, name << L" handler failed: " << StringHelper::ToWide(error.what()));
        return error.what();
    } catch (...) {
        CORVANE_LOG(Component, Logger::LevelError, name << L" handler failed");
        return "a part of the service failed";
    }
}

}  // namespace Detail
}  // namespace CorvaneReset
