#include "PlatformHelpers/SystemHelper/SafeModeGuard.h"

#include "ExceptionHelper/Exception.h"
#include "PlatformSystem/System.h"

namespace SystemHelper {

SafeModeGuard::SafeModeGuard(const std::string& message) {
    if (Platform::System::IsSafeMode()) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(message));
}

}  // namespace SystemHelper
