#pragma once

#include <boost/filesystem/path.hpp>

namespace CorvaneServiceKernel {

// The install folder as the kernel finds it: the folder of the program that hosts the kernel (the service
// program), from which the tray, the security-center registrar and the outside libraries are started or
// loaded, always by full path. Throws ExceptionHelper::Windows "Couldn't get module file name" when the
// program's path cannot be read.
boost::filesystem::path ServiceProgramFolder();

// Makes ServiceProgramFolder give this folder instead; an empty path restores the default. Tests set it before
// they make a kernel and reset it after.
void SetServiceProgramFolderForTesting(const boost::filesystem::path& folder);

}  // namespace CorvaneServiceKernel
