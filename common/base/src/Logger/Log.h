#pragma once

#include "Logger/FunctionName.h"
#include "Logger/ILogger.h"
#include "Logger/LoggerHolder.h"

#include <cstdint>
#include <exception>
#include <locale>
#include <sstream>

// The log call site. The level is asked first, so a line below the threshold costs no formatting: the streamed
// expression is not even evaluated. The message is formatted with the classic locale, so a program that sets a
// global display locale does not change how numbers read in its log. Logging never fails the caller.
//
//   CORVANE_LOG(L"CorvaneServiceKernel", Logger::LevelInfo, L"init kernel. version=" << version);
//   CORVANE_LOG_FUNCTION(L"CorvaneDesktop", "Main::Run", Logger::LevelDebug, L"command_line=" << commandLine);

// What every call site below expands to: the level asked, the message formatted, then `write` run with it in
// `corvaneLogMessage`.
#define CORVANE_LOG_FORMATTED(level, write, ...)                                       \
    do {                                                                               \
        ::Logger::LoggerHolder& corvaneLogHolder = ::Logger::LoggerHolder::Instance(); \
        const ::std::uint32_t corvaneLogLevel = (level);                               \
        if (corvaneLogHolder.IsEnabled(corvaneLogLevel)) {                             \
            try {                                                                      \
                ::std::wostringstream corvaneLogStream;                                \
                corvaneLogStream.imbue(::std::locale::classic());                      \
                corvaneLogStream << __VA_ARGS__;                                       \
                const ::std::wstring corvaneLogMessage = corvaneLogStream.str();       \
                write;                                                                 \
            } catch (const ::std::exception&) {                                        \
            }                                                                          \
        }                                                                              \
    } while (false)

#define CORVANE_LOG_FUNCTION(component, function, level, ...)                                                 \
    CORVANE_LOG_FORMATTED(                                                                                    \
        level, corvaneLogHolder.Write((component), (function), __LINE__, corvaneLogLevel, corvaneLogMessage), \
        __VA_ARGS__)

// A refusal of `what` to `owner` (Logger::LineOwner): the first of that user's, `what`'s and level's minute is
// written, the rest are counted in one line (ILogger::WriteRefusal).
//
//   CORVANE_LOG_REFUSAL(owner, "IRpcScanner::StartScanner", L"CorvaneServiceKernel", function, Logger::LevelInfo,
//                       L"Scan not started: " << reason);
#define CORVANE_LOG_REFUSAL(owner, what, component, function, level, ...)                                   \
    CORVANE_LOG_FORMATTED(level,                                                                            \
                          corvaneLogHolder.WriteRefusal((owner), (what), (component), (function), __LINE__, \
                                                        corvaneLogLevel, corvaneLogMessage),                \
                          __VA_ARGS__)

// The qualified name of the enclosing function (see Logger::QualifiedFunctionName).
#define CORVANE_LOG_FUNCTION_NAME ::Logger::QualifiedFunctionName(__PRETTY_FUNCTION__)

#define CORVANE_LOG(component, level, ...) \
    CORVANE_LOG_FUNCTION(component, CORVANE_LOG_FUNCTION_NAME, level, __VA_ARGS__)
