#pragma once

#include "PlatformHelpers/ProcessHelper/Process.h"

#include <boost/filesystem/path.hpp>

namespace PathHelper {

// Shell folder ids the suite asks for.
constexpr int CSIDL_COMMON_STARTMENU = 0x16;
constexpr int CSIDL_COMMON_PROGRAMS = 0x17;
constexpr int CSIDL_COMMON_DESKTOPDIRECTORY = 0x19;
constexpr int CSIDL_APPDATA = 0x1A;
constexpr int CSIDL_COMMON_APPDATA = 0x23;

class Special {
public:
    // The path of a special folder: the all-users application-data folder is $CORVANE_COMMON_APPDATA, else
    // /var/lib; the per-user application-data folder and the shortcut folders are their XDG equivalents,
    // for the token's user when a token is given. Nothing is created.
    // Throws ExceptionHelper::Exception "SHGetFolderPath FAILED" for a folder that has no equivalent.
    static boost::filesystem::path FolderPath(int csidl, const ProcessHelper::Token& token = ProcessHelper::Token());
    static boost::filesystem::path FolderPathNoToken(int csidl);
    static void GetFolderPath(int csidl, boost::filesystem::path& path);
};

}  // namespace PathHelper
