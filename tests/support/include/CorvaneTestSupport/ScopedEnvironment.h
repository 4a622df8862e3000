#pragma once

#include <optional>
#include <string>

namespace CorvaneTestSupport {

// Sets (or unsets, with nullopt) one environment variable for the lifetime of the object and restores the
// earlier value afterwards. Tests run single-threaded while they change the environment.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, std::optional<std::string> value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

}  // namespace CorvaneTestSupport
