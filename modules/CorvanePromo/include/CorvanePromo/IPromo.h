#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <string>

namespace CorvanePromo {

// One promotion of the maker: every member non-empty in a promotion the module hands out.
class CORVANE_VISIBLE IPromo : public DllHelper::IDllObject {
  public:
    virtual const std::wstring& Id() const = 0;
    virtual void Id(const std::wstring& value) = 0;
    virtual const std::wstring& Title() const = 0;
    virtual void Title(const std::wstring& value) = 0;
    virtual const std::wstring& Short() const = 0;
    virtual void Short(const std::wstring& value) = 0;
    virtual const std::wstring& DetailUrl() const = 0;
    virtual void DetailUrl(const std::wstring& value) = 0;
};

}  // namespace CorvanePromo
