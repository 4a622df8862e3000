#pragma once

#include "Logger/Log.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace CorvaneIgnoreList {
namespace Detail {

// One list of exclusions, in memory. Scans and the desktop may reach it from several threads; mutex_ guards
// the entries.
template <class Interface>
class ExcludeListImpl : public Interface {
  public:
    explicit ExcludeListImpl(std::wstring name) : name_(std::move(name)) {}

    std::uint64_t Count() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_.size();
    }

    void Clear() override {
        CORVANE_LOG(L"CorvaneIgnoreList", Logger::LevelInfo, L"Clear " << name_);
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.clear();
    }

  private:
    const std::wstring name_;
    std::mutex mutex_;
    std::vector<std::wstring> entries_;
};

}  // namespace Detail
}  // namespace CorvaneIgnoreList
