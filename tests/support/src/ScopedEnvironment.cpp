/*
 * Sets an environment variable for the object's lifetime; the destructor passes back the value
 * read beforehand, or an empty optional if there was none.
 */
#include "CorvaneTestSupport/ScopedEnvironment.h"

#include "PlatformProcesses/Processes.h"

#include <cstdlib>

namespace CorvaneTestSupport {

ScopedEnvironment::ScopedEnvironment(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) previous_ = old;
    Platform::Processes::SetEnvironmentVariable(name_, value);
}

ScopedEnvironment::~ScopedEnvironment() { Platform::Processes::SetEnvironmentVariable(name_, previous_); }

}  // namespace CorvaneTestSupport
