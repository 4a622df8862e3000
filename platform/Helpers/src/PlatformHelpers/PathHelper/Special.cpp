#include "PlatformHelpers/PathHelper/Special.h"

#include "ExceptionHelper/Exception.h"
#include "PlatformSystem/System.h"

namespace PathHelper {

namespace {

[[noreturn]] void ThrowFailed() { BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("SHGetFolderPath FAILED")); }

}  // namespace

boost::filesystem::path Special::FolderPath(int csidl, const ProcessHelper::Token& token) {
    switch (csidl) {
        case CSIDL_COMMON_APPDATA:
            return Platform::System::AllUsersDataFolder();
        case CSIDL_APPDATA: {
            const auto folder =
                token ? Platform::System::UserDataFolder(&token->environment, Platform::System::HomeOf(token->uid))
                      : Platform::System::UserDataFolder();
            if (!folder) ThrowFailed();
            return *folder;
        }
        case CSIDL_COMMON_STARTMENU:
        case CSIDL_COMMON_PROGRAMS:
        case CSIDL_COMMON_DESKTOPDIRECTORY:
            // One folder of application entries serves the menus and the desktop alike here.
            return Platform::System::SharedApplicationsFolder();
        default:
            ThrowFailed();
    }
}

boost::filesystem::path Special::FolderPathNoToken(int csidl) { return FolderPath(csidl); }

void Special::GetFolderPath(int csidl, boost::filesystem::path& path) { path = FolderPath(csidl); }

}  // namespace PathHelper
