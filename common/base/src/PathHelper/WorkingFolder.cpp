#include "PathHelper/WorkingFolder.h"

#include "ExceptionHelper/Exception.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace PathHelper {

std::string WorkingFolder() {
    std::vector<char> folder(4096);
    while (!::getcwd(folder.data(), folder.size())) {
        if (errno != ERANGE)
            BOOST_THROW_EXCEPTION(
                ExceptionHelper::Exception(std::string("Couldn't read the working folder: ") + std::strerror(errno)));
        folder.resize(folder.size() * 2);
    }
    return folder.data();
}

}  // namespace PathHelper
