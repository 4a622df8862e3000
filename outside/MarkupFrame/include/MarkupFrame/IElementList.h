#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>

namespace MarkupFrame {

class IElement;

// The elements a selector query found, in document order, fixed when the query ran.
class CORVANE_VISIBLE IElementList : public DllHelper::IDllObject {
  public:
    // The next element, or empty after the last one.
    virtual boost::intrusive_ptr<IElement> Next() = 0;
    // How many elements the query found.
    virtual std::size_t Count() = 0;
};

}  // namespace MarkupFrame
