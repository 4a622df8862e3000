/*
 * Queues controls for the service and decides when each may leave. Post adds them in order of
 * arrival; SetHandler and Accept change what is deliverable and then wake the poll in
 * ServiceDispatcher::Run, which calls TakeDeliverable until it returns false.
 */
#include "DispatcherState.h"

#include "PlatformServiceManager/ServiceStatus.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace Platform::ServiceManager::Detail {

namespace {

// An unknown control maps to 0, which matches no accept mask, so it would stay held until a
// stopped report clears the queue.
std::uint32_t AcceptBitOf(std::uint32_t control) {
    switch (control) {
        case ControlStop:
            return AcceptStop;
        case ControlShutdown:
            return AcceptShutdown;
        default:
            return 0;
    }
}

}  // namespace

DispatcherState::DispatcherState(int wakeDescriptor, std::string notifySocket)
    : wakeDescriptor_(wakeDescriptor), notifySocket_(std::move(notifySocket)) {}

DispatcherState::~DispatcherState() {
    if (wakeDescriptor_ >= 0) ::close(wakeDescriptor_);
}

void DispatcherState::SetHandler(const ControlHandler& handler) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        handler_ = handler;
    }
    Wake();
}

void DispatcherState::Accept(std::uint32_t controlsAccepted, bool stopped) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        controlsAccepted_ = controlsAccepted;
        if (stopped) {
            stopped_ = true;
            held_.clear();
        }
    }
    Wake();
}

void DispatcherState::Post(std::uint32_t control) {
    std::lock_guard<std::mutex> lock(mutex_);
    // No wake is needed: the dispatching thread posts and then calls TakeDeliverable itself.
    if (!stopped_) held_.push_back(control);
}

bool DispatcherState::TakeDeliverable(std::uint32_t& control, ControlHandler& handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!handler_) return false;
    // With stop (1) and shutdown (5) held and only 0x4 accepted, stop is passed over and stays
    // held while shutdown is taken.
    for (auto held = held_.begin(); held != held_.end(); ++held) {
        if ((AcceptBitOf(*held) & controlsAccepted_) != 0) {
            control = *held;
            held_.erase(held);
            handler = handler_;
            return true;
        }
    }
    return false;
}

void DispatcherState::Wake() {
    const std::uint64_t one = 1;
    ssize_t ignored;
    do {
        ignored = ::write(wakeDescriptor_, &one, sizeof one);
    } while (ignored < 0 && errno == EINTR);
}

}  // namespace Platform::ServiceManager::Detail
