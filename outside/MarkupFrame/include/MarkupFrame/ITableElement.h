#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>

namespace MarkupFrame {

class IElement;

// The table facet of a "table" element: a virtual table whose rows, as written in the page (its element
// children, the header first), are filled by the page's view on request (IViewEvent::TableDataRequest). Every
// table asks for its rows once its page has loaded, after the page's Ready event.
class CORVANE_VISIBLE ITableElement : public DllHelper::IDllObject {
  public:
    // Asks for the rows again: a new row request follows on the loop (one, however often this is called before
    // it runs), with the offset the view left last time and the rows from 1.
    virtual void RefreshRows() = 0;
    // The row at a position among the table's element children (0 is the header), or empty.
    virtual boost::intrusive_ptr<IElement> Row(std::size_t index) = 0;
    virtual std::size_t RowCount() = 0;
    // What the view wrote into the last request: the data position of the first data row and the data total.
    virtual std::uint64_t Offset() = 0;
    virtual std::uint64_t Total() = 0;
};

}  // namespace MarkupFrame
