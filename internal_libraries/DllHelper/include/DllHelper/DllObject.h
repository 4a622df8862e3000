#pragma once

#include "CorvaneCommon/Visibility.h"

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <utility>

namespace DllHelper {

// Base of every object that crosses a library border. Its three operations come first, in this order, and
// interfaces add theirs after them. Holders use boost::intrusive_ptr; the last release deletes the object in
// the library that made it, through that library's own code.
class CORVANE_VISIBLE IDllObject {
  public:
    virtual ~IDllObject() = default;
    virtual void AddRef() = 0;
    virtual void Release() = 0;
};

inline void intrusive_ptr_add_ref(IDllObject* object) { object->AddRef(); }
inline void intrusive_ptr_release(IDllObject* object) { object->Release(); }

// Frees with the allocator of the library the code is compiled into.
struct CRTMemoryDeleter {
    template <class T>
    static void Delete(T* object) {
        delete object;
    }
};

// The wrapper every cross-border object is created in: a 32-bit count that starts at 0 (the first holder
// raises it to 1), changed atomically.
template <class T, class Deleter = CRTMemoryDeleter>
class ReferenceCounter final : public T {
  public:
    template <class... Arguments>
    explicit ReferenceCounter(Arguments&&... arguments) : T(std::forward<Arguments>(arguments)...) {}

    void AddRef() override { count_.fetch_add(1, std::memory_order_relaxed); }
    void Release() override {
        if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) Deleter::Delete(this);
    }

  private:
    std::atomic<std::uint32_t> count_{0};
};

// Makes a reference-counted object and hands out the first reference.
template <class Implementation, class... Arguments>
boost::intrusive_ptr<Implementation> Create(Arguments&&... arguments) {
    return boost::intrusive_ptr<Implementation>(
        new ReferenceCounter<Implementation>(std::forward<Arguments>(arguments)...));
}

}  // namespace DllHelper
