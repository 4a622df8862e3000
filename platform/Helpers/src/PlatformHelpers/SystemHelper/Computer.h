#pragma once

#include <string>

namespace SystemHelper {

class Computer {
  public:
    // Restarts the computer. Throws ExceptionHelper::Windows "ExitWindowsEx() failed." when refused.
    static void Reboot();
    // The name of the user the program runs as; empty text when it cannot be read.
    static std::wstring UserName();
    // Whether the host of the address (the web page about to be shown) can be reached.
    static bool IsInternetConnected(const std::wstring& address);
    // The identifier the suite's web services receive for this machine: derived from the machine's own
    // identifier, which never leaves the machine; empty text when that cannot be read. Never throws.
    static std::wstring Uuid();
};

}  // namespace SystemHelper
