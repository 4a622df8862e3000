#pragma once

#include "CorvaneEmailProtection/IWhiteListElement.h"

namespace CorvaneEmailProtection {
namespace Detail {

// A value holder: nothing is stored until the element is given to the list's Add or Update. One thread at a time.
class WhiteListElementImpl : public IWhiteListElement {
  public:
    void Email(const std::wstring& email) override { email_ = email; }
    std::wstring Email() const override { return email_; }
    void Description(const std::wstring& description) override { description_ = description; }
    std::wstring Description() const override { return description_; }
    void Id(std::uint64_t id) override { id_ = id; }
    std::uint64_t Id() const override { return id_; }
    void Owner(std::uint32_t owner) override { owner_ = owner; }
    std::uint32_t Owner() const override { return owner_; }

  private:
    std::uint64_t id_ = 0;
    std::uint32_t owner_ = 0;
    std::wstring email_;
    std::wstring description_;
};

}  // namespace Detail
}  // namespace CorvaneEmailProtection
