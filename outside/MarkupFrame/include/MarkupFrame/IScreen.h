#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"
#include "MarkupFrame/Geometry.h"

namespace MarkupFrame {

// The screen the windows live on. Replaceable through the factory, so that tests choose the work area and the
// cursor. Called from any thread (a balloon's animation thread among them).
class CORVANE_VISIBLE IScreen : public DllHelper::IDllObject {
  public:
    // The primary monitor's work area: the screen without the task bar.
    virtual Rect WorkArea() = 0;
    virtual Point CursorPosition() = 0;
};

}  // namespace MarkupFrame
