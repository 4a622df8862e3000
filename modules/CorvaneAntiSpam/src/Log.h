#pragma once

#include "Logger/Log.h"

namespace CorvaneAntiSpam {
namespace Detail {

// The component name of every log line of this library.
constexpr wchar_t Component[] = L"CorvaneAntiSpam";

}  // namespace Detail
}  // namespace CorvaneAntiSpam

#define CORVANE_ANTISPAM_LOG(level, ...) CORVANE_LOG(::CorvaneAntiSpam::Detail::Component, level, __VA_ARGS__)
