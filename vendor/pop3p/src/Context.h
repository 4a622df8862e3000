#pragma once

#include "MemoryBudget.h"
#include "Settings.h"
#include "VendorSdk/Pop3Proxy.h"

#include <boost/filesystem/path.hpp>

#include <atomic>
#include <cstdint>
#include <memory>

#include <netinet/in.h>

namespace Pop3Proxy {

// What every session of one proxy reads: fixed at INIT, except the option and the stop flag.
class CallbackPool;

struct Context {
    Context(Settings s, BdpICallbacks* c) : settings(std::move(s)), callbacks(c), budget(settings.memoryBudget) {}

    const Settings settings;
    BdpICallbacks* const callbacks;
    MemoryBudget budget;
    // The private folder of message files, and what all of them together may hold (set at Start).
    boost::filesystem::path folder;
    std::unique_ptr<MemoryBudget> disk;
    // The listener's own address: a connection whose original destination is this one came straight to it.
    sockaddr_in listener{};
    // Whether the redirect is in place: upstream connections then carry the proxies' socket mark.
    bool transparent = false;
    // The workers that offer messages side by side, and the places every callback takes, on any thread.
    CallbackPool* pool = nullptr;
    std::atomic<bool> parseCrlf{true};
    std::atomic<bool> stopping{false};
};

}  // namespace Pop3Proxy
