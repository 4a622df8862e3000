#pragma once

#include "PlatformHelpers/CorvaneCommon/StoreFailure.h"

#include <exception>
#include <mutex>
#include <string>
#include <utility>

namespace CorvaneScannerHistory {
namespace Detail {

// Why the first write through a report or detection object failed (a full disk, a row that is gone), in the words a
// user is told; nothing while none failed. The first reason stays: later failures are most often its consequence.
//
// Threads: any; the mutex guards the reason.
class WriteFailures {
  public:
    void Failed(std::string reason) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (reason_.empty()) reason_ = std::move(reason);
    }
    void Failed(const std::exception& error) { Failed(CorvaneCommon::StoreFailureReason(error)); }

    bool Any() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return !reason_.empty();
    }
    std::string Reason() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return reason_;
    }

  private:
    mutable std::mutex mutex_;
    std::string reason_;
};

}  // namespace Detail
}  // namespace CorvaneScannerHistory
