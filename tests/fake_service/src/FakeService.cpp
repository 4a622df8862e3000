/*
 * Keeps the scripts and the call records of the fake in one core, and starts and stops the hosts
 * that use it. A script is looked up by interface and method and then applied, which may delay,
 * hold, drop or fail the call. Records, scripts, held calls and the stop flag share one mutex, and
 * one condition variable wakes both waiting tests and held calls.
 */
#include "FakeService/FakeService.h"

#include <thread>

namespace FakeService {
namespace Detail {

void Core::Append(Record record) {
    std::lock_guard<std::mutex> lock(mutex_);
    records_.push_back(std::move(record));
    changed_.notify_all();
}

std::vector<Record> Core::Records() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_;
}

void Core::ClearRecords() {
    std::lock_guard<std::mutex> lock(mutex_);
    records_.clear();
}

bool Core::WaitFor(const std::function<bool(const std::vector<Record>&)>& condition,
                   std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // The condition is tested before the first wait, so records appended earlier count too. It
    // runs with mutex_ held and must not call back into Core, which would lock it again.
    return changed_.wait_for(lock, timeout, [&] { return condition(records_); });
}

void Core::SetBehaviour(const std::string& interfaceName, std::int32_t methodId,
                        const std::function<void(Behaviour&)>& change) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A missing entry is created with defaults and an existing one is changed in place, so
    // successive changes to one key add up.
    change(behaviours_[std::make_pair(interfaceName, methodId)]);
}

void Core::ClearScripts() {
    std::lock_guard<std::mutex> lock(mutex_);
    behaviours_.clear();
}

Behaviour Core::BehaviourOf(const std::string& interfaceName, std::int32_t methodId) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A script for the method id wins over one for every method of the interface.
    auto found = behaviours_.find(std::make_pair(interfaceName, methodId));
    // The two scripts are not merged: a method script with only a delay hides an error set for
    // AllMethods.
    if (found != behaviours_.end()) return found->second;
    found = behaviours_.find(std::make_pair(interfaceName, AllMethods));
    return found == behaviours_.end() ? Behaviour() : found->second;
}

void Core::Apply(const Behaviour& behaviour) {
    // A reply the test scripted to take its time: the time is what the test sets up.
    if (behaviour.delay) std::this_thread::sleep_for(*behaviour.delay);
    if (behaviour.hang) {
        std::unique_lock<std::mutex> lock(mutex_);
        // Comparing with the count seen on arrival frees just the calls already held: one that
        // arrives at 3 leaves when the count becomes 4, while a later one notes 4 and waits for 5.
        const std::uint64_t release = releases_;
        ++hanging_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return releases_ != release || stopping_; });
        --hanging_;
        changed_.notify_all();
        // A service that stops in the middle of a call closes its connection without answering.
        if (stopping_) throw RCF::Detail::CloseConnectionForTesting();
    }
    // A released call goes on to here, so a script can hold a call and then close or fail it.
    if (behaviour.close) throw RCF::Detail::CloseConnectionForTesting();
    if (behaviour.error)
        throw RCF::Exception(behaviour.error->first, behaviour.error->second, behaviour.errorSubSystem);
}

void Core::SetStopping(bool stopping) {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = stopping;
    changed_.notify_all();
}

void Core::ReleaseHangs() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++releases_;
    changed_.notify_all();
}

std::size_t Core::HangingCalls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return hanging_;
}

}  // namespace Detail

FakeService::FakeService() : hosts_(core_) { Start(); }

FakeService::~FakeService() { Stop(); }

void FakeService::Stop() {
    // The flag goes up before the hosts stop, so that held calls wake and end instead of waiting
    // for a release.
    core_.SetStopping(true);
    std::apply([](auto&... host) { (host->Stop(), ...); }, hosts_.hosts);
}

void FakeService::Start() {
    core_.SetStopping(false);
    std::apply([](auto&... host) { (host->Start(), ...); }, hosts_.hosts);
}

void FakeService::ClearScripts() {
    core_.ClearScripts();
    std::apply([](auto&... host) { (host->ClearHandlers(), ...); }, hosts_.hosts);
}

bool FakeService::WaitFor(const std::function<bool(const Record&)>& predicate,
                          std::chrono::milliseconds timeout) const {
    return WaitForCount(predicate, 1, timeout);
}

bool FakeService::WaitForCount(const std::function<bool(const Record&)>& predicate, std::size_t count,
                               std::chrono::milliseconds timeout) const {
    return core_.WaitFor(
        [&](const std::vector<Record>& records) {
            std::size_t found = 0;
            for (const Record& record : records) found += predicate(record) ? 1 : 0;
            // A count of 0 holds at once, even with no records.
            return found >= count;
        },
        timeout);
}

std::size_t FakeService::Count(const std::function<bool(const Record&)>& predicate) const {
    std::size_t found = 0;
    // Works on a copy, so this predicate runs without the core's lock, unlike those of the waits.
    for (const Record& record : core_.Records()) found += predicate(record) ? 1 : 0;
    return found;
}

}  // namespace FakeService
