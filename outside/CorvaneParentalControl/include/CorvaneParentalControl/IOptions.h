#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <string>

namespace CorvaneParentalControl {

// The module's settings.
class CORVANE_VISIBLE IOptions : public DllHelper::IDllObject {
  public:
    // The id of the preset that filtering follows.
    virtual std::wstring CurrentPreset() = 0;
    // Makes that preset current; throws ExceptionHelper::Exception for an id that names no preset.
    virtual void CurrentPreset(const std::wstring& id) = 0;
};

}  // namespace CorvaneParentalControl
