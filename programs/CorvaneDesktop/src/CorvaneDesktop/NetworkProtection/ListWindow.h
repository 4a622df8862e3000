#pragma once

#include "CorvaneDesktop/Shell/RowWindow.h"
#include "MarkupFrame/TableRequest.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <vector>

namespace CorvaneDesktop {
namespace View {
namespace ListWindow {

// The positions in a list the view keeps whole that the request's window shows (RowWindow::Fit moves the window
// onto the list first), for RowWindow::Draw.
inline std::vector<std::uint64_t> Positions(MarkupFrame::TableRequest& request, std::uint64_t total) {
    request.total = total;
    const std::uint64_t rows = RowWindow::Fit(request, total);
    std::vector<std::uint64_t> positions;
    for (std::uint64_t position = request.offset; position < total && positions.size() < rows; ++position)
        positions.push_back(position);
    return positions;
}

// A selection that stays on the list: none without entries, the last entry when it fell past the end, the first
// when there was none.
inline void KeepSelection(boost::optional<std::uint64_t>& selection, std::uint64_t total) {
    if (total == 0)
        selection = boost::none;
    else if (!selection)
        selection = 0;
    else if (*selection >= total)
        selection = total - 1;
}

}  // namespace ListWindow
}  // namespace View
}  // namespace CorvaneDesktop
