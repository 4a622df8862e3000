#pragma once

#include "CorvaneStatistics/IMessage.h"

namespace CorvaneStatistics {
namespace Detail {

class MessageImpl : public IMessage {
  public:
    std::int32_t Product() const override { return product_; }
    void Product(std::int32_t value) override { product_ = value; }

  private:
    std::int32_t product_ = 0;
};

}  // namespace Detail
}  // namespace CorvaneStatistics
