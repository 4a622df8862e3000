#pragma once

#include "CorvaneParentalControl/IOptions.h"
#include "Store.h"

#include <memory>

namespace CorvaneParentalControl {
namespace Detail {

// The module's settings, over the store; safe from any thread.
class OptionsImpl : public IOptions {
  public:
    explicit OptionsImpl(std::shared_ptr<Store> store);

    std::wstring CurrentPreset() override;
    void CurrentPreset(const std::wstring& id) override;

  private:
    const std::shared_ptr<Store> store_;
};

}  // namespace Detail
}  // namespace CorvaneParentalControl
