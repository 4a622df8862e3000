#pragma once

#include <boost/intrusive_ptr.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

namespace CorvaneServiceKernel {

// One module's director in the module set, behind its own lock. The lock is a leaf: it is held only to copy or
// exchange the pointer, never while another slot's lock is held and never while a module is being created, so
// readers of different modules never wait for one another.
template <class Director>
class ModuleSlot {
  public:
    ModuleSlot() = default;
    ModuleSlot(const ModuleSlot&) = delete;
    ModuleSlot& operator=(const ModuleSlot&) = delete;

    // A new reference to the director, or an empty pointer while the module does not exist.
    boost::intrusive_ptr<Director> Get() const {
        boost::lock_guard<boost::mutex> lock(mutex_);
        return director_;
    }

    // The previous director is released inside the lock, so a director destroyed here must not call back
    // into its own slot. The argument's reference goes after the lock is released.
    void Set(boost::intrusive_ptr<Director> director) {
        boost::lock_guard<boost::mutex> lock(mutex_);
        boost::intrusive_ptr<Director> previous(director);
        previous.swap(director_);
        previous.reset();
    }

  private:
    mutable boost::mutex mutex_;
    boost::intrusive_ptr<Director> director_;
};

}  // namespace CorvaneServiceKernel
