#pragma once

#include <string>
#include <vector>

namespace CorvaneTray {
namespace View {

// The balloons and pop-ups still to come: a page with no window that the start creates in its place, so the page
// order and the start's steps stay those of the finished program.
const std::vector<std::wstring>& PlaceholderPages();
void RegisterPlaceholders();

}  // namespace View
}  // namespace CorvaneTray
