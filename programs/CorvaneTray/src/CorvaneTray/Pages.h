#pragma once

#include <string>
#include <vector>

namespace CorvaneTray {

// The tray's page names in the order the start creates them: the icon, its menu, then the balloons and pop-ups.
const std::vector<std::wstring>& PageOrder();

// Registers every page's view and presenter with the page registry; once per process (later calls do nothing).
// Explicit rather than static, so that the pages' archive keeps them.
void RegisterPages();

}  // namespace CorvaneTray
