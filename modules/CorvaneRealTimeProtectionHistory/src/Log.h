#pragma once

#include "Logger/Log.h"

#include <string>

namespace CorvaneRealTimeProtectionHistory {
namespace Detail {

// The component name of every log line of this library, spelled as the suite's logs have always spelled it.
constexpr wchar_t Component[] = L"CorvaneRealtimeProtectionHistory";

// The director's function names in the log, as the suite's logs have always spelled them whatever compiler
// built the library: support tools search for them.
constexpr char DirectorFunction[] =
    "CorvaneRealTimeProtectionHistory::Detail::DirectorImpl<struct CorvaneRealTimeProtectionHistory::IDirector>::";

}  // namespace Detail
}  // namespace CorvaneRealTimeProtectionHistory

// One log line of a director operation. The message is built only when the level is enabled.
#define CORVANE_RTP_HISTORY_LOG(operation, level, ...)                                                              \
    CORVANE_LOG_FUNCTION(::CorvaneRealTimeProtectionHistory::Detail::Component,                                     \
                         ::std::string(::CorvaneRealTimeProtectionHistory::Detail::DirectorFunction) + (operation), \
                         level, __VA_ARGS__)
