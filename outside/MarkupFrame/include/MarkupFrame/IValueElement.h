#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <string>

namespace MarkupFrame {

// The value facet of an element: the same value IElement::GetValue and SetValue read and write.
class CORVANE_VISIBLE IValueElement : public DllHelper::IDllObject {
  public:
    virtual std::wstring GetValue() = 0;
    virtual void SetValue(const std::wstring& value) = 0;
};

}  // namespace MarkupFrame
