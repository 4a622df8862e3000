#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace Platform::ServiceManager::Detail {

// What the dispatching thread shares with the service: the registered handler, the controls the last status
// report accepts, and the controls that arrived before a report accepted them.
//
// Threads: controls are posted and delivered on the dispatching thread; the handler is set on the service
// thread and reports come from any thread. mutex_ guards every field; the handler itself is always called
// without it, so a handler may report.
class DispatcherState {
  public:
    typedef std::function<void(std::uint32_t control)> ControlHandler;

    DispatcherState(int wakeDescriptor, std::string notifySocket);
    ~DispatcherState();
    DispatcherState(const DispatcherState&) = delete;
    DispatcherState& operator=(const DispatcherState&) = delete;

    void SetHandler(const ControlHandler& handler);
    // A status report: the controls it accepts; a stopped report drops every held control for good.
    void Accept(std::uint32_t controlsAccepted, bool stopped);
    void Post(std::uint32_t control);
    // Takes the first held control that the last report accepts, with the handler to give it to; false when
    // there is none or no handler.
    bool TakeDeliverable(std::uint32_t& control, ControlHandler& handler);
    // Makes the dispatching thread look again.
    void Wake();

    const std::string& NotifySocket() const { return notifySocket_; }

  private:
    const int wakeDescriptor_;
    const std::string notifySocket_;

    std::mutex mutex_;
    ControlHandler handler_;
    std::uint32_t controlsAccepted_ = 0;
    bool stopped_ = false;
    std::deque<std::uint32_t> held_;
};

}  // namespace Platform::ServiceManager::Detail
