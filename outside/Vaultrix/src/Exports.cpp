#include "ExceptionHelper/Exception.h"
#include "StorageImpl.h"

#include <sys/stat.h>

#include <cerrno>

// The skin the suite names "X.dll" is served from the folder X beside this library. A skin that is not there is
// an error naming it, as a missing library would be, so a program never runs on pages that do not exist.
CORVANE_EXPORT boost::intrusive_ptr<StorageCommon::IStorage> GetStorage(const std::wstring& name) {
    const boost::filesystem::path folder = Vaultrix::Detail::SkinFolder(name);
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) BOOST_THROW_EXCEPTION(ExceptionHelper::Windows(folder.string()));
    if (!S_ISDIR(status.st_mode)) BOOST_THROW_EXCEPTION(ExceptionHelper::Windows(folder.string(), ENOTDIR));
    return DllHelper::Create<Vaultrix::Detail::StorageImpl>(name, folder);
}
