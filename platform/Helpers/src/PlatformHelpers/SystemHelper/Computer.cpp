#include "PlatformHelpers/SystemHelper/Computer.h"

#include "ExceptionHelper/Exception.h"
#include "PlatformShell/Shell.h"
#include "PlatformSystem/System.h"
#include "StringHelper/StringHelper.h"

#include <chrono>

namespace SystemHelper {

void Computer::Reboot() {
    const int error = Platform::Shell::Current()->Reboot();
    if (error != 0) BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("ExitWindowsEx() failed.", error));
}

std::wstring Computer::UserName() { return StringHelper::ToWide(Platform::System::UserName()); }

bool Computer::IsInternetConnected(const std::wstring& address) {
    return Platform::System::CanConnect(StringHelper::ToNarrow(address), std::chrono::seconds(5));
}

std::wstring Computer::Uuid() { return StringHelper::ToWide(Platform::System::ApplicationMachineUuid()); }

}  // namespace SystemHelper
