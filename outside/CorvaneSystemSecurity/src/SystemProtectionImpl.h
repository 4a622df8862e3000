#pragma once

#include "RecordedState/StateFile.h"

#include <string>

namespace CorvaneSystemSecurity {
namespace Detail {

// One of the operating system's protections as recorded state, under its name ("WindowsDefender",
// "WindowsFirewall"). The two objects of this library differ only in their interface and that name.
template <class Interface>
class SystemProtectionImpl : public Interface {
  public:
    explicit SystemProtectionImpl(std::string name) : name_(std::move(name)) {}

    // Returns once the switch is recorded; an ExceptionHelper exception (a standard exception too) otherwise,
    // so the caller does not count the switch as made.
    void Enable(bool enable) override { Record(name_, enable); }

  private:
    static void Record(const std::string& name, bool enable);

    const std::string name_;
};

}  // namespace Detail
}  // namespace CorvaneSystemSecurity
