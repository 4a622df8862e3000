#pragma once

#include "Logger/Log.h"

namespace CorvaneEmailProtection {
namespace Detail {

// The component name of every log line of this library.
constexpr wchar_t Component[] = L"CorvaneEmailProtection";

}  // namespace Detail
}  // namespace CorvaneEmailProtection

// One log line under the given qualified function name, which support tools search for; the message is built only
// when the level is enabled.
#define CORVANE_EMAIL_PROTECTION_LOG(function, level, ...) \
    CORVANE_LOG_FUNCTION(::CorvaneEmailProtection::Detail::Component, function, level, __VA_ARGS__)
