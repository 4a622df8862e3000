#pragma once

#include "MarkupFrame/IGuiLoop.h"

#include <functional>
#include <utility>

namespace MarkupFrame {
namespace Detail {

// The library's own loop work (page loads, row requests, driver calls).
class FunctionAction : public IGuiLoopAction {
  public:
    explicit FunctionAction(std::function<void()> function) : function_(std::move(function)) {}
    void Run() override { function_(); }

  private:
    std::function<void()> function_;
};

}  // namespace Detail
}  // namespace MarkupFrame
