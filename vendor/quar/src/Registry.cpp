/*
 * Maps raw handles to shared pointers under one mutex. The Find methods return a copy of the
 * pointer, so an object removed meanwhile lives until its last holder lets go. An enumeration's
 * Owner() is compared with the store's handle, which ties the two maps together.
 */
#include "Registry.h"

namespace QuarantineStore {

Registry& Registry::Get() {
    static Registry registry;
    return registry;
}

void* Registry::AddStore(std::shared_ptr<Store> store) {
    // Taken before the pointer is moved into the map, which leaves the parameter empty.
    void* handle = store->Handle();
    std::lock_guard<std::mutex> lock(mutex_);
    stores_.emplace(handle, std::move(store));
    return handle;
}

std::shared_ptr<Store> Registry::FindStore(const void* handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = stores_.find(handle);
    return found == stores_.end() ? nullptr : found->second;
}

void Registry::RemoveStore(const void* handle) {
    std::shared_ptr<Store> store;
    std::vector<std::shared_ptr<Enumeration>> enumerations;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = stores_.find(handle);
        if (found == stores_.end()) return;
        store = std::move(found->second);
        stores_.erase(found);
        for (auto it = enumerations_.begin(); it != enumerations_.end();) {
            if (it->second->Owner() == handle) {
                enumerations.push_back(std::move(it->second));
                // erase gives the next entry, so only the other branch steps on.
                it = enumerations_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Freed here, outside the lock: closing the index may take a moment.
}

void* Registry::AddEnumeration(std::shared_ptr<Enumeration> enumeration) {
    // The address serves as the handle; the map's reference keeps it from being reused while
    // registered.
    void* handle = enumeration.get();
    std::lock_guard<std::mutex> lock(mutex_);
    enumerations_.emplace(handle, std::move(enumeration));
    return handle;
}

std::shared_ptr<Enumeration> Registry::FindEnumeration(const void* handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = enumerations_.find(handle);
    return found == enumerations_.end() ? nullptr : found->second;
}

void Registry::RemoveEnumeration(const void* store, const void* handle) {
    // Declared before the lock, so it is destroyed after the mutex is released.
    std::shared_ptr<Enumeration> enumeration;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = enumerations_.find(handle);
    // An enumeration of another store is left alone, just like an unknown handle.
    if (found == enumerations_.end() || found->second->Owner() != store) return;
    enumeration = std::move(found->second);
    enumerations_.erase(found);
}

// A snapshot in no particular order: enumerations removed later stay alive while the caller holds
// the vector.
std::vector<std::shared_ptr<Enumeration>> Registry::EnumerationsOf(const void* store) {
    std::vector<std::shared_ptr<Enumeration>> found;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& entry : enumerations_)
        if (entry.second->Owner() == store) found.push_back(entry.second);
    return found;
}

}  // namespace QuarantineStore
