#pragma once

#include "CorvaneClient/MarkupFrame/IClientFactoryObject.h"

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace CorvaneTray {

// The tray's page names in the order the start creates them: the icon, its menu, then the balloons and pop-ups.
const std::vector<std::wstring>& PageOrder();

// Hands the pages the program (the Main instance, as their IProgram) and registers every page's view and presenter
// with the page registry; once per process (later calls do nothing). Explicit rather than static, so that the
// pages' archive keeps them.
void RegisterPages();

// The start's one window operation on each balloon and pop-up page: its window made, hidden.
void CreateWindows(const std::vector<boost::shared_ptr<MarkupFrame::IClientFactoryObject>>& pages);

}  // namespace CorvaneTray
