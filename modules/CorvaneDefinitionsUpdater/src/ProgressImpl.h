#pragma once

#include "CorvaneDefinitionsUpdater/IProgress.h"

#include <boost/thread/recursive_mutex.hpp>

#include <algorithm>

namespace CorvaneDefinitionsUpdater {
namespace Detail {

// The download of the current database. One lock guards the three values; each getter and setter holds it for
// its own call only.
template <class Interface>
class ProgressImpl : public Interface {
  public:
    double Position() override {
        boost::recursive_mutex::scoped_lock lock(lock_);
        if (total_ == 0) return 0.0;
        // Single precision on purpose: the readers show what the desktop has always shown.
        const float position = static_cast<float>(downloaded_) / static_cast<float>(total_) * 100.0f;
        return static_cast<double>(std::min(position, 100.0f));
    }
    std::wstring FileName() override {
        boost::recursive_mutex::scoped_lock lock(lock_);
        return fileName_;
    }
    std::uint64_t Downloaded() override {
        boost::recursive_mutex::scoped_lock lock(lock_);
        return downloaded_;
    }
    std::uint64_t Total() override {
        boost::recursive_mutex::scoped_lock lock(lock_);
        return total_;
    }

    void FileName(const std::wstring& name) {
        boost::recursive_mutex::scoped_lock lock(lock_);
        fileName_ = name;
    }
    void Downloaded(std::uint64_t bytes) {
        boost::recursive_mutex::scoped_lock lock(lock_);
        downloaded_ = bytes;
    }
    void Total(std::uint64_t bytes) {
        boost::recursive_mutex::scoped_lock lock(lock_);
        total_ = bytes;
    }
    void Reset() {
        FileName(std::wstring());
        Downloaded(0);
        Total(0);
    }

  private:
    std::wstring fileName_;
    std::uint64_t downloaded_ = 0;
    std::uint64_t total_ = 0;
    boost::recursive_mutex lock_;
};

}  // namespace Detail
}  // namespace CorvaneDefinitionsUpdater
