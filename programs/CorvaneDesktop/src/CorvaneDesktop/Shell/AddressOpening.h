#pragma once

#include <string>

namespace CorvaneDesktop {
namespace Presenter {

// Opens a web address for the person at the desktop: where a browser shows the windows, in that browser (the page
// model's host takes it); otherwise with the shell's preferred program. A failure is logged under `function`, never
// passed on. For the user-interface loop's thread only.
void OpenAddress(const char* function, const std::wstring& address);

}  // namespace Presenter
}  // namespace CorvaneDesktop
