#pragma once

#include "Logger/Log.h"

namespace CorvaneAntiPhishing {
namespace Detail {

// The component name of every log line of this library.
constexpr wchar_t Component[] = L"CorvaneAntiPhishing";

}  // namespace Detail
}  // namespace CorvaneAntiPhishing

#define CORVANE_ANTIPHISHING_LOG(level, ...) CORVANE_LOG(::CorvaneAntiPhishing::Detail::Component, level, __VA_ARGS__)
