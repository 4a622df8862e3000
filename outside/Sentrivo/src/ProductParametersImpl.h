#pragma once

#include "Sentrivo/IProductParameters.h"

#include <mutex>
#include <string>

namespace Sentrivo {
namespace Detail {

// What one product is called. Filled by the caller before the director is made; read when it is made.
class ProductParametersImpl : public IProductParameters {
  public:
    void DisplayName(const std::wstring& name) override {
        std::lock_guard<std::mutex> lock(mutex_);
        displayName_ = name;
    }

    std::wstring Name() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return displayName_;
    }

  private:
    mutable std::mutex mutex_;
    std::wstring displayName_;
};

}  // namespace Detail
}  // namespace Sentrivo
