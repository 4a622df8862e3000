#pragma once

#include "Enumeration.h"
#include "Store.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace QuarantineStore {

// The live stores and enumerations by the handles the C interface hands out, so that every entry point checks
// a handle before it touches anything, and a call under way keeps its store alive while QuarDelete runs.
//
// Threads: `mutex_` guards both maps; it is held only to look up, add or remove.
class Registry {
  public:
    static Registry& Get();

    void* AddStore(std::shared_ptr<Store> store);
    std::shared_ptr<Store> FindStore(const void* handle);
    // Removes the store with its enumerations; they are freed once no call uses them any more.
    void RemoveStore(const void* handle);

    void* AddEnumeration(std::shared_ptr<Enumeration> enumeration);
    std::shared_ptr<Enumeration> FindEnumeration(const void* handle);
    void RemoveEnumeration(const void* store, const void* handle);
    std::vector<std::shared_ptr<Enumeration>> EnumerationsOf(const void* store);

  private:
    std::mutex mutex_;
    std::unordered_map<const void*, std::shared_ptr<Store>> stores_;
    std::unordered_map<const void*, std::shared_ptr<Enumeration>> enumerations_;
};

}  // namespace QuarantineStore
