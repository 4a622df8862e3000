#pragma once

#include "MarkupFrame/IScreen.h"

#include <mutex>

namespace MarkupFrame {
namespace Detail {

// The factory's own screen: a 1920 by 1080 monitor with a 40-pixel task bar at the bottom and the cursor in the
// top left corner, until a test moves them. mutex_ guards both values; a balloon's thread reads them.
class ScreenImpl : public IScreen {
  public:
    Rect WorkArea() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return workArea_;
    }
    Point CursorPosition() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return cursor_;
    }
    void SetWorkArea(const Rect& workArea) {
        std::lock_guard<std::mutex> lock(mutex_);
        workArea_ = workArea;
    }
    void SetCursorPosition(const Point& cursor) {
        std::lock_guard<std::mutex> lock(mutex_);
        cursor_ = cursor;
    }

  private:
    std::mutex mutex_;
    Rect workArea_{0, 0, 1920, 1040};
    Point cursor_{0, 0};
};

}  // namespace Detail
}  // namespace MarkupFrame
