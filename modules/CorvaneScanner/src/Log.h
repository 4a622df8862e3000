#pragma once

#include "Logger/Log.h"

#include <string>

namespace CorvaneScanner {
namespace Detail {

// The component name of every log line of this library.
constexpr wchar_t Component[] = L"CorvaneScanner";

// The function names of the log lines are spelled as the suite's logs have always spelled them (class template
// with its interface as "struct ..."), whatever compiler built the library: support tools search for them.
constexpr char DirectorFunction[] = "CorvaneScanner::Detail::DirectorImpl<struct CorvaneScanner::IDirector>::";
constexpr char ScannerFunction[] = "CorvaneScanner::Detail::ScannerImpl<struct CorvaneScanner::IScanner>::";
constexpr char CleanerFunction[] = "CorvaneScanner::Detail::CleanerImpl<struct CorvaneScanner::ICleaner>::";
constexpr char OptionsFactoryFunction[] = "CorvaneScanner::Detail::OptionsFactory::";
constexpr char FixedOptionsFunction[] = "CorvaneScanner::Detail::OptionsImpl<struct CorvaneScanner::IOptions>::";
constexpr char CustomOptionsFunction[] =
    "CorvaneScanner::Detail::CustomScanOptionsImpl<class CorvaneScanner::Detail::OptionsImpl<struct "
    "CorvaneScanner::IOptions> >::";
constexpr char ScanPathsFunction[] = "CorvaneScanner::Detail::ScanPathsImpl<struct CorvaneScanner::IScanPaths>::";
constexpr char DatabaseFunction[] = "CorvaneScanner::Database::";

}  // namespace Detail
}  // namespace CorvaneScanner

// One log line of an operation: the class's function-name prefix and the operation's name. The message is built
// only when the level is enabled.
#define CORVANE_SCANNER_LOG(prefix, operation, level, ...) \
    CORVANE_LOG_FUNCTION(::CorvaneScanner::Detail::Component, ::std::string(prefix) + (operation), level, __VA_ARGS__)
