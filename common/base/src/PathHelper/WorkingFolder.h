#pragma once

#include <string>

namespace PathHelper {

// The process's working folder as the kernel gives it: bytes as they are, not normalised, of any length. The
// programs that send paths to the service make relative ones absolute against it, since the service would read
// them from its own working folder. Throws ExceptionHelper::Exception "Couldn't read the working folder: <reason>".
std::string WorkingFolder();

}  // namespace PathHelper
