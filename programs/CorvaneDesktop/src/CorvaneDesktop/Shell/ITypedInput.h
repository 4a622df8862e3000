#pragma once

namespace CorvaneDesktop {
namespace View {

// A light box that shows back what the user typed (the PIN set-up's summaries): the main window has it forget
// that once the light box has gone from the stack. For the user-interface loop's thread only.
class ITypedInput {
  public:
    virtual ~ITypedInput() = default;

    // Empties the summaries' address texts and every PIN input.
    virtual void ClearSummaries() = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
