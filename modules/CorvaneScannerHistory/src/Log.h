#pragma once

#include "Logger/Log.h"

#include <string>

namespace CorvaneScannerHistory {
namespace Detail {

// The component name of every log line of this library.
constexpr wchar_t Component[] = L"CorvaneScannerHistory";

// The function names of the log lines are spelled as the suite's logs have always spelled them (class template
// with its interface as "struct ..."), whatever compiler built the library: support tools search for them.
constexpr char DirectorFunction[] =
    "CorvaneScannerHistory::Detail::DirectorImpl<struct CorvaneScannerHistory::IDirector>::";
constexpr char ReportsFunction[] =
    "CorvaneScannerHistory::Detail::ReportsImpl<struct CorvaneScannerHistory::IReports>::";
constexpr char ReportFunction[] = "CorvaneScannerHistory::Detail::ReportImpl<struct CorvaneScannerHistory::IReport>::";
constexpr char InfectedObjectsFunction[] =
    "CorvaneScannerHistory::Detail::InfectedObjectsImpl<struct CorvaneScannerHistory::IInfectedObjects>::";
constexpr char InfectedObjectFunction[] =
    "CorvaneScannerHistory::Detail::InfectedObjectImpl<struct CorvaneScannerHistory::IInfectedObject>::";

}  // namespace Detail
}  // namespace CorvaneScannerHistory

// One log line of an operation: the class's function-name prefix and the operation's name. The message is built
// only when the level is enabled.
#define CORVANE_SCANNER_HISTORY_LOG(prefix, operation, level, ...)                                               \
    CORVANE_LOG_FUNCTION(::CorvaneScannerHistory::Detail::Component, ::std::string(prefix) + (operation), level, \
                         __VA_ARGS__)
