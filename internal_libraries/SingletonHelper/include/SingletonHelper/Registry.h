#pragma once

#include "ExceptionHelper/Exception.h"

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <vector>

// The process singletons of a desktop program (its page registry, its start-up object, one connection object per
// remote-call interface) live in one registry that owns one reference to each. At exit the registry, not the order
// of static destructors, decides the order of shut-down: every object is shut down from the last registered to
// the first, and only then are they released in the same order.
//
// Threads: the registry, its creation and the per-type indexes take no lock; only reference counts are atomic.
// Every singleton type is first asked for on the program's main thread during start-up; other threads only use
// objects they were handed.
namespace SingletonHelper {

// Every registered object: add a reference, drop one (the object deletes itself with the last), and the last
// call before the registry lets go of it.
class IRegistryItem {
  public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual void Shutdown() = 0;

  protected:
    virtual ~IRegistryItem() = default;
};

inline void intrusive_ptr_add_ref(IRegistryItem* item) { item->AddRef(); }
inline void intrusive_ptr_release(IRegistryItem* item) { item->Release(); }

struct RegistryImplTag {};

namespace Detail {

template <class Tag>
class RegistryImpl {
  public:
    typedef std::vector<boost::intrusive_ptr<IRegistryItem>> Items;

    // Makes the registry when there is none. Asked for after the exit handler destroyed it, it throws once
    // "Dead Reference Detected" (a later call makes a new, empty registry).
    static void Create() {
        if (State().items) return;
        if (State().dead) {
            State().dead = false;
            throw std::logic_error("Dead Reference Detected");
        }
        State().items = new Items();
        std::atexit(&RegistryImpl::Destroy);
    }

    // The new object's key: its position.
    static std::uint64_t Add(const boost::intrusive_ptr<IRegistryItem>& item) {
        Items& items = *State().items;
        const std::uint64_t key = items.size();
        items.push_back(item);
        return key;
    }

    static boost::intrusive_ptr<IRegistryItem> Get(std::uint64_t key) {
        Items* items = State().items;
        if (!items || key >= items->size()) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("This object not found"));
        return (*items)[key];
    }

    static std::size_t Count() { return State().items ? State().items->size() : 0; }

    // Takes the registry's reference to the object of that key out; its entry stays, empty, so later keys keep
    // their positions and the exit handler passes it by.
    static boost::intrusive_ptr<IRegistryItem> Take(std::uint64_t key) {
        Items* items = State().items;
        if (!items || key >= items->size()) return nullptr;
        boost::intrusive_ptr<IRegistryItem> item;
        item.swap((*items)[key]);
        return item;
    }

    // The exit handler: shut every object down, last registered first, then release them in the same order.
    static void Destroy() {
        Items* items = State().items;
        if (!items) return;
        for (auto it = items->rbegin(); it != items->rend(); ++it)
            if (*it) (*it)->Shutdown();
        for (auto it = items->rbegin(); it != items->rend(); ++it) it->reset();
        delete items;
        State().items = nullptr;
        State().dead = true;
    }

    // Runs the exit handler now, as the end of the process would.
    static void DestroyForTesting() { Destroy(); }

  private:
    struct Holder {
        Items* items = nullptr;
        bool dead = false;
    };
    // Trivially destructible, so nothing of it is torn down before the exit handler runs.
    static Holder& State() {
        static Holder holder;
        return holder;
    }
};

}  // namespace Detail

typedef Detail::RegistryImpl<RegistryImplTag> Registry;

// The base of every singleton type (over the type itself): a 32-bit reference count that starts at 0, and the
// type's accessor. A type whose constructor is private names RegistryItem<Type> its friend.
template <class T>
class RegistryItem : public IRegistryItem {
  public:
    void AddRef() override { count_.fetch_add(1, std::memory_order_relaxed); }
    void Release() override {
        if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete static_cast<T*>(this);
    }

    // The process's object of type T, made and registered by the first call. A constructor that throws registers
    // nothing, so the next call tries again.
    static boost::intrusive_ptr<T> Instance() {
        std::optional<std::uint64_t>& key = Key();
        if (!key) {
            boost::intrusive_ptr<IRegistryItem> item(static_cast<IRegistryItem*>(new T()));
            Registry::Create();
            key = Registry::Add(item);
        }
        Registry::Create();
        return boost::intrusive_ptr<T>(static_cast<T*>(Registry::Get(*key).get()));
    }

    // Shuts the process's object of type T down, as the exit handler would, and takes it out of the registry: the
    // next Instance() makes a new one, as the next process would. For tests that run several cases in one process
    // on singletons whose shut-down is final (a worker joined, a library let go); does nothing before the first
    // Instance(). Holders of the old object keep it until they let go.
    static void RenewForTesting() {
        std::optional<std::uint64_t>& key = Key();
        if (!key) return;
        const boost::intrusive_ptr<IRegistryItem> item = Registry::Take(*key);
        key.reset();
        if (item) item->Shutdown();
    }

  protected:
    RegistryItem() = default;
    ~RegistryItem() override = default;

  private:
    // The type's key in the registry, emptied again at exit.
    static std::optional<std::uint64_t>& Key() {
        static std::optional<std::uint64_t>* key = [] {
            static std::optional<std::uint64_t> value;
            std::atexit([] { Key().reset(); });
            return &value;
        }();
        return *key;
    }

    std::atomic<std::uint32_t> count_{0};
};

}  // namespace SingletonHelper
