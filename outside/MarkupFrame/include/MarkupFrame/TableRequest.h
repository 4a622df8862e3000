#pragma once

#include <cstdint>

namespace MarkupFrame {

// A table's request for rows (IViewEvent::TableDataRequest). Rows are counted among the table element's element
// children from 0; child 0 is the header, so the first data row is 1.
struct TableRequest {
    // Written by the view: how many data items there are.
    std::uint64_t total = 0;
    // The position of the data item the first data row shows; the view may lower it. The table keeps the value
    // the view leaves here for its next request.
    std::uint64_t offset = 0;
    // The first and the last row to fill, inclusive. A table without data rows asks for 1 to 0.
    std::uint64_t firstRow = 0;
    std::uint64_t lastRow = 0;
};

}  // namespace MarkupFrame
