#pragma once

#include "Logger/ILogger.h"

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

// The logger set-up every program of the suite runs first thing in its main routine.
namespace Logger {

// The level a text names, compared exactly and case-sensitively: "Debug" 1000, "Info" 2000, "Warning" 3000,
// "Error" 4000, "Fatal" 5000; anything else, the empty text included, 2000.
std::uint32_t ThresholdFromText(const std::string& text);

// ThresholdFromText of CORVANE_LOG_LEVEL (unset is the empty text).
std::uint32_t ThresholdFromEnvironment();

// 104,857,600 bytes when debugging (threshold 1000), else 20,971,520.
std::uint64_t MaximumSizeFor(std::uint32_t threshold);

// The Logs folder of the suite's data folder.
boost::filesystem::path LogFolder();

// Creates the program's logger in the Logs folder with the threshold and size from the environment, and
// hands it to the program's holder. The caller keeps the returned owning pointer for the whole main routine.
// Throws what LoggerImpl::Create throws; the holder is then left as it was.
boost::shared_ptr<ILogger> CreateProgramLogger(const std::wstring& componentName);

}  // namespace Logger
