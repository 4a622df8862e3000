#pragma once

#include "FileSystemHelper/Descriptor.h"
#include "Objects.h"

#include <functional>
#include <thread>
#include <vector>

namespace Firewall {

// Lists the network interfaces through the kernel's route netlink and tells when they change.
//
// Threads: Start begins one thread that waits on a netlink socket subscribed to the link and address groups and
// calls the handler after each burst of messages; Stop (or the destructor) wakes it and joins it. The handler
// runs only on that thread, and never after Stop has returned.
class AdapterWatcher {
  public:
    // Opens and subscribes the socket, so that no change after this point is missed. Throws std::system_error.
    AdapterWatcher();
    ~AdapterWatcher();
    AdapterWatcher(const AdapterWatcher&) = delete;
    AdapterWatcher& operator=(const AdapterWatcher&) = delete;

    // The interfaces of the process's network namespace, by interface index. Throws std::system_error.
    static std::vector<Adapter> List();

    // `first` runs on the thread before it waits for the first change.
    void Start(std::function<void()> first, std::function<void()> changed);
    void Stop();

  private:
    void Run(const std::function<void()>& first, const std::function<void()>& changed);

    FileSystemHelper::Descriptor socket_;
    FileSystemHelper::Descriptor wake_;
    std::thread thread_;
};

}  // namespace Firewall
