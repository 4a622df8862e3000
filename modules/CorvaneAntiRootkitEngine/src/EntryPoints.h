#pragma once

#include "DllHelper/Dll.h"
#include "VendorSdk/RootkitScanner.h"

#include <boost/optional/optional.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <atomic>
#include <mutex>
#include <string>

namespace CorvaneAntiRootkitEngine {
namespace Detail {

typedef boost::shared_ptr<DllHelper::Dll> LibraryPtr;
typedef boost::weak_ptr<DllHelper::Dll> LibraryWeakPtr;

// One entry point of the rootkit library, bound by name to the type the library's interface gives it.
template <class Pointer>
using EntryPoint = DllHelper::Detail::DllFunction<Pointer, 1>;

// An entry point bound on its first use and kept afterwards. Stop, Pause and Resume may come from another thread
// while Run binds its own entry points, and two threads may bind the same one at once: the binding is made once,
// under the mutex, and read without it once made. A failed binding leaves it unbound, so a later use tries again.
// The holder of the scanner keeps the library loaded while a bound entry point is called (each operation takes a
// strong reference first), so a binding never outlives its library in use.
template <class Pointer>
class LazyEntryPoint {
  public:
    explicit LazyEntryPoint(const char* name) : name_(name) {}
    LazyEntryPoint(const LazyEntryPoint&) = delete;
    LazyEntryPoint& operator=(const LazyEntryPoint&) = delete;

    const EntryPoint<Pointer>& Get(const LibraryPtr& library) {
        if (!bound_.load(std::memory_order_acquire)) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!function_) {
                function_.emplace(library, name_);
                bound_.store(true, std::memory_order_release);
            }
        }
        return *function_;
    }

  private:
    const char* const name_;
    std::mutex mutex_;
    std::atomic<bool> bound_{false};
    boost::optional<EntryPoint<Pointer>> function_;
};

}  // namespace Detail
}  // namespace CorvaneAntiRootkitEngine
