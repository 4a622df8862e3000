#pragma once

#include "MarkupFrame/IElement.h"
#include "MarkupFrame/ITableElement.h"
#include "MarkupFrame/TableRequest.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace View {
namespace RowWindow {

// The text of one cell of a row; a row without that cell is left as it is.
inline void SetCellText(const boost::intrusive_ptr<MarkupFrame::IElement>& row, std::size_t cell,
                        const std::wstring& text) {
    if (const boost::intrusive_ptr<MarkupFrame::IElement> element = row->Child(cell)) element->SetText(text);
}

// A path cell: the path shortened in its middle to what a row shows (ScanTexts::ShortPath), the whole path on
// hover (its "title"), so that one long path neither fills the table nor squeezes the other columns. `whole` is the
// path as the pages show it (escaped).
inline void SetPathCell(const boost::intrusive_ptr<MarkupFrame::IElement>& row, std::size_t cell,
                        const std::wstring& shown, const std::wstring& whole) {
    const boost::intrusive_ptr<MarkupFrame::IElement> element = row->Child(cell);
    if (!element) return;
    element->SetText(shown);
    element->SetAttribute("title", whole);
}

// The number of rows the request's window shows, with the window moved so that it ends at or before the last
// record and is as full as the list allows.
inline std::uint64_t Fit(MarkupFrame::TableRequest& request, std::uint64_t total) {
    const std::uint64_t rows = request.lastRow + 1 - request.firstRow;
    if (rows >= total)
        request.offset = 0;
    else if (total - rows < request.offset)
        request.offset = total - rows;
    return rows;
}

// Draws the requested rows of the table from the window's records. Row 0 is the header, so data row i shows
// record i - 1: such a row is enabled and drawn by show(row, record); a row past the records is emptied by
// empty(row) and then disabled.
template <class Record, class Show, class Empty>
void Draw(const boost::intrusive_ptr<MarkupFrame::IElement>& table, const MarkupFrame::TableRequest& request,
          const std::vector<Record>& records, Show show, Empty empty) {
    const boost::intrusive_ptr<MarkupFrame::ITableElement> rowsOf = table->AsTable();
    for (std::uint64_t i = request.firstRow; rowsOf && i <= request.lastRow; ++i) {
        const boost::intrusive_ptr<MarkupFrame::IElement> row = rowsOf->Row(i);
        if (!row) continue;
        if (i >= 1 && i - 1 < records.size()) {
            row->SetDisabled(false);
            show(row, records[i - 1]);
        } else {
            empty(row);
            row->SetDisabled(true);
        }
    }
}

}  // namespace RowWindow
}  // namespace View
}  // namespace CorvaneDesktop
