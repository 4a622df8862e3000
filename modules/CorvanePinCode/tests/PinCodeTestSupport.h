#pragma once

#include "CorvanePinCode/IDirector.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/TestClock.h"
#include "CorvaneTestSupport/Wait.h"
#include "DirectorImpl.h"
#include "Logger/LoggerHolder.h"
#include "ParametersImpl.h"
#include "PinHash.h"
#include "RecordingLogger.h"

#include <gtest/gtest.h>
#include <boost/chrono/duration.hpp>
#include <boost/make_shared.hpp>
#include <boost/signals2/connection.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace PinCodeTests {

// Generous: a wait that ends early shows the behaviour, one that runs out shows it missing.
constexpr std::chrono::seconds Patience{20};

constexpr std::uint32_t UserA = 1001;
constexpr std::uint32_t UserB = 1002;

// The PIN the tests store.
inline const std::wstring Pin = L"2468";

// Time that moves only when the test moves it. Waits poll briefly, so the lock sees a moved clock at once.
class FakeClock final : public CorvaneTestSupport::TestClock {
  public:
    using TimePoint = WallTime;
    using TestClock::WaitUntil;

    TimePoint Now() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return now_;
    }
    void WaitUntil(boost::unique_lock<boost::mutex>& lock, boost::condition_variable& changed,
                   TimePoint deadline) const override {
        if (deadline != TimePoint::max()) lastDeadline_ = deadline.time_since_epoch().count();
        Looked();
        changed.wait_for(lock, boost::chrono::milliseconds(2));
    }
    void WaitUntil(boost::unique_lock<boost::mutex>& lock, boost::condition_variable& changed,
                   SteadyTime deadline) const override {
        if (deadline != SteadyTime::max()) lastSteadyDeadline_ = deadline.time_since_epoch().count();
        TestClock::WaitUntil(lock, changed, deadline);
    }
    void Advance(std::chrono::milliseconds step) {
        std::lock_guard<std::mutex> lock(mutex_);
        now_ += step;
    }
    // Whether a worker has waited for `deadline`: it took what it waits on (a request) and computed its moment.
    bool WaitedFor(TimePoint deadline) const { return lastDeadline_ == deadline.time_since_epoch().count(); }
    // The same for a moment of the steady clock (an action's time limit).
    bool WaitedFor(SteadyTime deadline) const { return lastSteadyDeadline_ == deadline.time_since_epoch().count(); }

  private:
    mutable std::mutex mutex_;
    TimePoint now_ = TimePoint(std::chrono::hours(24 * 20000));
    mutable std::atomic<TimePoint::rep> lastDeadline_{0};
    mutable std::atomic<SteadyTime::rep> lastSteadyDeadline_{0};
};

// What the lock told, in order: "requested", "confirmed 1", "confirmed 0", "canceled", "timeout", "setup", "setup for
// <uids>", "sent", "send failed", "enabled 1", "email <text>", "pin <text>", "failed <uid> <what>: <reason>".
class Events {
  public:
    void Connect(CorvanePinCode::ISignals& signals) {
        connections_.emplace_back(signals.PinCodeRequested([this] { Add("requested"); }));
        connections_.emplace_back(
            signals.PinCodeConfirmed([this](bool ok) { Add(std::string("confirmed ") + (ok ? "1" : "0")); }));
        connections_.emplace_back(signals.PinCodeEnterCanceled([this] { Add("canceled"); }));
        connections_.emplace_back(signals.PinCodeEnterTimeout([this] { Add("timeout"); }));
        connections_.emplace_back(
            signals.PinCodeSetupRequested([this](const CorvaneCommon::Recipients& recipients) { Setup(recipients); }));
        connections_.emplace_back(signals.PinCodeSendSucceeded([this](std::uint32_t uid) { Answered("sent", uid); }));
        connections_.emplace_back(
            signals.PinCodeSendFailed([this](std::uint32_t uid) { Answered("send failed", uid); }));
        connections_.emplace_back(
            signals.Enabled([this](bool on) { Add(std::string("enabled ") + (on ? "1" : "0")); }));
        connections_.emplace_back(signals.RetrievalEmailChanged(
            [this](const std::wstring& text) { Add("email " + std::string(text.begin(), text.end())); }));
        connections_.emplace_back(signals.SecurityPinChanged(
            [this](const std::wstring& text) { Add("pin " + std::string(text.begin(), text.end())); }));
        connections_.emplace_back(
            signals.ActionFailed([this](std::uint32_t uid, const std::wstring& what, const std::wstring& reason) {
                Add("failed " + std::to_string(uid) + " " + std::string(what.begin(), what.end()) + ": " +
                    std::string(reason.begin(), reason.end()));
            }));
    }
    // An offer for every program is "setup"; one for some users "setup for" and their ids ("setup for 1001 1002").
    void Setup(const CorvaneCommon::Recipients& recipients) {
        std::string event = recipients.everyone ? "setup" : "setup for";
        if (!recipients.everyone)
            for (const std::uint32_t uid : recipients.users) event += " " + std::to_string(uid);
        Add(event);
    }
    // A mail-out's answer is told as "sent" or "send failed"; whom it was for is kept in order beside it.
    void Answered(const std::string& event, std::uint32_t uid) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            answeredFor_.push_back(uid);
        }
        Add(event);
    }
    std::vector<std::uint32_t> AnsweredFor() {
        std::lock_guard<std::mutex> lock(mutex_);
        return answeredFor_;
    }
    void Add(const std::string& event) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
        changed_.notify_all();
    }
    // Waits until `event` has been told `times` times in all.
    bool WaitFor(const std::string& event, std::size_t times = 1) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, Patience, [&] { return CountLocked(event) >= times; });
    }
    std::size_t Count(const std::string& event) {
        std::lock_guard<std::mutex> lock(mutex_);
        return CountLocked(event);
    }
    std::vector<std::string> All() {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.clear();
    }

  private:
    std::size_t CountLocked(const std::string& event) const {
        return static_cast<std::size_t>(std::count(events_.begin(), events_.end(), event));
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
    std::vector<std::uint32_t> answeredFor_;
    std::vector<boost::signals2::scoped_connection> connections_;
};

// What the actions did, in order.
class Journal {
  public:
    void Add(const std::string& entry) {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back(entry);
        changed_.notify_all();
    }
    bool WaitFor(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, Patience, [&] { return entries_.size() >= count; });
    }
    std::vector<std::string> Entries() {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.clear();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> entries_;
};

// A lock over a fresh store in a folder of the test, its clock under the test's hand, every line it logs kept.
class PinLockFixture : public ::testing::Test {
  protected:
    PinLockFixture() {
        Logger::LoggerHolder::Instance().Set(logger_);
        // A slow hash is the store's business, not the tests'.
        CorvanePinCode::Detail::PinHash::SetIterationsForTesting(1000);
    }
    ~PinLockFixture() override {
        StopLock();
        Logger::LoggerHolder::Instance().Set(nullptr);
        CorvanePinCode::Detail::PinHash::SetIterationsForTesting(0);
    }

    void StartLock() { StartLock(folder_.Path() / "Options"); }
    void StartLock(const boost::filesystem::path& optionsFolder) {
        director_ = DllHelper::Create<CorvanePinCode::Detail::DirectorImpl>(
            DllHelper::Create<CorvanePinCode::Detail::ParametersImpl>(), clock_, optionsFolder);
        options_ = director_->Options();
        events_ = std::make_unique<Events>();
        events_->Connect(*director_->Signals());
    }
    void StopLock() {
        if (!director_) return;
        director_->Stop();
        director_->Join();
        events_.reset();
        options_.reset();
        director_.reset();
    }

    // Queues a change of `uid` that writes `name` into the journal.
    void Change(std::uint32_t uid, const std::string& name, bool lockSetting = false) {
        director_->ExecuteFor(uid, lockSetting, L"Change", [this, name] { journal_.Add(name); });
    }
    std::size_t Logged(std::uint32_t level, const std::wstring& text) const { return logger_->Count(level, text); }
    // Waits until a worker waits for `deadline` on the test's clock.
    template <class Moment>
    bool WaitForDeadline(Moment deadline) const {
        return CorvaneTestSupport::PollUntil([&] { return clock_->WaitedFor(deadline); }, Patience);
    }
    // Waits until a line containing `text` was logged `times` times.
    bool WaitForLine(const std::wstring& text, std::size_t times = 1) const {
        return CorvaneTestSupport::PollUntil(
            [&] {
                std::size_t found = 0;
                for (const auto& line : logger_->Lines())
                    found += line.message.find(text) != std::wstring::npos ? 1 : 0;
                return found >= times;
            },
            Patience);
    }

    CorvaneTestSupport::TemporaryFolder folder_;
    const boost::shared_ptr<LoggerTests::RecordingLogger> logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
    const boost::shared_ptr<FakeClock> clock_ = boost::make_shared<FakeClock>();
    boost::intrusive_ptr<CorvanePinCode::Detail::DirectorImpl> director_;
    boost::intrusive_ptr<CorvanePinCode::IOptions> options_;
    std::unique_ptr<Events> events_;
    Journal journal_;
};

}  // namespace PinCodeTests
