#pragma once

#include <string>

namespace CorvaneDesktop {
namespace Presenter {

// Opens a web address for the person at the desktop: where a browser shows the windows, in that browser (the page
// model's host takes it); otherwise with the shell's preferred program. A failure is logged under `function` and
// told in the shared box ("The page could not be opened:" and the address). For the user-interface loop's thread
// only.
void OpenAddress(const char* function, const std::wstring& address);

// Opens a folder with the shell's file manager. A failure is logged under `function` and told with `unopened`
// and the folder's path, so the user can still reach it (a browser cannot open a folder of this computer).
void OpenFolder(const char* function, const std::wstring& folder, const std::wstring& unopened);

}  // namespace Presenter
}  // namespace CorvaneDesktop
