#pragma once

#include "PlatformHelpers/ProcessHelper/Process.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ProcessHelper {

// Process::SpawnAsUser for a program file the caller holds open, with the caller's own settings ("NAME=value")
// after the user's environment: what the started program needs to find its caller, and nothing else of it.
std::uint32_t SpawnAsUserWithSettings(const Token& token, const boost::filesystem::path& path,
                                      const std::wstring& arguments, bool wait, int executable,
                                      const std::vector<std::string>& settings);

}  // namespace ProcessHelper
